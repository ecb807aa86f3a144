#pragma once

#include <QByteArray>
#include <QHttpServerResponder>
#include <QString>
#include <utility>
#include <vector>

// What every answer of qir-web carries: no caching, no sniffing, no framing, the content policy.
using TStatus = QHttpServerResponder::StatusCode;
using TCabecalhos = std::vector<std::pair<QByteArray, QByteArray>>;

// Under HTTPS every answer also tells the browser to keep to HTTPS (HSTS).
void AtivaHsts(bool ativo);
void Responde(QHttpServerResponder& r, TStatus status, const QByteArray& tipo, const QByteArray& corpo,
              const TCabecalhos& extras = {});
void RespondeHtml(QHttpServerResponder& r, TStatus status, const QString& html,
                  const TCabecalhos& extras = {});
