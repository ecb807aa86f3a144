/*
 * Reads one BLOB value in pieces. LeBlobEmPartes runs the query and takes the blob id and null
 * flag from the first column of the first row. It then opens the blob, asks its total length
 * through TamanhoDoBlob, and pulls segments into one reused buffer until the engine reports no
 * more data. Every engine call runs inside the attachment's ComPrazo on the transaction's own
 * attachment, while both callbacks are called outside those wrapped sections.
 */
#include "LeituraBlob.h"

#include "Anexo.h"
#include "Interno.h"
#include "Transacao.h"

#include <cstring>
#include <ibase.h>
#include <vector>

using namespace FbInterno;

namespace {

// Size of the single buffer every getSegment call fills; a segment longer than this arrives over
// several calls.
constexpr unsigned kSegmentoLeitura = 65535;

// Builds a number from `bytes` bytes stored lowest first, walking from the last one: {0x10, 0x02}
// with 2 gives 0x0210, which is 528.
qint64 InteiroLittleEndian(const unsigned char* p, int bytes) {
    qint64 valor = 0;
    for (int i = bytes - 1; i >= 0; --i)
        valor = (valor << 8) | p[i];
    return valor;
}

// The blob's total length, from its information items.
qint64 TamanhoDoBlob(Firebird::IBlob* blob, TStatus& status) {
    const unsigned char pedido[] = {isc_info_blob_total_length};
    unsigned char resposta[32] = {};
    blob->getInfo(&status, sizeof pedido, pedido, sizeof resposta, resposta);
    status.Verifica();
    const unsigned char* p = resposta;
    // The reply is a run of items, each a tag, a 2-byte length and that many value bytes, ended by
    // isc_info_end; a length that would run past the 32-byte buffer stops the scan and leads to
    // the exception below.
    while (p < resposta + sizeof resposta && *p != isc_info_end) {
        const unsigned char item = *p++;
        const int tamanho = static_cast<int>(InteiroLittleEndian(p, 2));
        p += 2;
        if (tamanho < 0 || p + tamanho > resposta + sizeof resposta)
            break;
        if (item == isc_info_blob_total_length)
            return InteiroLittleEndian(p, tamanho);
        p += tamanho;
    }
    throw EFirebird(QStringLiteral("O tamanho do BLOB não pôde ser lido."));
}

} // namespace

bool LeBlobEmPartes(TTransacao& transacao, const QString& sql,
                    const std::function<void(qint64 tamanho)>& aoSaberTamanho,
                    const std::function<void(const char* dados, qint64 tamanho)>& aoLer) {
    TAnexo* anexo = transacao.Anexo();
    if (anexo == nullptr || !transacao.Ativa())
        throw EFirebird(QStringLiteral("Nenhuma transação ativa."));
    Firebird::IAttachment* att = anexo->Interface();
    Firebird::ITransaction* tra = transacao.Interface();
    const QByteArray texto = Codifica(sql, CharsetConexao(anexo->Parametros().charset));
    TStatus status;
    ISC_QUAD id{};
    bool nulo = true;
    anexo->ComPrazo([&] {
        TRef<Firebird::IStatement> comando(att->prepare(&status, tra, static_cast<unsigned>(texto.size()),
                                                        texto.constData(), 3,
                                                        Firebird::IStatement::PREPARE_PREFETCH_METADATA));
        status.Verifica();
        TRef<Firebird::IMessageMetadata> meta(comando->getOutputMetadata(&status));
        status.Verifica();
        // The low bit of the reported type only marks a nullable column, so it is cleared before
        // the comparison with SQL_BLOB; a statement with no output column is rejected too.
        if (meta->getCount(&status) < 1 || (meta->getType(&status, 0) & ~1u) != SQL_BLOB)
            throw EFirebird(QStringLiteral("A consulta não devolve um BLOB na primeira coluna."));
        std::vector<unsigned char> linha(meta->getMessageLength(&status));
        const unsigned deslocamento = meta->getOffset(&status, 0);
        const unsigned deslocamentoNulo = meta->getNullOffset(&status, 0);
        status.Verifica();
        TRef<Firebird::IResultSet> cursor(comando->openCursor(&status, tra, nullptr, nullptr, meta.get(), 0));
        status.Verifica();
        // Only the first row is fetched; with no row, `nulo` keeps its initial true and the
        // function returns false before any blob is opened.
        if (cursor->fetchNext(&status, linha.data()) == Firebird::IStatus::RESULT_OK) {
            ISC_SHORT indicador = 0;
            // memcpy is used because offsets inside the message buffer need not suit the alignment
            // of ISC_SHORT or ISC_QUAD.
            std::memcpy(&indicador, linha.data() + deslocamentoNulo, sizeof indicador);
            nulo = indicador != 0;
            std::memcpy(&id, linha.data() + deslocamento, sizeof id);
        }
        status.Verifica();
        cursor->close(&status);
        status.Verifica();
        cursor.Solta();
        comando->free(&status);
        status.Verifica();
        comando.Solta();
    });
    if (nulo)
        return false;
    TRef<Firebird::IBlob> blob;
    qint64 tamanho = 0;
    anexo->ComPrazo([&] {
        blob.Troca(att->openBlob(&status, tra, &id, 0, nullptr));
        status.Verifica();
        tamanho = TamanhoDoBlob(blob.get(), status);
    });
    aoSaberTamanho(tamanho);
    std::vector<char> segmento(kSegmentoLeitura);
    for (bool fim = false; !fim;) {
        unsigned lidos = 0;
        anexo->ComPrazo([&] {
            // RESULT_SEGMENT means the buffer took only part of a segment and still counts as
            // data; RESULT_NO_DATA ends the loop, and any other result makes Verifica throw.
            const int r = blob->getSegment(&status, kSegmentoLeitura, segmento.data(), &lidos);
            if (r == Firebird::IStatus::RESULT_NO_DATA)
                fim = true;
            else if (r != Firebird::IStatus::RESULT_OK && r != Firebird::IStatus::RESULT_SEGMENT)
                status.Verifica();
        });
        if (!fim && lidos > 0)
            aoLer(segmento.data(), lidos);
    }
    anexo->ComPrazo([&] {
        blob->close(&status);
        status.Verifica();
    });
    blob.Solta();
    return true;
}
