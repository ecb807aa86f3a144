// Statement execution for TTransacao: parameters into an input message, rows out of the output
// message into a TDataSet.

#include "Anexo.h"
#include "Interno.h"
#include "Transacao.h"

#include <QDateTime>
#include <QSet>
#include <cmath>
#include <cstring>
#include <ibase.h>
#include <vector>

using namespace FbInterno;
using Firebird::IAttachment;
using Firebird::IBlob;
using Firebird::IMessageMetadata;
using Firebird::IMetadataBuilder;
using Firebird::IResultSet;
using Firebird::IStatement;
using Firebird::ITransaction;

namespace {

// A value of the engine's message buffer, which gives no alignment guarantee.
template <class T> T LeDoBuffer(const unsigned char* p) {
    // Copying avoids a misaligned read of the buffer; T must be trivially copyable.
    T valor;
    std::memcpy(&valor, p, sizeof valor);
    return valor;
}

// Id of the OCTETS character set: text columns in it are read as bytes, and byte parameters are
// sent in it.
constexpr unsigned kCsOctets = 1;
// Blobs are written and read in pieces of at most this size: a 100000-byte blob is written as
// three segments of 32768 bytes and one of 1696.
constexpr unsigned kSegmento = 32768;

// What to send for one parameter.
struct TValorEntrada {
    // SQL type used to describe the value to the engine; SQL_NULL while the value is NULL.
    unsigned tipo = SQL_NULL;
    QByteArray bytes; // text, binary or blob contents
    // Holds both integers and booleans (1 or 0).
    qint64 inteiro = 0;
    double real = 0;
    // The original value, from which dates, times and timestamps are encoded when the message is
    // written.
    QVariant valor;
    bool nulo = true;
};

// Every Qt integer type is sent as a 64-bit integer.
bool Inteiro(int tipo) {
    switch (tipo) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Converts every parameter before anything reaches the engine, so that a character the
// connection cannot carry is refused up front.
std::vector<TValorEntrada> PreparaValores(const QVariantList& parametros, const TCharset& charset) {
    std::vector<TValorEntrada> valores;
    valores.reserve(static_cast<size_t>(parametros.size()));
    for (const QVariant& p : parametros) {
        TValorEntrada v;
        const int tipo = p.typeId();
        // An invalid variant, a null one and a nullptr all become NULL.
        v.nulo = !p.isValid() || p.isNull() || tipo == QMetaType::Nullptr;
        if (v.nulo) {
        } else if (tipo == QMetaType::Bool) {
            v.tipo = SQL_BOOLEAN;
            v.inteiro = p.toBool() ? 1 : 0;
        } else if (Inteiro(tipo)) {
            v.tipo = SQL_INT64;
            v.inteiro = p.toLongLong();
        } else if (tipo == QMetaType::Double || tipo == QMetaType::Float) {
            v.tipo = SQL_DOUBLE;
            v.real = p.toDouble();
        } else if (tipo == QMetaType::QString) {
            v.tipo = SQL_VARYING;
            v.bytes = Codifica(p.toString(), charset);
        } else if (tipo == QMetaType::QByteArray) {
            // Bytes are sent as a blob; MontaEntrada turns them into an OCTETS VARYING when the
            // statement's parameter is not a blob.
            v.tipo = SQL_BLOB;
            v.bytes = p.toByteArray();
        } else if (tipo == QMetaType::QDate) {
            v.tipo = SQL_TYPE_DATE;
            // An invalid date is sent as NULL; a valid one is encoded from v.valor when written.
            v.nulo = !p.toDate().isValid();
        } else if (tipo == QMetaType::QTime) {
            v.tipo = SQL_TYPE_TIME;
            v.nulo = !p.toTime().isValid();
        } else if (tipo == QMetaType::QDateTime) {
            v.tipo = SQL_TIMESTAMP;
            v.nulo = !p.toDateTime().isValid();
        } else {
            // An unsupported type throws before anything reaches the engine.
            throw EFirebird(
                QStringLiteral("Tipo de parâmetro não suportado: %1").arg(QString::fromLatin1(p.typeName())));
        }
        v.valor = p;
        valores.push_back(std::move(v));
    }
    return valores;
}

ISC_TIME CodificaHora(const QTime& hora) {
    // The engine counts time in ten-thousandths of a second: 12:30:45.250 gives a fraction of
    // 2500.
    return Util()->encodeTime(static_cast<unsigned>(hora.hour()), static_cast<unsigned>(hora.minute()),
                              static_cast<unsigned>(hora.second()), static_cast<unsigned>(hora.msec() * 10));
}

ISC_DATE CodificaData(const QDate& data) {
    return Util()->encodeDate(static_cast<unsigned>(data.year()), static_cast<unsigned>(data.month()),
                              static_cast<unsigned>(data.day()));
}

QDate DecodificaData(ISC_DATE data) {
    unsigned a = 0, m = 0, d = 0;
    Util()->decodeDate(data, &a, &m, &d);
    return QDate(static_cast<int>(a), static_cast<int>(m), static_cast<int>(d));
}

QTime DecodificaHora(ISC_TIME hora) {
    unsigned h = 0, m = 0, s = 0, fracao = 0;
    Util()->decodeTime(hora, &h, &m, &s, &fracao);
    // Dividing by 10 drops the part below a millisecond: a fraction of 2507 becomes 250 ms.
    return QTime(static_cast<int>(h), static_cast<int>(m), static_cast<int>(s),
                 static_cast<int>(fracao / 10));
}

// One column of the output message.
struct TColuna {
    unsigned tipo = 0;
    int escala = 0;
    int subTipo = 0;
    unsigned tamanho = 0;
    unsigned charset = 0;
    // Where the value and its NULL indicator lie in the output buffer m_saida.
    unsigned offset = 0;
    unsigned offsetNulo = 0;
    TFieldType campo = TFieldType::String;
};

TFieldType TipoCampo(const TColuna& c) {
    // Scaled integers (NUMERIC and DECIMAL) become Float: a SQL_LONG of scale -2 gives Float, one
    // of scale 0 gives Integer. Text in OCTETS becomes Blob, and an untyped NULL column becomes
    // String.
    switch (c.tipo) {
    case SQL_SHORT:
    case SQL_LONG:
        return c.escala == 0 ? TFieldType::Integer : TFieldType::Float;
    case SQL_INT64:
        return c.escala == 0 ? TFieldType::LargeInt : TFieldType::Float;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return TFieldType::Float;
    case SQL_TYPE_DATE:
        return TFieldType::Date;
    case SQL_TYPE_TIME:
        return TFieldType::Time;
    case SQL_TIMESTAMP:
        return TFieldType::DateTime;
    case SQL_BOOLEAN:
        return TFieldType::Boolean;
    case SQL_BLOB:
        return c.subTipo == 1 ? TFieldType::Memo : TFieldType::Blob;
    case SQL_TEXT:
    case SQL_VARYING:
        return c.charset == kCsOctets ? TFieldType::Blob : TFieldType::String;
    case SQL_NULL:
        return TFieldType::String;
    default:
        throw EFirebird(QStringLiteral("Tipo de coluna não suportado (%1).").arg(c.tipo));
    }
}

// Runs one statement; every engine call is checked and a failure thrown as EFirebird.
class TExecucao final {
public:
    // With `preparados`, the statement is taken from there when it was prepared before, and kept
    // there after it ran.
    TExecucao(IAttachment* att, ITransaction* tra, unsigned charsetId, TComandosPreparados* preparados)
        : m_att(att), m_tra(tra), m_charsetId(charsetId), m_preparados(preparados) {}

    // With `destino`, its columns are replaced and the rows appended to it; without it, rows are
    // only counted. Returns the rows fetched for a cursor and the affected records otherwise.
    qint64 Executa(const QByteArray& sql, const std::vector<TValorEntrada>& valores, TDataSet* destino);

private:
    // Every engine call shares m_status and is followed by this check.
    void Verifica() { m_status.Verifica(); }
    void MontaEntrada(IStatement* comando, const std::vector<TValorEntrada>& valores);
    void EscreveEntrada(IMessageMetadata* meta, unsigned i, const TValorEntrada& v);
    ISC_QUAD CriaBlob(const QByteArray& bytes);
    void DescreveSaida(IMessageMetadata* meta, TDataSet* destino);
    QVariantList LeLinha();
    QVariant LeValor(const TColuna& c);
    QByteArray LeBlob(const ISC_QUAD& id);

    qint64 Roda(IStatement* comando, const std::vector<TValorEntrada>& valores, TDataSet* destino);

    IAttachment* m_att;
    ITransaction* m_tra;
    unsigned m_charsetId;
    TComandosPreparados* m_preparados;
    // Shared by all calls of this execution; each is checked right after it.
    TStatus m_status;
    // Input layout built by MontaEntrada; m_entrada is the message buffer in that layout.
    TRef<IMessageMetadata> m_metaEntrada;
    std::vector<unsigned char> m_entrada;
    // Output layout filled by DescreveSaida; m_saida is one row's buffer, reused by every fetch.
    std::vector<TColuna> m_colunas;
    std::vector<unsigned char> m_saida;
};

qint64 TExecucao::Executa(const QByteArray& sql, const std::vector<TValorEntrada>& valores,
                          TDataSet* destino) {
    // Statements kept prepared run in a read-only transaction, which a second run cannot harm: one
    // that fails is prepared again, so that a real failure (a dead link) shows as what it is.
    if (IStatement* preparado = m_preparados ? m_preparados->Obtem(sql) : nullptr) {
        try {
            // A failure here falls through to preparing the statement anew.
            return Roda(preparado, valores, destino);
        } catch (const EFirebird&) {
            m_preparados->Esquece(sql);
        }
    }
    // Prepared in dialect 3 with its metadata fetched at once.
    TRef<IStatement> comando(m_att->prepare(&m_status, m_tra, static_cast<unsigned>(sql.size()),
                                            sql.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA));
    Verifica();
    const qint64 linhas = Roda(comando.get(), valores, destino);
    // With a store the statement is kept for the next run; without one it is freed here.
    if (m_preparados) {
        m_preparados->Guarda(sql, comando.get());
    } else {
        comando->free(&m_status);
        Verifica();
    }
    // free() already released the interface and Guarda keeps it, so the reference must not release
    // it again.
    comando.Solta();
    return linhas;
}

qint64 TExecucao::Roda(IStatement* comando, const std::vector<TValorEntrada>& valores, TDataSet* destino) {
    // Cleared so a second run of this execution describes its columns afresh. The input is built
    // before the output is described, and describing resets `destino` before any row arrives.
    m_colunas.clear();
    MontaEntrada(comando, valores);
    TRef<IMessageMetadata> metaSaida(comando->getOutputMetadata(&m_status));
    Verifica();
    DescreveSaida(metaSaida.get(), destino);
    // A cursor means rows to fetch (selects, selectable procedures); otherwise execute is used,
    // and an output message then holds a single row.
    const bool cursor = (comando->getFlags(&m_status) & IStatement::FLAG_HAS_CURSOR) != 0;
    Verifica();
    unsigned char* entrada = m_entrada.empty() ? nullptr : m_entrada.data();
    // With no columns, execute receives no output message.
    IMessageMetadata* meta = m_colunas.empty() ? nullptr : metaSaida.get();
    qint64 linhas = 0;
    if (cursor) {
        TRef<IResultSet> resultado(
            comando->openCursor(&m_status, m_tra, m_metaEntrada.get(), entrada, metaSaida.get(), 0));
        Verifica();
        // The loop ends on any result but a row; the Verifica after it tells an error from the end
        // of the rows.
        while (resultado->fetchNext(&m_status, m_saida.data()) == Firebird::IStatus::RESULT_OK) {
            ++linhas;
            if (destino)
                destino->AppendRecord(LeLinha());
        }
        Verifica();
        // close() releases the result set on success, hence Solta.
        resultado->close(&m_status);
        Verifica();
        resultado.Solta();
    } else {
        comando->execute(&m_status, m_tra, m_metaEntrada.get(), entrada, meta,
                         meta ? m_saida.data() : nullptr);
        Verifica();
        if (destino && meta)
            destino->AppendRecord(LeLinha());
        linhas = static_cast<qint64>(comando->getAffectedRecords(&m_status));
        Verifica();
    }
    // The dataset is left on its first row.
    if (destino)
        destino->First();
    return linhas;
}

void TExecucao::MontaEntrada(IStatement* comando, const std::vector<TValorEntrada>& valores) {
    TRef<IMessageMetadata> declarada(comando->getInputMetadata(&m_status));
    Verifica();
    const unsigned n = declarada->getCount(&m_status);
    Verifica();
    // The count is checked before anything is sent: a statement with 2 "?" and 3 values raises "O
    // comando tem 2 parâmetro(s); foram informados 3.".
    if (n != valores.size())
        throw EFirebird(
            QStringLiteral("O comando tem %1 parâmetro(s); foram informados %2.").arg(n).arg(valores.size()));
    if (n == 0)
        return;
    TRef<IMetadataBuilder> construtor(declarada->getBuilder(&m_status));
    Verifica();
    for (unsigned i = 0; i < n; ++i) {
        // Clearing the lowest bit drops the nullable flag from the type code.
        const unsigned tipoAlvo = declarada->getType(&m_status, i) & ~1u;
        Verifica();
        const TValorEntrada& v = valores[i];
        // The declared type carries a NULL as it is; a blob parameter takes bytes and texts
        // (of any length) in a blob of our own.
        if (v.nulo || (tipoAlvo == SQL_BLOB && (v.tipo == SQL_BLOB || v.tipo == SQL_VARYING)))
            continue;
        // Every other parameter is described with its value's own type, leaving the conversion to
        // the declared type to the engine: an integer for a NUMERIC(9,2) goes as SQL_INT64, length
        // 8, scale 0.
        unsigned tipo = v.tipo;
        unsigned tamanho = 8;
        unsigned charset = 0;
        switch (v.tipo) {
        case SQL_VARYING:
            // At least 1 byte, so an empty text still gets a valid length.
            tamanho = static_cast<unsigned>(std::max<qsizetype>(1, v.bytes.size()));
            charset = m_charsetId;
            break;
        case SQL_BLOB: // bytes for a non-blob parameter
            tipo = SQL_VARYING;
            tamanho = static_cast<unsigned>(std::max<qsizetype>(1, v.bytes.size()));
            charset = kCsOctets;
            break;
        case SQL_BOOLEAN:
            tamanho = 1;
            break;
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
            tamanho = 4;
            break;
        // SQL_INT64, SQL_DOUBLE and SQL_TIMESTAMP (a 4-byte date plus a 4-byte time) all take 8
        // bytes.
        default:
            break;
        }
        construtor->setType(&m_status, i, tipo);
        construtor->setSubType(&m_status, i, 0);
        construtor->setLength(&m_status, i, tamanho);
        construtor->setCharSet(&m_status, i, charset);
        construtor->setScale(&m_status, i, 0);
        // The five setter calls are checked once per parameter.
        Verifica();
    }
    m_metaEntrada.Troca(construtor->getMetadata(&m_status));
    Verifica();
    // The message is sized from the final layout and zero-filled.
    m_entrada.assign(m_metaEntrada->getMessageLength(&m_status), 0);
    Verifica();
    // Values are written only now, because offsets exist only in the final metadata.
    for (unsigned i = 0; i < n; ++i)
        EscreveEntrada(m_metaEntrada.get(), i, valores[i]);
}

void TExecucao::EscreveEntrada(IMessageMetadata* meta, unsigned i, const TValorEntrada& v) {
    const unsigned offset = meta->getOffset(&m_status, i);
    const unsigned offsetNulo = meta->getNullOffset(&m_status, i);
    // The type comes from the final metadata, so NULL and blob parameters are written with their
    // declared type.
    const unsigned tipo = meta->getType(&m_status, i) & ~1u;
    Verifica();
    unsigned char* destino = m_entrada.data() + offset;
    // The engine's NULL indicator: -1 for NULL, 0 for a value.
    const ISC_SHORT nulo = v.nulo ? -1 : 0;
    std::memcpy(m_entrada.data() + offsetNulo, &nulo, sizeof nulo);
    if (v.nulo)
        return;
    switch (tipo) {
    case SQL_VARYING: {
        // A VARYING value is a 2-byte length followed by the bytes; the space reserved is the
        // length set in MontaEntrada.
        const auto n = static_cast<ISC_USHORT>(v.bytes.size());
        std::memcpy(destino, &n, sizeof n);
        std::memcpy(destino + sizeof n, v.bytes.constData(), n);
        break;
    }
    case SQL_BLOB: {
        // A blob parameter, fed with bytes or an encoded text, gets a new blob holding them, and
        // its id goes in the message.
        const ISC_QUAD id = CriaBlob(v.bytes);
        std::memcpy(destino, &id, sizeof id);
        break;
    }
    case SQL_INT64: {
        const ISC_INT64 n = v.inteiro;
        std::memcpy(destino, &n, sizeof n);
        break;
    }
    case SQL_DOUBLE:
        std::memcpy(destino, &v.real, sizeof v.real);
        break;
    case SQL_BOOLEAN:
        *destino = v.inteiro ? FB_TRUE : FB_FALSE;
        break;
    case SQL_TYPE_DATE: {
        const ISC_DATE d = CodificaData(v.valor.toDate());
        std::memcpy(destino, &d, sizeof d);
        break;
    }
    case SQL_TYPE_TIME: {
        const ISC_TIME t = CodificaHora(v.valor.toTime());
        std::memcpy(destino, &t, sizeof t);
        break;
    }
    case SQL_TIMESTAMP: {
        const QDateTime dh = v.valor.toDateTime();
        const ISC_TIMESTAMP ts{CodificaData(dh.date()), CodificaHora(dh.time())};
        std::memcpy(destino, &ts, sizeof ts);
        break;
    }
    default:
        throw EFirebird(QStringLiteral("Tipo de parâmetro não suportado (%1).").arg(tipo));
    }
}

ISC_QUAD TExecucao::CriaBlob(const QByteArray& bytes) {
    // The blob belongs to the statement's transaction. Empty bytes skip the loop and yield an
    // empty blob.
    ISC_QUAD id{};
    TRef<IBlob> blob(m_att->createBlob(&m_status, m_tra, &id, 0, nullptr));
    Verifica();
    for (qsizetype pos = 0; pos < bytes.size(); pos += kSegmento) {
        const auto n = static_cast<unsigned>(std::min<qsizetype>(kSegmento, bytes.size() - pos));
        blob->putSegment(&m_status, n, bytes.constData() + pos);
        Verifica();
    }
    blob->close(&m_status);
    Verifica();
    // close() released the blob on success, hence Solta.
    blob.Solta();
    return id;
}

void TExecucao::DescreveSaida(IMessageMetadata* meta, TDataSet* destino) {
    const unsigned n = meta->getCount(&m_status);
    Verifica();
    // Sized once to the full message and reused for every fetched row.
    m_saida.assign(meta->getMessageLength(&m_status), 0);
    Verifica();
    std::vector<TFieldDef> defs;
    QSet<QString> nomes;
    for (unsigned i = 0; i < n; ++i) {
        TColuna c;
        c.tipo = meta->getType(&m_status, i) & ~1u;
        c.escala = meta->getScale(&m_status, i);
        c.subTipo = meta->getSubType(&m_status, i);
        c.tamanho = meta->getLength(&m_status, i);
        c.charset = meta->getCharSet(&m_status, i);
        c.offset = meta->getOffset(&m_status, i);
        c.offsetNulo = meta->getNullOffset(&m_status, i);
        const bool anulavel = meta->isNullable(&m_status, i);
        const char* apelido = meta->getAlias(&m_status, i);
        Verifica();
        c.campo = TipoCampo(c);
        // Repeated names (two COUNT(*) columns) get a suffix, as client datasets do.
        QString nome = QString::fromUtf8(apelido);
        // Names are compared in upper case, since field lookup ignores case: COUNT, COUNT and
        // COUNT become COUNT, COUNT_1 and COUNT_2.
        for (int k = 1; nomes.contains(nome.toUpper()); ++k)
            nome = QString::fromUtf8(apelido) + u'_' + QString::number(k);
        nomes.insert(nome.toUpper());
        const bool texto = c.tipo == SQL_TEXT || c.tipo == SQL_VARYING;
        // Size in characters: byte length divided by bytes per character, so a VARCHAR(10)
        // reported as 40 bytes in a 4-byte set gives 10.
        const int tamanho = texto ? static_cast<int>(c.tamanho / BytesPorCaractere(c.charset)) : 0;
        defs.push_back({nome, c.campo, tamanho, !anulavel});
        m_colunas.push_back(c);
    }
    // Without a destination only the column layout is kept, for reading rows that are counted
    // only.
    if (destino) {
        // Closed first so the new FieldDefs take effect on CreateDataSet.
        destino->Close();
        destino->FieldDefs() = std::move(defs);
        destino->CreateDataSet();
    }
}

QVariantList TExecucao::LeLinha() {
    QVariantList linha;
    // One value per column, in the order of the FieldDefs built by DescreveSaida.
    linha.reserve(static_cast<qsizetype>(m_colunas.size()));
    for (const TColuna& c : m_colunas)
        linha.push_back(LeValor(c));
    return linha;
}

QVariant TExecucao::LeValor(const TColuna& c) {
    // An invalid QVariant is what AppendRecord stores as NULL.
    if (LeDoBuffer<ISC_SHORT>(m_saida.data() + c.offsetNulo) || c.tipo == SQL_NULL)
        return {};
    const unsigned char* p = m_saida.data() + c.offset;
    // A scale of 0 returns the integer itself; otherwise it becomes a double: 12345 with scale -2
    // gives 123.45.
    const auto escalado = [&](qint64 n) -> QVariant {
        if (c.escala == 0)
            return n;
        return static_cast<double>(n) / std::pow(10.0, -c.escala);
    };
    switch (c.tipo) {
    case SQL_SHORT: {
        const ISC_SHORT n = LeDoBuffer<ISC_SHORT>(p);
        return c.escala == 0 ? QVariant(static_cast<int>(n)) : escalado(n);
    }
    case SQL_LONG: {
        const ISC_LONG n = LeDoBuffer<ISC_LONG>(p);
        return c.escala == 0 ? QVariant(static_cast<int>(n)) : escalado(n);
    }
    case SQL_INT64:
        return escalado(LeDoBuffer<ISC_INT64>(p));
    case SQL_FLOAT:
        return static_cast<double>(LeDoBuffer<float>(p));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return LeDoBuffer<double>(p);
    case SQL_TYPE_DATE:
        return DecodificaData(LeDoBuffer<ISC_DATE>(p));
    case SQL_TYPE_TIME:
        return DecodificaHora(LeDoBuffer<ISC_TIME>(p));
    case SQL_TIMESTAMP: {
        const auto ts = LeDoBuffer<ISC_TIMESTAMP>(p);
        return QDateTime(DecodificaData(ts.timestamp_date), DecodificaHora(ts.timestamp_time));
    }
    case SQL_BOOLEAN:
        // Any byte other than FB_FALSE reads as true.
        return *p != FB_FALSE;
    case SQL_TEXT:
    case SQL_VARYING: {
        const char* dados = reinterpret_cast<const char*>(p);
        // CHAR takes its full declared byte length; VARYING reads its 2-byte length prefix and
        // skips it.
        qsizetype n = c.tamanho;
        if (c.tipo == SQL_VARYING) {
            n = LeDoBuffer<ISC_USHORT>(p);
            dados += sizeof(ISC_USHORT);
        }
        // OCTETS text is returned as raw bytes, matching its Blob field type.
        if (c.charset == kCsOctets)
            return QByteArray(dados, n);
        QString texto = Decodifica(dados, n, c.charset);
        // CHAR in a multi-byte set is padded to its byte length: keep the declared characters only.
        const unsigned largura = BytesPorCaractere(c.charset);
        if (c.tipo == SQL_TEXT && largura > 1)
            texto.truncate(static_cast<qsizetype>(c.tamanho / largura));
        return texto;
    }
    case SQL_BLOB: {
        const QByteArray bytes = LeBlob(LeDoBuffer<ISC_QUAD>(p));
        // A subtype 1 blob is decoded as text in the column's character set; any other subtype
        // stays bytes.
        if (c.subTipo == 1)
            return Decodifica(bytes.constData(), bytes.size(), c.charset);
        return bytes;
    }
    default:
        throw EFirebird(QStringLiteral("Tipo de coluna não suportado (%1).").arg(c.tipo));
    }
}

QByteArray TExecucao::LeBlob(const ISC_QUAD& id) {
    // openBlob takes a non-const id, so a copy is passed.
    ISC_QUAD copia = id;
    TRef<IBlob> blob(m_att->openBlob(&m_status, m_tra, &copia, 0, nullptr));
    Verifica();
    QByteArray bytes;
    std::vector<char> segmento(kSegmento);
    for (;;) {
        unsigned lidos = 0;
        const int r =
            blob->getSegment(&m_status, static_cast<unsigned>(segmento.size()), segmento.data(), &lidos);
        // RESULT_SEGMENT means only part of a longer segment fit in the buffer; both results
        // append what was read, and the loop goes on until RESULT_NO_DATA.
        if (r == Firebird::IStatus::RESULT_OK || r == Firebird::IStatus::RESULT_SEGMENT)
            bytes.append(segmento.data(), lidos);
        else if (r == Firebird::IStatus::RESULT_NO_DATA)
            break;
        else
            Verifica();
    }
    blob->close(&m_status);
    Verifica();
    blob.Solta();
    return bytes;
}

} // namespace

qint64 TTransacao::ExecutaSql(const QString& sql, const QVariantList& parametros, TDataSet* destino) {
    TAnexo& anexo = AnexoAtivo();
    if (!Ativa())
        throw EFirebird(QStringLiteral("Nenhuma transação ativa."));
    // The text and the parameters are converted before ComPrazo, so a conversion error reaches no
    // engine call.
    const TCharset charset = CharsetConexao(anexo.Parametros().charset);
    const QByteArray texto = Codifica(sql, charset);
    const std::vector<TValorEntrada> valores = PreparaValores(parametros, charset);
    qint64 linhas = 0;
    try {
        anexo.ComPrazo([&] {
            // Statements are kept prepared only for a transaction with m_reusaComandos set, the
            // queries' read-only one.
            TExecucao execucao(anexo.Interface(), m_tra, charset.id,
                               m_reusaComandos ? anexo.m_preparados.get() : nullptr);
            linhas = execucao.Executa(texto, valores, destino);
        });
    } catch (EFirebird& erro) {
        // A lost connection marks the attachment before the error is rethrown.
        anexo.Falhou(erro);
        MarcaSeSomenteLeitura(erro);
        throw;
    }
    return linhas;
}

void TTransacao::ExecutaImediato(const QString& sql) {
    TAnexo& anexo = AnexoAtivo();
    if (!Ativa())
        throw EFirebird(QStringLiteral("Nenhuma transação ativa."));
    const QByteArray texto = Codifica(sql, CharsetConexao(anexo.Parametros().charset));
    try {
        // Runs the text without preparing it or passing parameters.
        anexo.ComPrazo([&] {
            TStatus status;
            ITransaction* depois =
                anexo.Interface()->execute(&status, m_tra, static_cast<unsigned>(texto.size()),
                                           texto.constData(), 3, nullptr, nullptr, nullptr, nullptr);
            anexo.Verifica(status);
            // The engine returns the transaction in effect after the statement; a different one
            // means the text started or ended a transaction, which is refused.
            if (depois != m_tra)
                throw EFirebird(QStringLiteral("Um comando de transação não cabe num script: %1").arg(sql));
        });
    } catch (EFirebird& erro) {
        anexo.Falhou(erro);
        MarcaSeSomenteLeitura(erro);
        throw;
    }
}
