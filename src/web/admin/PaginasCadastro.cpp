// Groups, services and terminals: each a list whose rows open in the form below it, and the form
// for a new row.
#include "platform/gui/Cores.h"
#include "web/admin/PaginasConfiguracao.h"

#include <algorithm>

namespace {

// Linear search by key; returns nullptr when no row has that key, as with key 0 for a new row.
const TRegistroConfig* Registro(const QList<TRegistroConfig>& lista, int chave) {
    const auto it =
        std::find_if(lista.begin(), lista.end(), [&](const TRegistroConfig& r) { return r.chave == chave; });
    return it == lista.end() ? nullptr : &*it;
}

// The stored row being edited (empty fields for a new one).
TCampos CamposDe(const QList<TRegistroConfig>& lista, int chave) {
    // A new row starts with situacao "A", so its Ativo box is drawn ticked.
    const TRegistroConfig* r = Registro(lista, chave);
    return r ? r->campos : TCampos{{QStringLiteral("situacao"), QStringLiteral("A")}};
}

// A field of any simple kind whose value comes from Valor: the typed text after a post, the stored
// one otherwise.
TCampoHtml Texto(const TPedidoAdmin& pedido, const TCampos& guardados, const char* nome, const char* rotulo,
                 int maximo = 0, ETipoCampo tipo = ETipoCampo::Texto, const char* dica = "") {
    const QString n = QLatin1String(nome);
    return {n,
            QString::fromUtf8(rotulo),
            tipo,
            Valor(pedido, guardados, n),
            {},
            {},
            QString::fromUtf8(dica),
            maximo,
            QString()};
}

// The Caixa control needs "S" when ticked. A posted form already says "S", while a stored row says
// "A", so both are mapped to "S" or empty.
TCampoHtml Ativo(const TPedidoAdmin& pedido, const TCampos& guardados) {
    const bool ativo = pedido.formulario
                           ? pedido.formulario->Campo(QStringLiteral("situacao")) == QLatin1String("S")
                           : guardados.value(QStringLiteral("situacao")) == QLatin1String("A");
    return {QStringLiteral("situacao"),
            QStringLiteral("Ativo"),
            ETipoCampo::Caixa,
            ativo ? QStringLiteral("S") : QString(),
            {},
            {},
            QString(),
            0,
            QString()};
}

const char* kDicaCor = "Nome (clNavy, clWhite…) ou número ($00BBGGRR)";

// A colour as the kiosk reads it, for the page; none when the kiosk would refuse it.
QString CorHtml(const QString& texto, const QColor& padrao) {
    // An empty text takes padrao, the colour used when none is given. Text that ConverteCor does
    // not accept gives an empty result, and valid text gives the colour's #rrggbb name.
    QColor cor = padrao;
    if (!texto.trimmed().isEmpty() && !ConverteCor(texto, cor))
        return QString();
    return cor.name();
}

QString Amostra(const QString& texto) {
    // The transparent default is never drawn, because an empty text returns the dash before the
    // colour is used.
    const QString cor = CorHtml(texto, QColor(Qt::transparent));
    if (texto.trimmed().isEmpty())
        return QStringLiteral("—");
    if (cor.isEmpty())
        return QStringLiteral("<span class=\"erro\">%1 (inválida)</span>").arg(Escapa(texto));
    return QStringLiteral(
               "<svg class=\"amostra\" viewBox=\"0 0 20 20\" width=\"20\" height=\"20\" aria-hidden=\"true\">"
               "<rect width=\"20\" height=\"20\" rx=\"3\" fill=\"%1\" stroke=\"#555\"/></svg> %2")
        .arg(cor, Escapa(texto));
}

// The words of `texto` in lines of about `largura` pixels of bold Verdana at `fonte` pixels (an
// average glyph of 0.6 em), as the kiosk's button wraps its caption.
QStringList Linhas(const QString& texto, int largura, int fonte) {
    // Characters per line from the pixel width: 368 px at a 29 px font gives 368 / 17.4, about
    // 21.15, so 21 characters; a tiny width still allows 1.
    const int maximo = std::max(1, int(largura / (0.6 * fonte)));
    QStringList linhas;
    // Greedy fill: a word joins the last line when it fits with its space, otherwise it starts a
    // new line, and a word longer than maximo gets a line of its own. At 21 characters,
    // "Atendimento Preferencial Geral" gives "Atendimento" and "Preferencial Geral" (12+1+5=18).
    // An empty text gives no lines.
    for (const QString& palavra : texto.split(u' ', Qt::SkipEmptyParts)) {
        if (!linhas.isEmpty() && linhas.last().size() + 1 + palavra.size() <= maximo)
            linhas.last() += u' ' + palavra;
        else
            linhas << palavra;
    }
    return linhas;
}

// The service's button as the kiosk draws it: its colour, its text colour, bold Verdana at its size
// (22 points when none), the caption wrapped; and the preferential twin with white text.
QString PreviaBotao(const TCampos& c) {
    // The colours a new service gets when none is given.
    const QString fundo = CorHtml(c.value(QStringLiteral("cor_botao")), QColor(0x00, 0x00, 0x80));
    // The button defaults to navy and the text to white when the fields are empty.
    const QString fonte = CorHtml(c.value(QStringLiteral("cor_fonte")), QColor(Qt::white));
    // If the kiosk would not accept either colour, the whole preview becomes a single error
    // paragraph.
    if (fundo.isEmpty() || fonte.isEmpty())
        return QStringLiteral("<p class=\"erro\">Cor que o quiosque não reconhece.</p>");
    const int pontos = c.value(QStringLiteral("tamanho_fonte")).toInt();
    // Points become pixels at 4/3; an empty or zero size means 22 points, which is 29 pixels after
    // integer division.
    const int pixels = (pontos > 0 ? pontos : 22) * 4 / 3;
    auto botao = [&](const QString& texto, const QString& corTexto) {
        // The caption gets 368 of the 380 px width, 6 px on each side, centred at x 190.
        const QStringList linhas = Linhas(texto, 368, pixels);
        // Height grows by 1.2 line heights per line plus 24, and is never below 90: two lines at
        // 29 px give 2*29*6/5+24 = 93.
        const int altura = std::max(90, int(linhas.size()) * pixels * 6 / 5 + 24);
        QString spans;
        // The first line is raised by half the spacing of the block, so the block centres on
        // altura/2, and each later line steps down 1.2 lines. With two lines at 29 px: dy -17,
        // then 34, around y 46.
        for (int i = 0; i < linhas.size(); ++i)
            spans +=
                QStringLiteral("<tspan x=\"190\" dy=\"%1\">%2</tspan>")
                    .arg(QString::number(i == 0 ? -(linhas.size() - 1) * pixels * 3 / 5 : pixels * 6 / 5),
                         Escapa(linhas[i]));
        return QStringLiteral(
                   "<svg class=\"botao-previa\" viewBox=\"0 0 380 %5\" role=\"img\" aria-label=\"%1\">"
                   "<rect width=\"380\" height=\"%5\" rx=\"6\" fill=\"%2\" stroke=\"#333\"/>"
                   "<text y=\"%6\" dominant-baseline=\"middle\" text-anchor=\"middle\" "
                   "font-family=\"Verdana, DejaVu Sans, sans-serif\" font-weight=\"bold\" "
                   "font-size=\"%3\" fill=\"%4\">%7</text></svg>")
            .arg(Escapa(texto), fundo, QString::number(pixels), corTexto, QString::number(altura),
                 QString::number(altura / 2), spans);
    };
    // An empty title is previewed as "Serviço".
    const QString titulo = c.value(QStringLiteral("titulo")).isEmpty() ? QStringLiteral("Serviço")
                                                                       : c.value(QStringLiteral("titulo"));
    // The preferential twin adds "  -  PREFERENCIAL" to the title and always uses white text,
    // whatever cor_fonte says.
    return QStringLiteral("<div class=\"previas\">%1%2</div>")
        .arg(botao(titulo, fonte),
             botao(titulo + QStringLiteral("  -  PREFERENCIAL"), QStringLiteral("#ffffff")));
}

// Any value other than "A", including a missing one, is shown as Inativo.
QString SituacaoTexto(const TCampos& c) {
    return c.value(QStringLiteral("situacao")) == QLatin1String("A") ? QStringLiteral("Ativo")
                                                                     : QStringLiteral("Inativo");
}

// situacao is always set from the checkbox, on new and edited rows alike, even though it is not
// among the names given to CamposPostados.
TCampos ComSituacao(TCampos campos, const TPedidoAdmin& pedido) {
    campos.insert(QStringLiteral("situacao"), Situacao(pedido));
    return campos;
}

} // namespace

// Links to the same page with ?chave=N, which ChaveDoPedido reads to open that row in the form
// below the list.
QString Editar(const TPedidoAdmin& pedido, const QString& pagina, int chave) {
    return LinkHtml(pedido.base + pagina + QStringLiteral("?chave=") + QString::number(chave),
                    QStringLiteral("Editar"));
}

QString ListaEFormulario(const TPedidoAdmin& pedido, const QString& pagina, const QString& tabela,
                         const std::vector<TCampoHtml>& campos, const TRecusaHtml& recusa,
                         const QString& novo, const QString& previa) {
    // With a key, the form carries it in a hidden field so that the post edits that row, the
    // heading reads Alterar, and a link leads back to the empty form; with 0 the heading is
    // `novo`.
    const int chave = ChaveDoPedido(pedido);
    TOpcoes ocultos;
    if (chave > 0)
        ocultos.emplace_back(QStringLiteral("chave"), QString::number(chave));
    return AvisoHtml(Gravado(pedido), recusa) + tabela +
           QStringLiteral("<section class=\"edicao\"><h2>%1</h2>%2")
               .arg(Escapa(chave > 0 ? QStringLiteral("Alterar") : novo), previa) +
           FormularioHtml(pedido.base + pagina, pedido.csrf, campos, recusa, QStringLiteral("Gravar"),
                          ocultos, !previa.isEmpty()) +
           (chave > 0 ? LinkHtml(pedido.base + pagina, novo) : QString()) + QStringLiteral("</section>");
}

// Each list page follows one pattern: grava collects the posted fields and creates or alters the
// row; desenha lists the stored rows and draws the form for the row chosen by its key.
TRespostaAdmin PaginaGrupos(TConfiguracaoEscritorio& configuracao, const TPedidoAdmin& pedido) {
    const QString pagina = QStringLiteral("/grupos");
    return GravaOuDesenha(
        pedido, QStringLiteral("Grupos"),
        [&] {
            // It counts as an edit when the request has a key, so fields cleared in the form are
            // passed as empty.
            const TCampos campos = ComSituacao(
                CamposPostados(
                    pedido, {QStringLiteral("titulo"), QStringLiteral("ordem"), QStringLiteral("cor_botao")},
                    ChaveDoPedido(pedido) > 0),
                pedido);
            // A positive key alters that group; 0, from a missing or invalid key, creates one.
            // Refusals thrown by either call come back through GravaOuDesenha.
            if (const int chave = ChaveDoPedido(pedido))
                configuracao.AlteraGrupo(chave, campos);
            else
                configuracao.CriaGrupo(campos);
            return DestinoGravado(pedido, pagina);
        },
        [&](const TRecusaHtml& recusa) {
            const QList<TRegistroConfig> grupos = configuracao.ListaGrupos();
            std::vector<QStringList> linhas;
            // Plain values are escaped here because TabelaHtml writes cells as given; Amostra and
            // Editar already return HTML. The last, empty heading is the edit column.
            for (const TRegistroConfig& g : grupos)
                linhas.push_back({Escapa(g.campos.value(QStringLiteral("titulo"))),
                                  Escapa(g.campos.value(QStringLiteral("ordem"))),
                                  Amostra(g.campos.value(QStringLiteral("cor_botao"))),
                                  SituacaoTexto(g.campos), Editar(pedido, pagina, g.chave)});
            // A key that matches no listed group draws the form with a new row's values, while
            // ListaEFormulario still sends that key in the hidden field.
            const TCampos guardados = CamposDe(grupos, ChaveDoPedido(pedido));
            return ListaEFormulario(
                pedido, pagina,
                TabelaHtml(QStringLiteral("Grupos de serviços"),
                           {QStringLiteral("Título"), QStringLiteral("Ordem"), QStringLiteral("Cor do botão"),
                            QStringLiteral("Situação"), QString()},
                           linhas, QStringLiteral("Nenhum grupo ainda.")),
                {Texto(pedido, guardados, "titulo", "Título", 100),
                 Texto(pedido, guardados, "ordem", "Ordem", 6, ETipoCampo::Numero),
                 Texto(pedido, guardados, "cor_botao", "Cor do botão", 30, ETipoCampo::Cor, kDicaCor),
                 Ativo(pedido, guardados)},
                recusa, QStringLiteral("Novo grupo"));
        });
}

// Same pattern as the groups, with a group choice and a preview of the kiosk button that follows
// the typed values.
TRespostaAdmin PaginaServicos(TConfiguracaoEscritorio& configuracao, const TPedidoAdmin& pedido) {
    const QString pagina = QStringLiteral("/servicos");
    const QStringList nomes = {QStringLiteral("sigla"),         QStringLiteral("titulo"),
                               QStringLiteral("id_grupo_tipo"), QStringLiteral("ordem"),
                               QStringLiteral("cor_botao"),     QStringLiteral("cor_fonte"),
                               QStringLiteral("tamanho_fonte")};
    return GravaOuDesenha(
        pedido, QStringLiteral("Serviços"),
        [&] {
            const TCampos campos =
                ComSituacao(CamposPostados(pedido, nomes, ChaveDoPedido(pedido) > 0), pedido);
            if (const int chave = ChaveDoPedido(pedido))
                configuracao.AlteraServico(chave, campos);
            else
                configuracao.CriaServico(campos);
            return DestinoGravado(pedido, pagina);
        },
        [&](const TRecusaHtml& recusa) {
            const QList<TRegistroConfig> servicos = configuracao.ListaServicos();
            const QList<TRegistroConfig> grupos = configuracao.ListaGrupos();
            // The group choice: an empty value first for no group, then every listed group by its
            // key and title.
            TOpcoes opcoesGrupo{{QString(), QStringLiteral("—")}};
            for (const TRegistroConfig& g : grupos)
                opcoesGrupo.emplace_back(QString::number(g.chave), g.campos.value(QStringLiteral("titulo")));
            // The title of the group with the row's stored key, or a dash when no listed group has
            // that key.
            auto nomeGrupo = [&](const QString& chave) {
                const TRegistroConfig* g = Registro(grupos, chave.toInt());
                return g ? g->campos.value(QStringLiteral("titulo")) : QStringLiteral("—");
            };
            std::vector<QStringList> linhas;
            for (const TRegistroConfig& s : servicos)
                linhas.push_back({Escapa(s.campos.value(QStringLiteral("sigla"))),
                                  Escapa(s.campos.value(QStringLiteral("titulo"))),
                                  Escapa(nomeGrupo(s.campos.value(QStringLiteral("id_grupo_tipo")))),
                                  Escapa(s.campos.value(QStringLiteral("ordem"))),
                                  Amostra(s.campos.value(QStringLiteral("cor_botao"))),
                                  Amostra(s.campos.value(QStringLiteral("cor_fonte"))),
                                  SituacaoTexto(s.campos), Editar(pedido, pagina, s.chave)});
            const TCampos guardados = CamposDe(servicos, ChaveDoPedido(pedido));
            TCampoHtml grupo = Texto(pedido, guardados, "id_grupo_tipo", "Grupo");
            grupo.tipo = ETipoCampo::Escolha;
            grupo.opcoes = opcoesGrupo;
            // maxlength 2 limits the letters in the browser; autocapitalize asks phone keyboards
            // for capitals.
            TCampoHtml sigla = Texto(pedido, guardados, "sigla", "Letras (SIGLA)", 2, ETipoCampo::Texto,
                                     "Uma ou duas letras maiúsculas, únicas entre os serviços ativos");
            sigla.atributos = QStringLiteral("autocapitalize=\"characters\"");
            // The preview gets the stored row overlaid with Valor for each field: typed values
            // after a post, stored ones on a GET.
            TCampos mostrados = guardados;
            for (const QString& n : nomes)
                mostrados[n] = Valor(pedido, guardados, n);
            return ListaEFormulario(
                pedido, pagina,
                TabelaHtml(QStringLiteral("Serviços"),
                           {QStringLiteral("Letras"), QStringLiteral("Título"), QStringLiteral("Grupo"),
                            QStringLiteral("Ordem"), QStringLiteral("Botão"), QStringLiteral("Texto"),
                            QStringLiteral("Situação"), QString()},
                           linhas, QStringLiteral("Nenhum serviço ainda.")),
                {sigla, Texto(pedido, guardados, "titulo", "Título", 100), grupo,
                 Texto(pedido, guardados, "ordem", "Ordem", 6, ETipoCampo::Numero),
                 Texto(pedido, guardados, "cor_botao", "Cor do botão", 30, ETipoCampo::Cor, kDicaCor),
                 Texto(pedido, guardados, "cor_fonte", "Cor do texto", 30, ETipoCampo::Cor, kDicaCor),
                 Texto(pedido, guardados, "tamanho_fonte", "Tamanho do texto (pontos)", 3, ETipoCampo::Numero,
                       "Vazio: 22 pontos"),
                 Ativo(pedido, guardados)},
                recusa, QStringLiteral("Novo serviço"),
                QStringLiteral("<p class=\"nota\">Como o botão aparece no quiosque (e o botão preferencial "
                               "ao lado):</p>") +
                    PreviaBotao(mostrados));
        });
}

// Terminals: besides the plain fields, the services a terminal calls are a set of checkboxes
// stored as one comma-separated list of service keys.
TRespostaAdmin PaginaGuiches(TConfiguracaoEscritorio& configuracao, const TPedidoAdmin& pedido) {
    const QString pagina = QStringLiteral("/guiches");
    // The values the atendimento choice offers, each shown with its meaning.
    static const TOpcoes modos = {
        {QStringLiteral("TD"), QStringLiteral("TD · todas, pela proporção")},
        {QStringLiteral("PN"), QStringLiteral("PN · preferenciais antes das normais")},
        {QStringLiteral("NP"), QStringLiteral("NP · normais antes das preferenciais")},
        {QStringLiteral("SP"), QStringLiteral("SP · só preferenciais")},
        {QStringLiteral("SN"), QStringLiteral("SN · só normais")}};
    return GravaOuDesenha(
        pedido, QStringLiteral("Guichês"),
        [&] {
            TCampos campos =
                ComSituacao(CamposPostados(pedido,
                                           {QStringLiteral("mac_address"), QStringLiteral("nome_exibicao"),
                                            QStringLiteral("atendimento")},
                                           ChaveDoPedido(pedido) > 0),
                            pedido);
            // Each ticked service arrives as its own "tipos" value; the values are sorted as
            // numbers and joined, so "12", "3", "7" becomes "3,7,12". With none ticked, an empty
            // string is passed.
            QStringList tipos = pedido.formulario->Campos(QStringLiteral("tipos"));
            std::sort(tipos.begin(), tipos.end(),
                      [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
            campos.insert(QStringLiteral("tipos"), tipos.join(u','));
            if (const int chave = ChaveDoPedido(pedido))
                configuracao.AlteraGuiche(chave, campos);
            else
                configuracao.CriaGuiche(campos);
            return DestinoGravado(pedido, pagina);
        },
        [&](const TRecusaHtml& recusa) {
            const QList<TRegistroConfig> guiches = configuracao.ListaGuiches();
            const QList<TRegistroConfig> servicos = configuracao.ListaServicos();
            TOpcoes opcoesTipos;
            QHash<QString, QString> siglas;
            // Two views of the services: siglas maps each key to its letters for the table, and
            // opcoesTipos offers checkboxes reading "letters · title".
            for (const TRegistroConfig& s : servicos) {
                const QString sigla = s.campos.value(QStringLiteral("sigla"));
                siglas.insert(QString::number(s.chave), sigla);
                opcoesTipos.emplace_back(QString::number(s.chave),
                                         sigla + QStringLiteral(" · ") +
                                             s.campos.value(QStringLiteral("titulo")));
            }
            std::vector<QStringList> linhas;
            for (const TRegistroConfig& g : guiches) {
                QStringList letras;
                // A stored key whose service is not listed is shown as the key itself, so "3,9"
                // with 9 unknown reads "A, 9" if service 3 is A.
                for (const QString& t :
                     g.campos.value(QStringLiteral("tipos")).split(u',', Qt::SkipEmptyParts))
                    letras << siglas.value(t, t);
                linhas.push_back({Escapa(g.campos.value(QStringLiteral("nome_exibicao"))),
                                  Escapa(g.campos.value(QStringLiteral("mac_address"))),
                                  Escapa(g.campos.value(QStringLiteral("atendimento"))),
                                  Escapa(letras.join(QStringLiteral(", "))), SituacaoTexto(g.campos),
                                  Editar(pedido, pagina, g.chave)});
            }
            const TCampos guardados = CamposDe(guiches, ChaveDoPedido(pedido));
            TCampoHtml modo = Texto(pedido, guardados, "atendimento", "Modo de chamada");
            modo.tipo = ETipoCampo::Escolha;
            modo.opcoes = modos;
            // The ticked boxes follow what was posted after a post, and the stored comma list
            // otherwise.
            TCampoHtml tipos{QStringLiteral("tipos"),
                             QStringLiteral("Serviços que chama"),
                             ETipoCampo::Marcas,
                             {},
                             pedido.formulario
                                 ? pedido.formulario->Campos(QStringLiteral("tipos"))
                                 : guardados.value(QStringLiteral("tipos")).split(u',', Qt::SkipEmptyParts),
                             opcoesTipos,
                             QString(),
                             0,
                             QString()};
            return ListaEFormulario(
                pedido, pagina,
                TabelaHtml(QStringLiteral("Guichês"),
                           {QStringLiteral("Nome no painel"), QStringLiteral("Identidade (MAC)"),
                            QStringLiteral("Modo"), QStringLiteral("Serviços"), QStringLiteral("Situação"),
                            QString()},
                           linhas, QStringLiteral("Nenhum guichê ainda.")),
                {Texto(pedido, guardados, "mac_address", "Identidade da máquina (MAC)", 50, ETipoCampo::Texto,
                       "Como o terminal se identifica: o endereço MAC da máquina"),
                 Texto(pedido, guardados, "nome_exibicao", "Nome no painel", 50, ETipoCampo::Texto,
                       "O que o painel mostra e anuncia (\"Guichê 1\")"),
                 modo, tipos, Ativo(pedido, guardados)},
                recusa, QStringLiteral("Novo guichê"));
        });
}

// Closing reasons: a single description plus the Ativo box, following the same list-and-form
// pattern as the other lists.
TRespostaAdmin PaginaJustificativas(TConfiguracaoEscritorio& configuracao, const TPedidoAdmin& pedido) {
    const QString pagina = QStringLiteral("/justificativas");
    return GravaOuDesenha(
        pedido, QStringLiteral("Justificativas"),
        [&] {
            // Only descricao is read from the post; situacao comes from the checkbox.
            const TCampos campos = ComSituacao(
                CamposPostados(pedido, {QStringLiteral("descricao")}, ChaveDoPedido(pedido) > 0), pedido);
            if (const int chave = ChaveDoPedido(pedido))
                configuracao.AlteraJustificativa(chave, campos);
            else
                configuracao.CriaJustificativa(campos);
            return DestinoGravado(pedido, pagina);
        },
        [&](const TRecusaHtml& recusa) {
            const QList<TRegistroConfig> lista = configuracao.ListaJustificativas();
            std::vector<QStringList> linhas;
            for (const TRegistroConfig& j : lista)
                linhas.push_back({Escapa(j.campos.value(QStringLiteral("descricao"))),
                                  SituacaoTexto(j.campos), Editar(pedido, pagina, j.chave)});
            // An unknown key, like a missing one, fills the form with a new row's values.
            const TCampos guardados = CamposDe(lista, ChaveDoPedido(pedido));
            return ListaEFormulario(
                pedido, pagina,
                TabelaHtml(QStringLiteral("Justificativas"),
                           {QStringLiteral("Descrição"), QStringLiteral("Situação"), QString()}, linhas,
                           QStringLiteral("Nenhuma justificativa ainda.")),
                {Texto(pedido, guardados, "descricao", "Descrição", 100), Ativo(pedido, guardados)}, recusa,
                QStringLiteral("Nova justificativa"));
        });
}
