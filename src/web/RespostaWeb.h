#pragma once

#include "data/firebird/ParametrosConexao.h"

#include <QByteArray>
#include <QHttpServerResponder>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

class TAnexo;

// What every answer of qir-web carries: no caching, no sniffing, no framing, the content policy.
using TStatus = QHttpServerResponder::StatusCode;
using TCabecalhos = std::vector<std::pair<QByteArray, QByteArray>>;

void Responde(QHttpServerResponder& r, TStatus status, const QByteArray& tipo, const QByteArray& corpo,
              const TCabecalhos& extras = {});
void RespondeHtml(QHttpServerResponder& r, TStatus status, const QString& html, const TCabecalhos& extras = {});

// Runs `leitura` on an attachment of the pool; the error's text, empty when it worked. An
// attachment that failed is detached, not lent again.
QString NoAnexoDoPool(const TParametrosConexao& parametros, const std::function<void(TAnexo&)>& leitura);
