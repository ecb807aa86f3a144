// The whole configuration of an office as one JSON file, and back: one office's set-up copied to
// the next. Keys and rows come out in a fixed order, so the same configuration always gives the
// same bytes.
#include "ConfiguracaoEscritorio.h"
#include "data/firebird/Anexo.h"
#include "data/firebird/Transacao.h"
#include "environment/CamposConfiguracao.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The exact text the import demands in "formato"; together with kVersaoFormato it refuses any file
// of another kind or version before a single row is written.
const QString kFormato = QStringLiteral("korva-qir-configuracao");
constexpr int kVersaoFormato = 1;

// One list section of the file: its JSON key, the function that gives the table description
// (recognised elsewhere by the address it returns), and the Firebird generator that hands out keys
// for that table.
struct TSecaoLista {
    QString nome;
    const TTabelaConfig& (*tabela)();
    QString generator;
};

// In the order they are written: a type names its group, a terminal its types.
const QList<TSecaoLista>& SecoesLista() {
    // Built once on first use. The import walks the sections in this order, and ElevaGeradores
    // raises the four generators from the same list.
    static const QList<TSecaoLista> secoes{
        {QStringLiteral("grupos"), TabelaGrupo, QStringLiteral("GEN_ID_GRUPO_TIPO")},
        {QStringLiteral("servicos"), TabelaServico, QStringLiteral("GEN_ID_ATEND_TIPO")},
        {QStringLiteral("guiches"), TabelaGuiche, QStringLiteral("GEN_ID_ATEND_TERM")},
        {QStringLiteral("justificativas"), TabelaJustificativa, QStringLiteral("GEN_ID_ATEND_JUST")}};
    return secoes;
}

// Copies each field name and text into a JSON object, so every field value is written as a JSON
// string; QJsonObject keeps its keys sorted, which gives the fixed key order.
QJsonObject ObjetoDosCampos(const TCampos& campos) {
    QJsonObject objeto;
    for (auto it = campos.cbegin(); it != campos.cend(); ++it)
        objeto.insert(it.key(), it.value());
    return objeto;
}

// A stored picture as the import would store it again (pictures loaded before the check are
// normalised here); one that no longer reads is exported as it is.
QString ImagemExportada(const QByteArray& guardada, const QString& campo) {
    // No stored picture gives an empty string, which the import reads back as an empty picture.
    if (guardada.isEmpty())
        return QString();
    try {
        // Re-encodes through the same validation the import applies, so exporting and importing
        // again stores the same bytes.
        return QString::fromLatin1(ImagemValidada(guardada, campo).toBase64());
    } catch (const EValorRecusado&) {
        return QString::fromLatin1(guardada.toBase64());
    }
}

// A field refused inside the file names where it is: "servicos/3/sigla".
[[noreturn]] void RecusaNoArquivo(const QString& lugar, const EValorRecusado& e) {
    // Example: lugar "servicos/3" and a refusal of field "sigla" with message M becomes field
    // "servicos/3/sigla" with message "servicos/3: M".
    throw EValorRecusado(lugar + u'/' + e.Campo(), lugar + QStringLiteral(": ") + e.Message());
}

// Every key in `fora` is skipped; any other key must hold a JSON string, so a number, boolean,
// null or object is refused with its place, e.g. "regras/limite".
TCampos CamposDoObjeto(const QJsonObject& objeto, const QString& lugar, const QStringList& fora) {
    TCampos campos;
    for (auto it = objeto.constBegin(); it != objeto.constEnd(); ++it) {
        if (fora.contains(it.key()))
            continue;
        if (!it.value().isString())
            throw EValorRecusado(lugar + u'/' + it.key(),
                                 QStringLiteral("%1: o valor de %2 deve ser um texto.").arg(lugar, it.key()));
        campos.insert(it.key(), it.value().toString());
    }
    return campos;
}

// Writes one row of the file as an insert or an update. "tipos" is taken out before conversion
// because it is not a column: it goes to the terminal's type links instead, and only when the
// record has it. An existing row is updated against its old values; a missing one is inserted with
// the remaining columns filled in by CompletaNovaLinha. Services and terminals get their own
// checks before either write.
void GravaRegistro(TTransacao& t, const TTabelaConfig& tabela, int chave, const TCampos& campos,
                   const QString& usuario) {
    TCampos daTabela = campos;
    const std::optional<QString> tipos = daTabela.contains(QStringLiteral("tipos"))
                                             ? std::optional(daTabela.take(QStringLiteral("tipos")))
                                             : std::nullopt;
    const TValores valores = ConverteCampos(tabela, daTabela);
    const std::optional<TCampos> antigos = LeLinhaConfig(t, tabela, chave);
    // A new service is checked against an empty set of old fields.
    if (&tabela == &TabelaServico())
        ConfereServicoConfig(t, chave, antigos.value_or(TCampos()), valores);
    if (&tabela == &TabelaGuiche())
        ConfereGuicheConfig(t, chave, valores);
    if (antigos)
        AtualizaLinhaConfig(t, tabela, chave, *antigos, valores, usuario);
    else
        InsereLinhaConfig(t, tabela, chave, CompletaNovaLinha(tabela, valores), usuario);
    // The types are linked after the row is written, so a terminal imported for the first time
    // already has its row.
    if (tipos)
        GravaTiposGuicheConfig(t, chave, TiposDoTextoConfig(t, *tipos), usuario);
}

// A section the file lacks is skipped, and rows in the database that the file does not list are
// never deleted. An item that is not an object reads as an empty object. A missing, non-integer or
// non-positive "chave" reads as 0 or less and refuses the whole import.
void ImportaLista(TTransacao& t, const TSecaoLista& secao, const QJsonValue& valor, const QString& usuario) {
    if (valor.isUndefined())
        return;
    if (!valor.isArray())
        throw EValorRecusado(secao.nome, QStringLiteral("%1: deve ser uma lista.").arg(secao.nome));
    for (const QJsonValue& item : valor.toArray()) {
        const QJsonObject objeto = item.toObject();
        const int chave = objeto.value(QStringLiteral("chave")).toInt(0);
        if (chave <= 0)
            throw EValorRecusado(
                secao.nome,
                QStringLiteral("%1: cada registro precisa de uma chave positiva.").arg(secao.nome));
        // For example "servicos/3", the prefix of every refusal inside that record.
        const QString lugar = QStringLiteral("%1/%2").arg(secao.nome).arg(chave);
        try {
            // "chave" is the row key, not a column value, so it is kept out of the fields.
            GravaRegistro(t, secao.tabela(), chave, CamposDoObjeto(objeto, lugar, {QStringLiteral("chave")}),
                          usuario);
        } catch (const EValorRecusado& e) {
            RecusaNoArquivo(lugar, e);
        }
    }
}

// The company row always takes key kIdEmpresa. Its two pictures are left out of the field
// conversion and written separately, each decoded from base64. A missing or empty picture decodes
// to nothing and is passed on as an empty array. The second argument tells GravaLogoConfig that
// the picture is "logorel".
void ImportaEmpresa(TTransacao& t, const QJsonValue& valor, const QString& usuario) {
    if (!valor.isObject())
        return; // null: the office had no company yet
    const QString lugar = QStringLiteral("empresa");
    const QJsonObject objeto = valor.toObject();
    try {
        const QStringList imagens{QStringLiteral("logotipo"), QStringLiteral("logorel")};
        GravaRegistro(t, TabelaEmpresa(), kIdEmpresa, CamposDoObjeto(objeto, lugar, imagens), usuario);
        for (const QString& campo : imagens) {
            const QByteArray base64 = objeto.value(campo).toString().toLatin1();
            const QByteArray arquivo = QByteArray::fromBase64(base64);
            GravaLogoConfig(t, arquivo.isEmpty() ? QByteArray() : ImagemValidada(arquivo, campo),
                            campo == QLatin1String("logorel"), usuario);
        }
    } catch (const EValorRecusado& e) {
        RecusaNoArquivo(lugar, e);
    }
}

// Keys taken from the file must not come out of the generators again.
void ElevaGeradores(TTransacao& t) {
    for (const TSecaoLista& secao : SecoesLista())
        t.Consulta(QStringLiteral("SELECT GEN_ID(%1, MAXVALUE(0, COALESCE((SELECT MAX(%2) FROM %3), 0) - "
                                  "GEN_ID(%1, 0))) FROM RDB$DATABASE")
                       .arg(secao.generator, secao.tabela().colunaChave, secao.tabela().tabela));
}

} // namespace

// The company is written with its two pictures as base64, or as null when there is no company row.
// Each list section is written as an array of records carrying their "chave". The rules come last,
// then the whole document is serialised as indented JSON.
QByteArray TConfiguracaoEscritorio::Exporta() {
    QJsonObject raiz;
    raiz.insert(QStringLiteral("formato"), kFormato);
    raiz.insert(QStringLiteral("versao"), kVersaoFormato);
    const TEmpresaConfig empresa = LeEmpresa();
    if (empresa.existe) {
        QJsonObject objeto = ObjetoDosCampos(empresa.campos);
        objeto.insert(QStringLiteral("logotipo"),
                      ImagemExportada(empresa.logotipo, QStringLiteral("logotipo")));
        objeto.insert(QStringLiteral("logorel"), ImagemExportada(empresa.logorel, QStringLiteral("logorel")));
        raiz.insert(QStringLiteral("empresa"), objeto);
    } else {
        raiz.insert(QStringLiteral("empresa"), QJsonValue::Null);
    }
    // Read first, through its own read-only transaction, so each terminal also carries its "tipos"
    // text.
    const QList<TRegistroConfig> guiches = ListaGuiches(); // with the types each calls
    TTransacao t(m_anexo, TAcessoTransacao::SomenteLeitura);
    for (const TSecaoLista& secao : SecoesLista()) {
        const QList<TRegistroConfig> registros =
            &secao.tabela() == &TabelaGuiche() ? guiches : LeLinhasConfig(t, secao.tabela());
        QJsonArray lista;
        for (const TRegistroConfig& r : registros) {
            QJsonObject objeto = ObjetoDosCampos(r.campos);
            objeto.insert(QStringLiteral("chave"), r.chave);
            lista.append(objeto);
        }
        raiz.insert(secao.nome, lista);
    }
    // The read-only transaction only reads, so committing it ends it without any change.
    t.Commit();
    raiz.insert(QStringLiteral("regras"), ObjetoDosCampos(LeRegras()));
    return QJsonDocument(raiz).toJson(QJsonDocument::Indented);
}

// Every section is written inside one transaction, and any refusal leaves through an exception
// before the commit. With `simulacao` all writes and checks still run, so their errors come out,
// but the transaction is rolled back. Generators are raised only on a real import, just before the
// commit.
void TConfiguracaoEscritorio::Importa(const QByteArray& json, bool simulacao) {
    QJsonParseError erro;
    const QJsonDocument documento = QJsonDocument::fromJson(json, &erro);
    const QString arquivo = QStringLiteral("arquivo");
    // A valid JSON document whose top level is an array gives an empty object below, so it is
    // refused by the format check.
    if (documento.isNull())
        throw EValorRecusado(arquivo, QStringLiteral("O arquivo não é JSON válido: %1 (posição %2).")
                                          .arg(erro.errorString())
                                          .arg(erro.offset));
    const QJsonObject raiz = documento.object();
    if (raiz.value(QStringLiteral("formato")).toString() != kFormato ||
        raiz.value(QStringLiteral("versao")).toInt() != kVersaoFormato)
        throw EValorRecusado(arquivo,
                             QStringLiteral("O arquivo não é uma configuração exportada pelo KORVA QIR "
                                            "(formato %1, versão %2).")
                                 .arg(kFormato)
                                 .arg(kVersaoFormato));
    TTransacao t(m_anexo);
    ImportaEmpresa(t, raiz.value(QStringLiteral("empresa")), m_usuario);
    for (const TSecaoLista& secao : SecoesLista())
        ImportaLista(t, secao, raiz.value(secao.nome), m_usuario);
    // The rules are written only when "regras" is an object; without it the stored rules are left
    // as they are.
    if (const QJsonValue regras = raiz.value(QStringLiteral("regras")); regras.isObject()) {
        try {
            GravaRegrasConfig(t, CamposDoObjeto(regras.toObject(), QStringLiteral("regras"), {}), m_usuario);
        } catch (const EValorRecusado& e) {
            RecusaNoArquivo(QStringLiteral("regras"), e);
        }
    }
    if (simulacao) {
        t.Rollback();
        return;
    }
    ElevaGeradores(t);
    t.Commit();
}
