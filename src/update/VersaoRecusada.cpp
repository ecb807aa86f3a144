/*
 * Stores a refused version as two lines in the program's TEMP folder and computes the archive
 * identity it is compared with. An identity is a SHA-256 digest fed in chunks through Acrescenta
 * and read by Resultado, a size marker for an archive over the limit, or a fixed marker when no
 * archive is registered. IdentidadeArquivoRegistrado streams the database blob into that digest on
 * its own read-only transaction.
 */
#include "VersaoRecusada.h"

#include "ErroAtualizacao.h"
#include "data/firebird/Anexo.h"
#include "data/firebird/LeituraBlob.h"
#include "data/firebird/Transacao.h"
#include "services/untLib_Funcoes.h"
#include "ufrmAtualizaModulo.h"

#include <QFile>
#include <QStringList>
#include <optional>

QString ArquivoVersaoRecusada(const QString& pasta) {
    return pasta + QStringLiteral("TEMP/VERSAO_RECUSADA.TXT");
}

TVersaoRecusada LeVersaoRecusada(const QString& pasta) {
    QFile arquivo(ArquivoVersaoRecusada(pasta));
    // An absent or unreadable file gives an empty record, meaning no version was refused.
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    // Only the first 4096 bytes are read; a missing second line gives an empty identity through
    // value(), and trimming drops a trailing "\r".
    const QStringList linhas = QString::fromUtf8(arquivo.read(4096)).split(u'\n');
    return {linhas.value(0).trimmed(), linhas.value(1).trimmed()};
}

QString VersaoRecusada(const QString& pasta) {
    return LeVersaoRecusada(pasta).versao;
}

bool GravaVersaoRecusada(const QString& pasta, const TVersaoRecusada& recusa) {
    QFile arquivo(ArquivoVersaoRecusada(pasta));
    // Each field ends with a newline, so reading it back splits into version, identity and an
    // empty third part.
    const QByteArray texto = (recusa.versao + u'\n' + recusa.arquivo + u'\n').toUtf8();
    // Truncate replaces any earlier record; a short write or a failed flush counts as failure.
    if (arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) && arquivo.write(texto) == texto.size() &&
        arquivo.flush())
        return true;
    // Failure is logged and reported as false rather than raised.
    GravaLog(QStringLiteral("Atualização: não foi possível gravar %1: %2")
                 .arg(arquivo.fileName(), arquivo.errorString()),
             QStringLiteral("S"));
    return false;
}

QString TIdentidadeArquivo::SemArquivo() {
    return QStringLiteral("sem-arquivo");
}

QString TIdentidadeArquivo::AcimaDoLimite(qint64 tamanho) {
    return QStringLiteral("tamanho:%1").arg(tamanho);
}

void TIdentidadeArquivo::Acrescenta(const char* dados, qint64 tamanho) {
    m_resumo.addData(QByteArrayView(dados, static_cast<qsizetype>(tamanho)));
}

QString TIdentidadeArquivo::Resultado() const {
    // The digest is hex-encoded in lower case after the "sha256:" prefix.
    return QStringLiteral("sha256:") + QString::fromLatin1(m_resumo.result().toHex());
}

QString IdentidadeArquivoRegistrado(const TParametrosConexao& parametros, const QString& nomeArquivo,
                                    qint64 limiteArquivo) {
    TAnexo anexo(parametros);
    TTransacao transacao(anexo, TAcessoTransacao::SomenteLeitura);
    TIdentidadeArquivo identidade;
    std::optional<qint64> acima; // an archive over the limit is known by its size, never read
    try {
        const bool achou = LeBlobEmPartes(
            transacao, TFrmAtualizaModulo::SqlArquivo(nomeArquivo),
            [&](qint64 tamanho) {
                // The size callback runs before any chunk is read; throwing here stops the read,
                // and the catch turns it into a marker: a 300 MB blob over a 200 MB limit becomes
                // "tamanho:314572800".
                if (tamanho > limiteArquivo) {
                    acima = tamanho;
                    throw EAtualizacao(QStringLiteral("arquivo acima do limite"));
                }
            },
            [&](const char* dados, qint64 tamanho) { identidade.Acrescenta(dados, tamanho); });
        // A program file with no registered blob is "sem-arquivo".
        return achou ? identidade.Resultado() : TIdentidadeArquivo::SemArquivo();
    } catch (const EAtualizacao&) {
        // Any other EAtualizacao, with no size recorded, goes on to the caller.
        if (!acima)
            throw;
        return TIdentidadeArquivo::AcimaDoLimite(*acima);
    }
}
