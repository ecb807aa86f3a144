#pragma once

#include "web/RespostaWeb.h"
#include "web/admin/FormularioAdmin.h"

#include <QObject>
#include <QUrlQuery>
#include <memory>
#include <optional>

class QHttpServerRequest;
class QHttpServerResponder;
class QTcpSocket;
class TConfiguracaoEscritorio;
class TEscritorioWeb;
struct TContextoPagina;

// The office's set-up pages ("/admin", "/e/NOME/admin" in a network): company, groups, services,
// terminals, users, rules, versions and the history of changes, for administrators only
// (UCPRIVILEGED "-1", checked in the database on every request). Every change goes through the
// office's configuration core, which validates it and writes it in one transaction with its
// history rows; a refused value comes back beside its field with nothing written.
//
// The uploads (pictures of the company, update archives) are the multipart posts to
// "/admin/empresa" and "/admin/versoes".

// What a page was asked.
struct TPedidoAdmin {
    QString pagina; // "" (the index), "/empresa", "/grupos", ...
    QUrlQuery consulta;
    std::optional<TFormularioAdmin> formulario; // the posted form, none for a GET
    QString base;                               // where the family's pages start: "/admin", "/e/NOME/admin"
    QByteArray csrf;
    // The office's connection attaches with a database role (DB_ROLE): users and versions are
    // then not granted, and are changed on the server with qir-admin.
    bool comPapel = false;
};

// What a page answers: a page (titled, with its content) or a redirection after a saved change.
struct TRespostaAdmin {
    TStatus status = TStatus::Ok;
    QString titulo;
    QString conteudo;
    QString destino; // set: 303 to here
};

class TPaginasAdmin final : public QObject {
    Q_OBJECT
public:
    explicit TPaginasAdmin(QObject* dono = nullptr) : QObject(dono) {}
    Q_DISABLE_COPY_MOVE(TPaginasAdmin)

    // Whether an office's path (without its "/e/NOME") is one of these pages.
    static bool EhCaminho(const QString& resto);

    // Answers `request` for the office's page `resto`; `usuario`: the session's user key in that
    // office, `contexto`: the manager's page frame for it.
    void Responde(const TEscritorioWeb& escritorio, const QString& resto, const QHttpServerRequest& request,
                  int usuario, const TContextoPagina& contexto, QTcpSocket* socket,
                  std::shared_ptr<QHttpServerResponder> responder);

    // The page itself, once the user is known to be an administrator (run in a worker thread).
    static TRespostaAdmin Pagina(TConfiguracaoEscritorio& configuracao, const TPedidoAdmin& pedido);
};
