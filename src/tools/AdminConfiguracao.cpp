/*
 * Runs qir-admin's office-setup commands. Each command splits its arguments and opens a
 * TSessaoConfig on the location given first: a TAnexo attached with the family's parameters, plus
 * a TConfiguracaoEscritorio that records changes under UsuarioDaLinhaDeComando. It then hands the
 * parsed fields to that configuration. Fields arrive either as CAMPO=VALOR pairs or as named
 * options mapped onto column names. Company, logo, admin-user and import check their arguments and
 * read their file or password before the session opens, so bad input stops them before the
 * database is attached. Listings print the key and then the kCampos columns, separated by tabs.
 */
#include "AdminConfiguracao.h"

#include "data/firebird/Anexo.h"
#include "environment/AcessoUsuario.h"
#include "environment/ConfiguracaoEscritorio.h"
#include "platform/Excecoes.h"
#include "tools/AdminBanco.h"
#include "tools/AdminEmail.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace {

// The database and the configuration over it, for one command.
struct TSessaoConfig {
    // The member order matters: anexo is declared before config, so it is built first and can be
    // handed to the configuration in the initializer list.
    explicit TSessaoConfig(const QString& local)
        : anexo(TAdminBanco::ParametrosDoLocal(local)), config(anexo, UsuarioDaLinhaDeComando()) {}
    TAnexo anexo;
    TConfiguracaoEscritorio config;
};

// Turns CAMPO=VALOR words into fields. The name is lowercased and only the first '=' splits, so
// "Obs=a=b" gives field "obs" with value "a=b".
TCampos CamposDosArgumentos(const QStringList& argumentos) {
    TCampos campos;
    for (const QString& a : argumentos) {
        const qsizetype igual = a.indexOf(u'=');
        // indexOf gives -1 when there is no '=' and 0 when the name is empty ("=x"); both are
        // refused.
        if (igual <= 0)
            throw EUsoIncorreto(QStringLiteral("esperado CAMPO=VALOR, não '%1'").arg(a));
        campos.insert(a.left(igual).toLower(), a.mid(igual + 1));
    }
    // An empty list is refused as well, so a command is never run with nothing to change.
    if (campos.isEmpty())
        throw EUsoIncorreto(QStringLiteral("falta ao menos um CAMPO=VALOR"));
    return campos;
}

// "--ordem 3 --cor clRed" into fields, each option naming its field.
TCampos CamposDasOpcoes(const QStringList& argumentos, const QMap<QString, QString>& opcoes) {
    TCampos campos;
    // Reads the words two at a time as option and value. An option missing from `opcoes` is
    // refused, and so is a last option with no value after it: "--ordem 3 --cor" fails on "--cor".
    for (qsizetype i = 0; i < argumentos.size(); i += 2) {
        const auto campo = opcoes.constFind(argumentos[i]);
        if (campo == opcoes.cend())
            throw EUsoIncorreto(QStringLiteral("opção desconhecida: %1").arg(argumentos[i]));
        if (i + 1 >= argumentos.size())
            throw EUsoIncorreto(QStringLiteral("falta o valor de %1").arg(argumentos[i]));
        campos.insert(*campo, argumentos[i + 1]);
    }
    return campos;
}

void ImprimeRegistros(const QList<TRegistroConfig>& registros, const QStringList& campos,
                      QTextStream& saida) {
    for (const TRegistroConfig& r : registros) {
        // Each row starts with the key, then the values in the order of `campos`, so the columns
        // stay stable for scripts that split on tabs.
        QStringList linha{QString::number(r.chave)};
        for (const QString& c : campos)
            linha << r.campos.value(c);
        saida << linha.join(u'\t') << "\n";
    }
}

// Only a positive integer is a key: "0", "-3" and "abc" all raise EUsoIncorreto.
int ChaveDoTexto(const QString& texto) {
    bool numero = false;
    const int chave = texto.toInt(&numero);
    if (!numero || chave <= 0)
        throw EUsoIncorreto(QStringLiteral("chave inválida: '%1'").arg(texto));
    return chave;
}

// Whether the one option a command takes was given; anything else is a usage error.
bool TemOpcao(const QStringList& opcoes, const QString& opcao) {
    // Accepts either no options or exactly the one expected. ["--relatorio"] gives true and []
    // gives false; anything else, including the option twice, is refused.
    if (!opcoes.isEmpty() && opcoes != QStringList{opcao})
        throw EUsoIncorreto(QStringLiteral("opção desconhecida: %1").arg(opcoes.join(u' ')));
    return !opcoes.isEmpty();
}

QByteArray LeArquivo(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível ler %1: %2").arg(caminho, arquivo.errorString()));
    return arquivo.readAll();
}

// The type with these letters: the active one, else the latest inactive (to switch it on again).
int ChaveDaSigla(TAnexo& anexo, const QString& sigla) {
    // The ordering puts SITUACAO 'A' first and then the highest ID. For example, with an inactive
    // row 7 and an inactive row 9, row 9 is chosen; if row 4 is active, row 4 wins over both.
    const TDataSet d =
        anexo.Consulta(QStringLiteral("SELECT FIRST 1 ID_ATEND_TIPO FROM ATEND_TIPO WHERE SIGLA = ? ORDER BY "
                                      "CASE SITUACAO WHEN 'A' THEN 0 ELSE 1 END, ID_ATEND_TIPO DESC"),
                       {sigla});
    if (d.IsEmpty())
        throw EValorRecusado(QStringLiteral("sigla"),
                             QStringLiteral("Nenhum serviço tem a sigla %1.").arg(sigla));
    return d.Fields(0).AsInteger();
}

// Columns printed by the list commands, after the key and in this order.
const QStringList kCamposGrupo{QStringLiteral("titulo"), QStringLiteral("ordem"), QStringLiteral("cor_botao"),
                               QStringLiteral("situacao")};
const QStringList kCamposServico{QStringLiteral("sigla"),         QStringLiteral("titulo"),
                                 QStringLiteral("id_grupo_tipo"), QStringLiteral("ordem"),
                                 QStringLiteral("cor_botao"),     QStringLiteral("cor_fonte"),
                                 QStringLiteral("tamanho_fonte"), QStringLiteral("situacao")};

} // namespace

QString UsuarioDaLinhaDeComando() {
    // Falls back to "?" when USER is not set, which gives "qir-admin (?)".
    return QStringLiteral("qir-admin (%1)").arg(qEnvironmentVariable("USER", QStringLiteral("?")));
}

int EmpresaAdmin(const QStringList& p_Argumentos, QTextStream& saida) {
    // The fields are parsed before the session is built, so a malformed argument never attaches to
    // the database.
    const TCampos campos = CamposDosArgumentos(p_Argumentos.mid(1));
    TSessaoConfig sessao(p_Argumentos.value(0));
    sessao.config.AlteraEmpresa(campos);
    // Reads the company back after saving, so the name printed is the stored one.
    saida << "Empresa gravada: " << sessao.config.LeEmpresa().campos.value(QStringLiteral("fantasia"))
          << "\n";
    return 0;
}

int LogoAdmin(const QStringList& p_Argumentos, QTextStream& saida) {
    // The option is checked and the file read before attaching, so a wrong option or an unreadable
    // file stops the command first.
    const bool relatorio = TemOpcao(p_Argumentos.mid(2), QStringLiteral("--relatorio"));
    const QByteArray arquivo = LeArquivo(p_Argumentos.value(1));
    TSessaoConfig sessao(p_Argumentos.value(0));
    sessao.config.DefineLogo(arquivo, relatorio);
    saida << (relatorio ? "Logotipo dos relatórios" : "Logotipo") << " gravado.\n";
    return 0;
}

int GrupoAdmin(const QStringList& p_Argumentos, QTextStream& saida) {
    const QString acao = p_Argumentos.value(1);
    TSessaoConfig sessao(p_Argumentos.value(0));
    // list takes no further words; an extra word falls through to the usage error.
    if (acao == QLatin1String("list") && p_Argumentos.size() == 2) {
        ImprimeRegistros(sessao.config.ListaGrupos(), kCamposGrupo, saida);
        return 0;
    }
    if (acao == QLatin1String("add") && p_Argumentos.size() >= 3) {
        // Options start after the title at index 2. The title is inserted afterwards, and the
        // option map only covers ordem and cor_botao, so no option can replace it.
        TCampos campos =
            CamposDasOpcoes(p_Argumentos.mid(3), {{QStringLiteral("--ordem"), QStringLiteral("ordem")},
                                                  {QStringLiteral("--cor"), QStringLiteral("cor_botao")}});
        campos.insert(QStringLiteral("titulo"), p_Argumentos[2]);
        // Prints what CriaGrupo returns, on a line of its own.
        saida << sessao.config.CriaGrupo(campos) << "\n";
        return 0;
    }
    if (acao == QLatin1String("set") && p_Argumentos.size() >= 4) {
        sessao.config.AlteraGrupo(ChaveDoTexto(p_Argumentos[2]), CamposDosArgumentos(p_Argumentos.mid(3)));
        saida << "Grupo " << p_Argumentos[2] << " gravado.\n";
        return 0;
    }
    throw EUsoIncorreto(QStringLiteral(
        "group LOCAL add \"Título\" [--ordem N] [--cor COR] | list | set CHAVE CAMPO=VALOR..."));
}

int ServicoAdmin(const QStringList& p_Argumentos, QTextStream& saida) {
    const QString acao = p_Argumentos.value(1);
    TSessaoConfig sessao(p_Argumentos.value(0));
    if (acao == QLatin1String("list") && p_Argumentos.size() == 2) {
        ImprimeRegistros(sessao.config.ListaServicos(), kCamposServico, saida);
        return 0;
    }
    // add needs SIGLA, title and group at indexes 2 to 4; options follow from index 5.
    if (acao == QLatin1String("add") && p_Argumentos.size() >= 5) {
        TCampos campos = CamposDasOpcoes(
            p_Argumentos.mid(5), {{QStringLiteral("--ordem"), QStringLiteral("ordem")},
                                  {QStringLiteral("--cor-botao"), QStringLiteral("cor_botao")},
                                  {QStringLiteral("--cor-fonte"), QStringLiteral("cor_fonte")},
                                  {QStringLiteral("--tamanho-fonte"), QStringLiteral("tamanho_fonte")}});
        campos.insert(QStringLiteral("sigla"), p_Argumentos[2]);
        campos.insert(QStringLiteral("titulo"), p_Argumentos[3]);
        campos.insert(QStringLiteral("id_grupo_tipo"), p_Argumentos[4]);
        saida << sessao.config.CriaServico(campos) << "\n";
        return 0;
    }
    if (acao == QLatin1String("set") && p_Argumentos.size() >= 4) {
        const TCampos campos = CamposDosArgumentos(p_Argumentos.mid(3));
        // The service is addressed by its letters. ChaveDaSigla turns them into a key, preferring
        // the active type, so an inactive one can be edited back to active.
        sessao.config.AlteraServico(ChaveDaSigla(sessao.anexo, p_Argumentos[2]), campos);
        saida << "Serviço " << p_Argumentos[2] << " gravado.\n";
        return 0;
    }
    throw EUsoIncorreto(
        QStringLiteral("service LOCAL add SIGLA \"Título\" GRUPO [--ordem N] [--cor-botao C] [--cor-fonte C] "
                       "[--tamanho-fonte N] | list | set SIGLA CAMPO=VALOR..."));
}

int AdministradorAdmin(const QStringList& p_Argumentos, QTextStream& saida) {
    const QString login = p_Argumentos.value(1);
    const QString nome = p_Argumentos.value(2);
    // The password is read and its length checked before the session opens; a short one raises
    // EValorRecusado with nothing written.
    const QByteArray senha = LeSenha("Senha do administrador: ").toUtf8();
    if (senha.size() < kTamanhoMinimoSenha) // before anything is written
        throw EValorRecusado(QStringLiteral("senha"),
                             QStringLiteral("Senha: ao menos %1 caracteres.").arg(kTamanhoMinimoSenha));
    TSessaoConfig sessao(p_Argumentos.value(0));
    const std::optional<TUsuarioAcesso> existente = LeUsuarioPorLogin(sessao.anexo, login);
    // An existing login keeps its key and is updated to the administrator role; otherwise a new
    // user is created. Either way the password is then set on that key.
    const int chave =
        existente ? existente->id : sessao.config.CriaUsuario(login, nome, TPapelUsuario::Administrador);
    if (existente)
        sessao.config.AlteraUsuario(chave, nome, TPapelUsuario::Administrador, true);
    sessao.config.DefineSenha(chave, senha);
    // The first line holds only the key, and a sentence follows on the next.
    saida << chave << "\n"
          << "Administrador " << login << (existente ? " atualizado" : " cadastrado") << " (chave " << chave
          << ").\n";
    return 0;
}

int ExportaAdmin(const QStringList& p_Argumentos, QTextStream& saida) {
    TSessaoConfig sessao(p_Argumentos.value(0));
    const QByteArray json = sessao.config.Exporta();
    // QSaveFile writes to a temporary file and only commit replaces the target, so a failed open,
    // a short write or a failed commit leaves any earlier file as it was.
    QSaveFile arquivo(p_Argumentos.value(1));
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(json) != json.size() || !arquivo.commit())
        throw Exception(QStringLiteral("Não foi possível gravar %1: %2")
                            .arg(p_Argumentos.value(1), arquivo.errorString()));
    saida << "Configuração exportada para " << p_Argumentos.value(1) << ".\n";
    return 0;
}

int ImportaAdmin(const QStringList& p_Argumentos, QTextStream& saida) {
    const bool simulacao = TemOpcao(p_Argumentos.mid(2), QStringLiteral("--dry-run"));
    const QByteArray json = LeArquivo(p_Argumentos.value(1));
    TSessaoConfig sessao(p_Argumentos.value(0));
    // With --dry-run the flag goes to Importa, and the message reports that nothing was written.
    sessao.config.Importa(json, simulacao);
    saida << (simulacao ? "Configuração conferida, nada gravado: " : "Configuração importada de ")
          << p_Argumentos.value(1) << ".\n";
    return 0;
}
