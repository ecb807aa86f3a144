#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrlQuery>
#include <optional>
#include <utility>

// What qir-web reads from a request before any page sees it: the head of an HTTP/1 request
// (request line and header fields), a cookie's value, the fields of a form, a page's origin. Each
// reads outside input and is bounded; none trusts a length it has not checked.

struct TCabecalhoPedido {
    QByteArray metodo;
    QByteArray alvo;                                 // the request line's target, as sent
    QList<std::pair<QByteArray, QByteArray>> campos; // names in lower case, values trimmed
    std::optional<qint64> tamanhoCorpo;              // Content-Length; none without one
    bool emPedacos = false;                          // Transfer-Encoding present (chunked or other)

    QByteArray Valor(const QByteArray& nome) const; // the first field of that name (lower case)
    QString Caminho() const;                        // the target's path, decoded
};

enum class ELeituraCabecalho {
    Incompleto, // the blank line that ends the head has not arrived yet
    Completo,
    Invalido, // not an HTTP/1 request head, or Content-Length unreadable or contradictory
};

// Reads the head at the start of `dados`; when complete, `tamanho` is the head's size with its
// final blank line (LF or CRLF line ends).
ELeituraCabecalho LeCabecalhoPedido(const QByteArray& dados, TCabecalhoPedido& cabecalho, qsizetype& tamanho);

// The value of the cookie `nome` in a Cookie header; empty when it is not there.
QByteArray ValorCookie(const QByteArray& cabecalho, const QByteArray& nome);
// The fields of a form body (application/x-www-form-urlencoded).
QUrlQuery CamposFormulario(const QByteArray& corpo);
// A field of a form or query, decoded and cut to `maximo` characters.
QString CampoLimitado(const QUrlQuery& q, const char* nome, int maximo);
// Whether a WebSocket upgrade comes from a page of this server: its Origin names the Host.
bool MesmaOrigem(const QByteArray& host, const QString& origem);
// What follows the last "/s/" of a ticket page's path (an office's prefix may come before it),
// without a final "/ao-vivo".
QString TokenDoCaminho(const QString& caminho);
