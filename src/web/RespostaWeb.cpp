/*
 * Writes every HTTP answer the same way: the status line, the content type and byte length, fixed
 * headers that forbid caching, sniffing and framing, and a content policy. Then come the caller's
 * extra headers and the body. A process-wide atomic flag, set by AtivaHsts, adds the HSTS header
 * to every answer written after it is turned on.
 */
#include "RespostaWeb.h"

#include <atomic>

namespace {
std::atomic<bool> g_hsts = false;
}

void AtivaHsts(bool ativo) {
    g_hsts = ativo;
}

void Responde(QHttpServerResponder& r, TStatus status, const QByteArray& tipo, const QByteArray& corpo,
              const TCabecalhos& extras) {
    r.writeStatusLine(status);
    r.writeHeader("Content-Type", tipo);
    // The length is the byte count of corpo, so RespondeHtml encodes to UTF-8 before calling here.
    r.writeHeader("Content-Length", QByteArray::number(corpo.size()));
    r.writeHeader("Cache-Control", "no-store");
    r.writeHeader("X-Content-Type-Options", "nosniff");
    r.writeHeader("X-Frame-Options", "DENY");
    r.writeHeader("Referrer-Policy", "same-origin");
    r.writeHeader("Content-Security-Policy",
                  "default-src 'self'; connect-src 'self'; img-src 'self' data:; frame-ancestors 'none'; "
                  "form-action 'self'; script-src 'self'; base-uri 'none'; object-src 'none'");
    if (g_hsts)
        r.writeHeader("Strict-Transport-Security", "max-age=31536000");
    for (const auto& [chave, valor] : extras)
        r.writeHeader(chave, valor);
    r.writeBody(corpo);
}

void RespondeHtml(QHttpServerResponder& r, TStatus status, const QString& html, const TCabecalhos& extras) {
    Responde(r, status, "text/html; charset=utf-8", html.toUtf8(), extras);
}
