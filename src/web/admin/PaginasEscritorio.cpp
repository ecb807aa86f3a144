// Users, the office's rules and justifications, module versions and the history of changes.
#include "data/firebird/ErroFirebird.h"
#include "environment/AcessoUsuario.h"
#include "update/ErroAtualizacao.h"
#include "web/admin/PaginasConfiguracao.h"

#include <QTemporaryFile>

namespace {

// The option values are what the form posts as "papel"; PapelPostado accepts only a value equal to
// TextoPapel of one of the three roles, so these values must match those texts or every save is
// refused.
const TOpcoes kPapeis = {{QStringLiteral("atendente"), QStringLiteral("Atendente")},
                         {QStringLiteral("supervisor"), QStringLiteral("Supervisor")},
                         {QStringLiteral("administrador"), QStringLiteral("Administrador")}};

// Returns the role whose TextoPapel equals the posted "papel" text, trying the three roles in
// turn; any other value, empty or missing included, throws a refusal on the "papel" field, which
// GravaOuDesenha turns into the page drawn again with that message.
TPapelUsuario PapelPostado(const TPedidoAdmin& pedido) {
    const QString papel = pedido.formulario->Campo(QStringLiteral("papel"));
    for (const TPapelUsuario p :
         {TPapelUsuario::Atendente, TPapelUsuario::Supervisor, TPapelUsuario::Administrador})
        if (papel == TextoPapel(p))
            return p;
    throw EValorRecusado(QStringLiteral("papel"),
                         QStringLiteral("Escolha atendente, supervisor ou administrador."));
}

// Builds a form field with its options and the two fields after them left empty; callers that omit
// `dica` and `maximo` get an empty hint and 0.
TCampoHtml Campo(const QString& nome, const QString& rotulo, ETipoCampo tipo, const QString& valor,
                 const QString& dica = {}, int maximo = 0) {
    return {nome, rotulo, tipo, valor, {}, {}, dica, maximo, QString()};
}

// A tick box is drawn ticked only when the shown value (posted after a refusal, stored otherwise)
// is exactly "S"; any other value, such as a stored "N", draws it unticked.
TCampoHtml Caixa(const TPedidoAdmin& pedido, const TCampos& guardados, const char* nome, const char* rotulo) {
    const QString n = QLatin1String(nome);
    return Campo(n, QString::fromUtf8(rotulo), ETipoCampo::Caixa,
                 Valor(pedido, guardados, n) == QLatin1String("S") ? QStringLiteral("S") : QString());
}

// These paths are used for the Editar links, the form actions and the redirect after a save, so
// each page's links and its posts go to the same address.
const QString kPaginaUsuarios = QStringLiteral("/usuarios");
const QString kPaginaVersoes = QStringLiteral("/versoes");

// One row per user, with login, name and role escaped; the password column only says whether one
// is set. With `editaveis`, each row gets an Editar cell and the header gets an empty column, so
// both have six columns; without it, both have five.
QString TabelaUsuarios(const QList<TUsuarioConfig>& usuarios, const TPedidoAdmin& pedido, bool editaveis) {
    std::vector<QStringList> linhas;
    for (const TUsuarioConfig& u : usuarios) {
        linhas.push_back({Escapa(u.login), Escapa(u.nome), Escapa(TextoPapel(u.papel)),
                          u.ativo ? QStringLiteral("Ativo") : QStringLiteral("Inativo"),
                          u.temSenha ? QStringLiteral("Definida") : QStringLiteral("—")});
        if (editaveis)
            linhas.back() << Editar(pedido, kPaginaUsuarios, u.chave);
    }
    QStringList colunas = {QStringLiteral("Login"), QStringLiteral("Nome"), QStringLiteral("Papel"),
                           QStringLiteral("Situação"), QStringLiteral("Senha")};
    if (editaveis)
        colunas << QString();
    return TabelaHtml(QStringLiteral("Usuários"), colunas, linhas, QStringLiteral("Nenhum usuário ainda."));
}

// Sizes are rounded up to whole kilobytes: 1025 bytes gives (1025 + 1023) / 1024 = 2, so "2 KB",
// and 1024 gives "1 KB". A size of zero or less shows "sem arquivo".
QString TabelaVersoes(TConfiguracaoEscritorio& configuracao) {
    std::vector<QStringList> linhas;
    for (const TVersaoConfig& v : configuracao.ListaVersoes())
        linhas.push_back({Escapa(v.programa), Escapa(v.versao),
                          v.tamanhoArquivo > 0 ? QStringLiteral("%1 KB").arg((v.tamanhoArquivo + 1023) / 1024)
                                               : QStringLiteral("sem arquivo")});
    return TabelaHtml(
        QStringLiteral("Versões registradas"),
        {QStringLiteral("Programa"), QStringLiteral("Versão"), QStringLiteral("Arquivo de instalação")},
        linhas, QStringLiteral("Nenhuma versão registrada."));
}

} // namespace

// When the request carries the web's database role, only the read-only list is shown and no user
// can be written here; otherwise the usual save-or-draw flow runs.
TRespostaAdmin PaginaUsuarios(TConfiguracaoEscritorio& configuracao, const TPedidoAdmin& pedido) {
    const QString& pagina = kPaginaUsuarios;
    if (pedido.comPapel)
        return SoNoServidor(
            pedido, QStringLiteral("Usuários"), TabelaUsuarios(configuracao.ListaUsuarios(), pedido, false),
            QStringLiteral("Por segurança, o servidor web só mostra os usuários. Criar, renomear, mudar o "
                           "papel, definir a senha ou desativar um usuário se faz no servidor, com "
                           "<code>qir-admin admin-user</code>, <code>qir-admin user</code> e "
                           "<code>qir-admin user-password</code>."));
    return GravaOuDesenha(
        pedido, QStringLiteral("Usuários"),
        [&] {
            // The first posted "senha" is taken as UTF-8 bytes, so the minimum length counts
            // bytes: a character that takes two bytes counts twice.
            const QByteArray senha = pedido.formulario->Campos(QStringLiteral("senha")).value(0).toUtf8();
            // Checked before anything is written, so a short password leaves no user behind.
            if (!senha.isEmpty() && senha.size() < kTamanhoMinimoSenha)
                throw EValorRecusado(
                    QStringLiteral("senha"),
                    QStringLiteral("A senha precisa de ao menos %1 caracteres.").arg(kTamanhoMinimoSenha));
            const QString nome = pedido.formulario->Campo(QStringLiteral("nome"));
            // A positive key edits: the name, role and active flag (box posted as "S") change, and
            // the login never does. Key 0 creates the user, and the key it returns is what
            // DefineSenha uses below.
            int chave = ChaveDoPedido(pedido);
            if (chave > 0)
                configuracao.AlteraUsuario(chave, nome, PapelPostado(pedido),
                                           pedido.formulario->Campo(QStringLiteral("situacao")) ==
                                               QLatin1String("S"));
            else
                chave = configuracao.CriaUsuario(pedido.formulario->Campo(QStringLiteral("login")), nome,
                                                 PapelPostado(pedido));
            // An empty password leaves the stored one as it is, both on an edit and on a new user.
            if (!senha.isEmpty())
                configuracao.DefineSenha(chave, senha);
            return DestinoGravado(pedido, pagina);
        },
        [&](const TRecusaHtml& recusa) {
            // `atual` stays default-constructed for a new row (key 0) or a key that matches no
            // user, so the form then starts from default values.
            const QList<TUsuarioConfig> usuarios = configuracao.ListaUsuarios();
            const int chave = ChaveDoPedido(pedido);
            TUsuarioConfig atual;
            for (const TUsuarioConfig& u : usuarios)
                if (u.chave == chave)
                    atual = u;
            // Whenever a form was posted (a refused save or a preview), the posted values are
            // shown, even empty ones; on a GET, with no form, the stored ones are.
            auto postado = [&](const char* nome, const QString& guardado) {
                return pedido.formulario ? pedido.formulario->Campo(QLatin1String(nome)) : guardado;
            };
            std::vector<TCampoHtml> campos;
            // The login field appears only for a new row, since an edit never sends the login to
            // AlteraUsuario.
            if (chave == 0)
                campos.push_back(Campo(QStringLiteral("login"), QStringLiteral("Login"), ETipoCampo::Texto,
                                       postado("login", QString()),
                                       QStringLiteral("Sem espaços; não muda depois"), kTamanhoLoginUsuario));
            campos.push_back(Campo(QStringLiteral("nome"), QStringLiteral("Nome completo"), ETipoCampo::Texto,
                                   postado("nome", atual.nome), QString(), kTamanhoNomeUsuario));
            TCampoHtml papel = Campo(QStringLiteral("papel"), QStringLiteral("Papel"), ETipoCampo::Escolha,
                                     postado("papel", TextoPapel(atual.papel)));
            papel.opcoes = kPapeis;
            campos.push_back(papel);
            // The Ativo box appears only when editing; a new user is created with only login, name
            // and role.
            if (chave > 0)
                campos.push_back(Campo(QStringLiteral("situacao"), QStringLiteral("Ativo"), ETipoCampo::Caixa,
                                       postado("situacao", atual.ativo ? QStringLiteral("S") : QString())));
            // The password field is always drawn empty, so a typed password is never sent back in
            // the page, not even after a refusal.
            campos.push_back(
                Campo(QStringLiteral("senha"), QStringLiteral("Senha"), ETipoCampo::Senha, QString(),
                      chave > 0 ? QStringLiteral("Vazio: a senha não muda. Ao menos 8 caracteres.")
                                : QStringLiteral("Ao menos 8 caracteres")));
            return ListaEFormulario(
                pedido, pagina,
                TabelaUsuarios(usuarios, pedido, true) +
                    QStringLiteral("<p class=\"nota\">Ninguém é excluído, para que os números guardem os "
                                   "nomes: desative quem saiu.</p>"),
                campos, recusa, QStringLiteral("Novo usuário"));
        });
}

// The rules are a single record, so this page has one form and no list or keys.
TRespostaAdmin PaginaRegras(TConfiguracaoEscritorio& configuracao, const TPedidoAdmin& pedido) {
    const QString pagina = QStringLiteral("/regras");
    return GravaOuDesenha(
        pedido, QStringLiteral("Regras do escritório"),
        [&] {
            // `edicao` true keeps the empty fields, so clearing a number is passed to AlteraRegras
            // as empty instead of being left out.
            TCampos campos =
                CamposPostados(pedido,
                               {QStringLiteral("relacao_pref_normal"), QStringLiteral("limite_rechamadas"),
                                QStringLiteral("tela_pref_normal"), QStringLiteral("tempo_painel")},
                               true);
            // Every value but "S" is stored as "N", so an unticked box turns its rule off
            // explicitly and is not left out of the change.
            for (const char* caixa : {"login_atendente", "justificar_senha", "senha_sequencial"})
                campos.insert(QLatin1String(caixa),
                              pedido.formulario->Campo(QLatin1String(caixa)) == QLatin1String("S")
                                  ? QStringLiteral("S")
                                  : QStringLiteral("N"));
            // All seven rule values go to the configuration in a single call.
            configuracao.AlteraRegras(campos);
            return DestinoGravado(pedido, pagina);
        },
        [&](const TRecusaHtml& recusa) {
            // The stored rules supply each field's value unless a refused post replaces it through
            // Valor.
            const TCampos regras = configuracao.LeRegras();
            TCampoHtml tela =
                Campo(QStringLiteral("tela_pref_normal"), QStringLiteral("Pergunta normal ou preferencial"),
                      ETipoCampo::Escolha, Valor(pedido, regras, QStringLiteral("tela_pref_normal")));
            // The option values S, F and N are stored as they are; the labels only explain each
            // one.
            tela.opcoes = {
                {QStringLiteral("S"), QStringLiteral("S · antes do grupo")},
                {QStringLiteral("F"), QStringLiteral("F · depois do serviço")},
                {QStringLiteral("N"), QStringLiteral("N · botão preferencial ao lado de cada serviço")}};
            const std::vector<TCampoHtml> campos = {
                Campo(QStringLiteral("relacao_pref_normal"), QStringLiteral("Normais por preferencial"),
                      ETipoCampo::Numero, Valor(pedido, regras, QStringLiteral("relacao_pref_normal")),
                      QStringLiteral("Quantas normais são chamadas antes de uma preferencial"), 3),
                Campo(QStringLiteral("limite_rechamadas"), QStringLiteral("Limite de rechamadas"),
                      ETipoCampo::Numero, Valor(pedido, regras, QStringLiteral("limite_rechamadas")),
                      QString(), 3),
                Caixa(pedido, regras, "login_atendente", "Atendente faz login no terminal"),
                Caixa(pedido, regras, "justificar_senha", "Justificativa obrigatória ao encerrar"),
                tela,
                Caixa(pedido, regras, "senha_sequencial", "Numeração única para todos os serviços"),
                Campo(QStringLiteral("tempo_painel"), QStringLiteral("Tempo no painel (segundos)"),
                      ETipoCampo::Numero, Valor(pedido, regras, QStringLiteral("tempo_painel")), QString(),
                      3),
            };
            // The notice of a save or refusal comes first, then the form, then a link to the
            // justification list that the rules' tick box refers to.
            return AvisoHtml(Gravado(pedido), recusa) +
                   FormularioHtml(pedido.base + pagina, pedido.csrf, campos, recusa,
                                  QStringLiteral("Gravar")) +
                   QStringLiteral("<p>%1</p>")
                       .arg(LinkHtml(pedido.base + QStringLiteral("/justificativas"),
                                     QStringLiteral("Lista de justificativas")));
        });
}

// As with users, a request with the web's database role only sees the list, and a post is refused
// with nothing written.
TRespostaAdmin PaginaVersoes(TConfiguracaoEscritorio& configuracao, const TPedidoAdmin& pedido) {
    const QString& pagina = kPaginaVersoes;
    if (pedido.comPapel)
        return SoNoServidor(pedido, QStringLiteral("Versões"), TabelaVersoes(configuracao),
                            QStringLiteral("Por segurança, o servidor web só mostra as versões. Registrar "
                                           "uma versão e o arquivo que os quiosques instalam se faz no "
                                           "servidor, com <code>qir-admin register-version</code>."));
    QString registrada;
    return GravaOuDesenha(
        pedido, QStringLiteral("Versões"),
        [&] {
            // The configuration reads the archive from a file, as qir-admin's command does.
            QTemporaryFile arquivo;
            QString caminho;
            const TArquivoEnviado* enviado = pedido.formulario->Arquivo(QStringLiteral("arquivo"));
            // Messages name the file as the administrator sent it, not the server's copy.
            auto mensagem = [&](const Exception& e) {
                return caminho.isEmpty() ? e.Message() : QString(e.Message()).replace(caminho, enviado->nome);
            };
            if (const TArquivoEnviado* a = enviado) {
                // Every byte must be written and flushed, because the configuration opens the file
                // by its path and not through this handle.
                if (!arquivo.open() || arquivo.write(a->conteudo) != a->conteudo.size() || !arquivo.flush())
                    throw Exception(QStringLiteral("Não foi possível guardar o arquivo enviado."));
                caminho = arquivo.fileName();
            }
            // Only an exact "S" counts as a tick for registering the number without an archive.
            const bool semArquivo =
                pedido.formulario->Campo(QStringLiteral("sem_arquivo")) == QLatin1String("S");
            // Handlers are tried in order, so the specific types must stay above the general
            // Exception; refusals and database errors pass through unchanged.
            try {
                configuracao.RegistraVersao(pedido.formulario->Campo(QStringLiteral("programa")),
                                            pedido.formulario->Campo(QStringLiteral("versao")), caminho,
                                            semArquivo);
            } catch (const EAtualizacao& e) {
                // Errors from the update module concern the archive, so they are shown on the file
                // field.
                throw EValorRecusado(QStringLiteral("arquivo"), mensagem(e));
            } catch (const EValorRecusado&) {
                throw;
            } catch (const EFirebird&) {
                throw;
            } catch (const Exception& e) {
                // The module's checks (an unknown program, a newer version without its archive) say
                // in words what to change; they are refusals of this form like the others.
                throw EValorRecusado(caminho.isEmpty() && !semArquivo ? QStringLiteral("arquivo")
                                                                      : QStringLiteral("programa"),
                                     mensagem(e));
            }
            return DestinoGravado(pedido, pagina);
        },
        [&](const TRecusaHtml& recusa) {
            // On a GET, the program field starts as "senhas" and the other fields start empty;
            // after a refusal, what was posted is shown.
            auto postado = [&](const char* nome, const QString& padrao) {
                return pedido.formulario ? pedido.formulario->Campo(QLatin1String(nome)) : padrao;
            };
            return AvisoHtml(Gravado(pedido), recusa) + TabelaVersoes(configuracao) +
                   QStringLiteral("<section class=\"edicao\"><h2>Registrar uma versão</h2>") +
                   FormularioHtml(
                       pedido.base + pagina, pedido.csrf,
                       {Campo(QStringLiteral("programa"), QStringLiteral("Programa"), ETipoCampo::Texto,
                              postado("programa", QStringLiteral("senhas")),
                              QStringLiteral("O nome do arquivo do programa"), 100),
                        Campo(QStringLiteral("versao"), QStringLiteral("Versão"), ETipoCampo::Texto,
                              postado("versao", QString()), QStringLiteral("Quatro números: 1.2.0.15"), 30),
                        Campo(QStringLiteral("arquivo"), QStringLiteral("Arquivo de atualização (.zip)"),
                              ETipoCampo::Arquivo, QString(),
                              QStringLiteral("O arquivo que os quiosques instalam")),
                        Campo(QStringLiteral("sem_arquivo"),
                              QStringLiteral("Registrar só o número, sem arquivo"), ETipoCampo::Caixa,
                              postado("sem_arquivo", QString()))},
                       recusa, QStringLiteral("Registrar")) +
                   QStringLiteral("</section>");
        });
}

// The history is read-only: the same table is drawn for every request, posts included, always with
// status Ok and nothing written.
TRespostaAdmin PaginaHistorico(TConfiguracaoEscritorio& configuracao, const TPedidoAdmin& pedido) {
    Q_UNUSED(pedido);
    std::vector<QStringList> linhas;
    // Each change shows its moment as day/month/year with seconds, the table name and key joined
    // by a space, and a dash when there was no old value; all text drawn from the data is escaped.
    for (const THistoricoConfig& h : configuracao.ListaHistorico())
        linhas.push_back({h.momento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), Escapa(h.usuario),
                          Escapa(h.tabela + QStringLiteral(" ") + h.chave), Escapa(h.campo),
                          h.valorAntigo.isEmpty() ? QStringLiteral("—") : Escapa(h.valorAntigo),
                          Escapa(h.valorNovo)});
    return {TStatus::Ok, QStringLiteral("Histórico"),
            TabelaHtml(QStringLiteral("Últimas alterações"),
                       {QStringLiteral("Quando"), QStringLiteral("Quem"), QStringLiteral("Registro"),
                        QStringLiteral("Campo"), QStringLiteral("Antes"), QStringLiteral("Depois")},
                       linhas, QStringLiteral("Nenhuma alteração registrada.")),
            QString()};
}
