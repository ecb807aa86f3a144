#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

class TTransacao;

// Streams a blob without holding it in memory: the first column (a BLOB) of the first row that
// `sql` (no parameters) returns, in the transaction's snapshot. `aoSaberTamanho` hears the blob's
// whole length before a byte of it is read, and may refuse it by raising; `aoLer` then takes the
// bytes segment by segment, in order. Returns false, calling neither, when no row came back or the
// value is null. Every call to the engine is bounded as the attachment's calls are.
bool LeBlobEmPartes(TTransacao& transacao, const QString& sql,
                    const std::function<void(qint64 tamanho)>& aoSaberTamanho,
                    const std::function<void(const char* dados, qint64 tamanho)>& aoLer);
