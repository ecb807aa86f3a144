/*
 * Routes the office's /admin requests. Responde turns the HTTP request into a TPedidoAdmin and
 * refuses a malformed form or a wrong CSRF token at once. It then hands the work to NoPool, where
 * the user is reread from the database and must be an active administrator before Pagina
 * dispatches to the page listed in kPaginas. Each page builds its answer through GravaOuDesenha: a
 * posted form is saved by its grava callback and answered with a 303 to a ?gravado=1 address,
 * while a GET, a preview or a refused value is drawn by its desenha callback. The remaining
 * helpers read the posted form and the query for the pages.
 */
#include "PaginasAdmin.h"

#include "environment/AcessoUsuario.h"
#include "web/EscritorioWeb.h"
#include "web/PaginasWeb.h"
#include "web/admin/PaginasConfiguracao.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <sodium.h>

namespace {

// One entry of the menu and the index: path under the base, title, description for the index card,
// and the function that answers it.
struct TPaginaAdmin {
    const char* caminho;
    const char* titulo;
    const char* descricao;
    TRespostaAdmin (*responde)(TConfiguracaoEscritorio&, const TPedidoAdmin&);
};

// The family's pages, in the order of its menu.
const TPaginaAdmin kPaginas[] = {
    {"/empresa", "Empresa", "Razão social, endereço, CNPJ ou CPF e as duas imagens do logotipo.",
     PaginaEmpresa},
    {"/grupos", "Grupos", "Os grupos de serviços da primeira página do quiosque.", PaginaGrupos},
    {"/servicos", "Serviços", "Os serviços, suas letras e as cores dos botões.", PaginaServicos},
    {"/guiches", "Guichês", "Os terminais dos atendentes: nome no painel, modo e serviços que chamam.",
     PaginaGuiches},
    {"/usuarios", "Usuários", "Atendentes, supervisores e administradores; senhas.", PaginaUsuarios},
    {"/regras", "Regras do escritório", "Proporção de preferenciais, rechamadas, login e justificativas.",
     PaginaRegras},
    {"/justificativas", "Justificativas", "A lista que o atendente escolhe ao encerrar uma senha.",
     PaginaJustificativas},
    {"/versoes", "Versões", "Versões registradas dos programas e envio de um arquivo de atualização.",
     PaginaVersoes},
    {"/historico", "Histórico", "Quem mudou o quê, quando, e os valores antes e depois.", PaginaHistorico},
};

// Each link is base plus path; the page being shown is marked with aria-current.
QString MenuAdmin(const QString& base, const QString& atual) {
    QString html = QStringLiteral("<nav class=\"submenu\" aria-label=\"Administração\">");
    for (const TPaginaAdmin& p : kPaginas)
        html +=
            QStringLiteral("<a href=\"%1%2\"%3>%4</a>")
                .arg(Escapa(base), QLatin1String(p.caminho),
                     atual == QLatin1String(p.caminho) ? QStringLiteral(" aria-current=\"page\"") : QString(),
                     QString::fromUtf8(p.titulo));
    return html + QStringLiteral("</nav>");
}

// The index page: one card per entry of kPaginas, without the menu on top.
TRespostaAdmin Indice(const TPedidoAdmin& pedido) {
    QString html = QStringLiteral("<div class=\"indice\">");
    for (const TPaginaAdmin& p : kPaginas)
        html += QStringLiteral("<a class=\"cartao\" href=\"%1%2\"><strong>%3</strong><span>%4</span></a>")
                    .arg(Escapa(pedido.base), QLatin1String(p.caminho), QString::fromUtf8(p.titulo),
                         QString::fromUtf8(p.descricao));
    return {TStatus::Ok, QStringLiteral("Administração"), html + QStringLiteral("</div>"), QString()};
}

// Fails when the expected token is empty, or when the posted one differs in length or content;
// sodium_memcmp takes the same time wherever the bytes differ.
bool CsrfConfere(const TFormularioAdmin& formulario, const QByteArray& esperado) {
    const QByteArray csrf = formulario.Campo(QStringLiteral("csrf")).toLatin1();
    return !esperado.isEmpty() && csrf.size() == esperado.size() &&
           sodium_memcmp(csrf.constData(), esperado.constData(), static_cast<size_t>(csrf.size())) == 0;
}

} // namespace

// Matches "/admin" itself and anything under "/admin/", but not a path such as "/administrador".
bool TPaginasAdmin::EhCaminho(const QString& resto) {
    return resto == QLatin1String("/admin") || resto.startsWith(QLatin1String("/admin/"));
}

TRespostaAdmin TPaginasAdmin::Pagina(TConfiguracaoEscritorio& configuracao, const TPedidoAdmin& pedido) {
    // Both "/admin" and "/admin/" lead to the index.
    if (pedido.pagina.isEmpty() || pedido.pagina == QLatin1String("/"))
        return Indice(pedido);
    for (const TPaginaAdmin& p : kPaginas)
        if (pedido.pagina == QLatin1String(p.caminho)) {
            TRespostaAdmin r = p.responde(configuracao, pedido);
            // The menu is added only to listed pages, never to the index or the not-found answer.
            r.conteudo = MenuAdmin(pedido.base, pedido.pagina) + r.conteudo;
            return r;
        }
    return {TStatus::NotFound, QStringLiteral("Página não encontrada"),
            QStringLiteral("<p class=\"erro\">Não há página de administração em %1.</p>")
                .arg(Escapa(pedido.pagina)),
            QString()};
}

void TPaginasAdmin::Responde(const TEscritorioWeb& escritorio, const QString& resto,
                             const QHttpServerRequest& request, int usuario, const TContextoPagina& contexto,
                             QTcpSocket* socket, std::shared_ptr<QHttpServerResponder> responder) {
    TPedidoAdmin pedido;
    // Removes the six characters of "/admin": "/admin/empresa" becomes "/empresa", and "/admin"
    // becomes "".
    pedido.pagina = resto.mid(int(qstrlen("/admin")));
    pedido.consulta = request.query();
    pedido.base = escritorio.Base() + QStringLiteral("/admin");
    pedido.csrf = contexto.csrf;
    pedido.comPapel = !escritorio.Parametros().papel.isEmpty();
    // Only a POST carries a form; both checks answer before any database work, so a rejected post
    // changes nothing.
    if (request.method() == QHttpServerRequest::Method::Post) {
        pedido.formulario = TFormularioAdmin::Le(request);
        if (!pedido.formulario) {
            ::Responde(*responder, TStatus::BadRequest, "text/plain; charset=utf-8",
                       "Formulário malformado.\n");
            return;
        }
        if (!CsrfConfere(*pedido.formulario, contexto.csrf)) {
            ::Responde(*responder, TStatus::Forbidden, "text/plain; charset=utf-8", "Formulário inválido.\n");
            return;
        }
    }
    TContextoPagina moldura = contexto;
    moldura.atual = QStringLiteral("admin");
    // pedido and usuario are captured by copy, so the first callback does not depend on this
    // call's locals; it builds the answer with a database attachment, and the second sends that
    // answer through responder.
    NoPool<TRespostaAdmin>(
        this, escritorio.Parametros(), socket,
        [pedido, usuario](TAnexo& anexo) {
            // Checked on every request: a right taken away counts from the next click.
            const std::optional<TUsuarioAcesso> quem = LeUsuarioPorChave(anexo, usuario);
            // A user who is missing, not an administrator or inactive gets 403, and no
            // configuration is opened.
            if (!quem || !quem->administrador || quem->inativo)
                return TRespostaAdmin{
                    TStatus::Forbidden, QStringLiteral("Sem acesso"),
                    QStringLiteral(
                        "<p class=\"erro\">A administração do escritório é só para administradores.</p>"),
                    QString()};
            TConfiguracaoEscritorio configuracao(anexo, quem->login);
            return Pagina(configuracao, pedido);
        },
        [responder, moldura](const TRespostaAdmin* r, const QString& erro) {
            // A null result means the database work failed; only the first line of the error goes
            // into the page.
            if (!r) {
                RespondeHtml(*responder, TStatus::ServiceUnavailable,
                             PaginaAviso(moldura, QStringLiteral("Administração"),
                                         QStringLiteral("Não foi possível ler o banco de dados: %1")
                                             .arg(erro.section(u'\n', 0, 0))));
                return;
            }
            // A saved change is answered with 303 and Location, so reloading the page that follows
            // does not post the form again.
            if (!r->destino.isEmpty()) {
                ::Responde(*responder, TStatus::SeeOther, "text/plain; charset=utf-8", "",
                           {{"Location", r->destino.toUtf8()}});
                return;
            }
            RespondeHtml(*responder, r->status, PaginaComMoldura(moldura, r->titulo, r->conteudo));
        });
}

// A posted form without the previa field calls grava, and the address it returns becomes the 303
// destination. An EValorRecusado thrown by grava becomes the refusal, and the page is drawn again
// with status 422. A preview or a GET is drawn with 200, and any other exception passes through.
TRespostaAdmin GravaOuDesenha(const TPedidoAdmin& pedido, const QString& titulo,
                              const std::function<QString()>& grava,
                              const std::function<QString(const TRecusaHtml&)>& desenha) {
    TRecusaHtml recusa;
    if (pedido.formulario && !pedido.formulario->Tem(QStringLiteral("previa"))) {
        try {
            return {TStatus::SeeOther, titulo, QString(), grava()};
        } catch (const EValorRecusado& e) {
            recusa = {e.Campo(), e.Message()};
        }
    }
    return {recusa.mensagem.isEmpty() ? TStatus::Ok : TStatus::UnprocessableEntity, titulo, desenha(recusa),
            QString()};
}

// For lists that cannot be changed here: any post gets 403 with "Nada foi gravado", and a GET gets
// only the note and the list.
TRespostaAdmin SoNoServidor(const TPedidoAdmin& pedido, const QString& titulo, const QString& lista,
                            const QString& comoMudar) {
    const QString aviso = QStringLiteral("<p class=\"nota\" role=\"note\">%1</p>").arg(comoMudar);
    if (pedido.formulario)
        return {TStatus::Forbidden, titulo,
                QStringLiteral("<p class=\"erro\" role=\"alert\">Nada foi gravado.</p>") + aviso + lista,
                QString()};
    return {TStatus::Ok, titulo, aviso + lista, QString()};
}

// Requires pedido.formulario to be set. A field absent from the form is never included; a field
// present but empty is included only when editing. For example, ordem "" clears the value on an
// edit and is left out on a new row.
TCampos CamposPostados(const TPedidoAdmin& pedido, const QStringList& nomes, bool edicao) {
    TCampos campos;
    for (const QString& nome : nomes) {
        const QString valor = pedido.formulario->Campo(nome);
        // A new row leaves an empty field to its default; an edit clears it.
        if (pedido.formulario->Tem(nome) && (edicao || !valor.isEmpty()))
            campos.insert(nome, valor);
    }
    return campos;
}

// After a post, whether refused or a preview, the page shows what was typed; otherwise it shows
// the stored value.
QString Valor(const TPedidoAdmin& pedido, const TCampos& guardados, const QString& nome) {
    return pedido.formulario ? pedido.formulario->Campo(nome) : guardados.value(nome);
}

// The situacao checkbox posts "S" when ticked and nothing when not; the result is the stored form,
// "A" or "I".
QString Situacao(const TPedidoAdmin& pedido) {
    return pedido.formulario->Campo(QStringLiteral("situacao")) == QLatin1String("S") ? QStringLiteral("A")
                                                                                      : QStringLiteral("I");
}

// A posted form carries the key in the hidden chave field, a GET in ?chave=. Anything that is not
// a positive number gives 0, meaning a new row: "12" gives 12, while "-3" and "x" give 0.
int ChaveDoPedido(const TPedidoAdmin& pedido) {
    const QString texto = pedido.formulario ? pedido.formulario->Campo(QStringLiteral("chave"))
                                            : pedido.consulta.queryItemValue(QStringLiteral("chave"));
    bool ok = false;
    const int chave = texto.toInt(&ok);
    return ok && chave > 0 ? chave : 0;
}

bool Gravado(const TPedidoAdmin& pedido) {
    return pedido.consulta.hasQueryItem(QStringLiteral("gravado"));
}

// For example, base "/admin" and "/grupos" give "/admin/grupos?gravado=1"; Gravado sees that item
// on the GET that follows.
QString DestinoGravado(const TPedidoAdmin& pedido, const QString& pagina) {
    return pedido.base + pagina + QStringLiteral("?gravado=1");
}
