/*
 * Turns the administrator's typed texts into checked values and writes the office's configuration
 * through them. Each TTabelaConfig pairs a table and its key column with one converter per field,
 * built from small factories that throw EValorRecusado on refused text. Most public methods
 * convert the fields and validate any pictures before opening a TTransacao, so a refused value
 * throws before anything is written. They then run cross-row checks, insert or update a row,
 * record ADM_HISTORICO entries, and commit once at the end. Pictures are re-encoded as PNG, and
 * the rules join ATEND_PARAMETRO's first row with a limit kept by stored procedures.
 */
#include "ConfiguracaoEscritorio.h"

#include "data/firebird/Anexo.h"
#include "data/firebird/Transacao.h"
#include "environment/CamposConfiguracao.h"
#include "environment/untLib_ValidaDocumento.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

namespace {

using namespace ConverteConfig;

// Upper bound of the "ordem" field of groups and service types; the lower bound given with it is
// 0.
constexpr int kMaiorOrdem = 9999;
// 1 MB as 1048576 bytes; ImagemValidada refuses anything larger before trying to decode it.
constexpr qint64 kTamanhoMaximoImagem = 1024 * 1024;

// The values a "situacao" field accepts; the function-local static is built on the first call and
// shared afterwards.
const QStringList& Situacoes() {
    static const QStringList situacoes{QStringLiteral("A"), QStringLiteral("I")};
    return situacoes;
}

// Yes/no values for the rule flags of ATEND_PARAMETRO.
const QStringList& SimNao() {
    static const QStringList valores{QStringLiteral("S"), QStringLiteral("N")};
    return valores;
}

// The 27 state codes, split on single spaces; Uf() accepts only these or a blank text.
const QStringList& UFs() {
    static const QStringList ufs =
        QStringLiteral("AC AL AP AM BA CE DF ES GO MA MT MS MG PA PB PR PE PI RJ RN RS RO "
                       "RR SC SP SE TO")
            .split(u' ');
    return ufs;
}

// Works on a copy, because QString::remove changes the string it is called on; "(11) 3333-4444"
// gives "1133334444".
QString ApenasAlgarismos(const QString& texto) {
    static const QRegularExpression naoDigito(QStringLiteral("[^0-9]"));
    return QString(texto).remove(naoDigito);
}

// Digits only, `tamanhos` long, punctuation as people type it allowed; empty stays empty.
TConversor Digitos(const QString& rotulo, QList<int> tamanhos, const QString& formato) {
    // The lambda copies `rotulo`, `tamanhos` and `formato`, so the converter outlives the call
    // that built it. Example with CEP {8}: "01310-100" passes the punctuation test and keeps 8
    // digits, so it returns "01310100". "0131-010" keeps 7 digits and is refused with the label
    // and format in the message.
    return [=](const QString& campo, const QString& texto) -> QVariant {
        // The whole text may hold only digits, spaces, parentheses, dots, hyphens and slashes, so
        // a letter anywhere is refused even when the digit count is right.
        static const QRegularExpression pontuacao(QStringLiteral("^[0-9 ().\\-/]*$"));
        const QString digitos = ApenasAlgarismos(texto);
        // A blank text gives an empty string, not a null QVariant, unlike Documento, which gives
        // NULL for blank.
        if (texto.trimmed().isEmpty())
            return QString();
        if (!pontuacao.match(texto).hasMatch() || !tamanhos.contains(digitos.size()))
            throw EValorRecusado(campo, QStringLiteral("%1: %2, não '%3'.").arg(rotulo, formato, texto));
        return digitos;
    };
}

// A tax number checked with its check digits; stored as digits, empty as NULL.
TConversor Documento(const QString& rotulo, bool (*valida)(const QString&, bool)) {
    // Blank text becomes a null QVariant, so the column is cleared to NULL. Otherwise `valida`
    // judges the text as typed, punctuation included, and only its digits are stored.
    return [=](const QString& campo, const QString& texto) -> QVariant {
        if (texto.trimmed().isEmpty())
            return QVariant();
        if (!valida(texto, false))
            throw EValorRecusado(
                campo,
                QStringLiteral("%1 inválido: '%2' (confira os dígitos verificadores).").arg(rotulo, texto));
        return ApenasAlgarismos(texto);
    };
}

// The Opcao converter is built once and captured by the lambda; a blank state becomes an empty
// string instead of being passed to Opcao, which would judge it against the 27 codes.
TConversor Uf() {
    const TConversor opcao = Opcao(QStringLiteral("UF"), UFs());
    return [=](const QString& campo, const QString& texto) -> QVariant {
        return texto.trimmed().isEmpty() ? QVariant(QString()) : opcao(campo, texto);
    };
}

} // namespace

// Built once on first use and returned by reference, so every caller shares the same converters.
// The entries flagged true are the two names, which the header's note says must be given when row
// 1 is created.
const TTabelaConfig& TabelaEmpresa() {
    // CEP takes exactly 8 digits, and telephone takes 10 or 11, so "(11) 3333-4444" gives 10
    // digits and "(11) 98765-4321" gives 11.
    static const TTabelaConfig tabela{
        QStringLiteral("EMPRESA"),
        QStringLiteral("ID_EMPRESA"),
        {{QStringLiteral("razaosocial"), Texto(QStringLiteral("Razão social"), 50, true), {}, true},
         {QStringLiteral("fantasia"), Texto(QStringLiteral("Nome fantasia"), 50, true), {}, true},
         {QStringLiteral("endereco"), TextoOuVazio(QStringLiteral("Endereço"), 40)},
         {QStringLiteral("numeropredio"), TextoOuVazio(QStringLiteral("Número"), 5)},
         {QStringLiteral("complemento"), Texto(QStringLiteral("Complemento"), 5, false)},
         {QStringLiteral("bairro"), TextoOuVazio(QStringLiteral("Bairro"), 30)},
         {QStringLiteral("cep"), Digitos(QStringLiteral("CEP"), {8}, QStringLiteral("8 algarismos"))},
         {QStringLiteral("cidade"), TextoOuVazio(QStringLiteral("Cidade"), 50)},
         {QStringLiteral("estado"), Uf()},
         {QStringLiteral("telefone"),
          Digitos(QStringLiteral("Telefone"), {10, 11}, QStringLiteral("DDD e número, 10 ou 11 algarismos"))},
         {QStringLiteral("cnpj"), Documento(QStringLiteral("CNPJ"), ValidaCNPJ)},
         {QStringLiteral("cpf"), Documento(QStringLiteral("CPF"), ValidaCPF)}}};
    return tabela;
}

// Groups: new rows take ordem "0", cor_botao "clNavy" and situacao "A" when the fields are not
// given.
const TTabelaConfig& TabelaGrupo() {
    static const TTabelaConfig tabela{
        QStringLiteral("ATEND_GRUPO_TIPO"),
        QStringLiteral("ID_GRUPO_TIPO"),
        {{QStringLiteral("titulo"), Texto(QStringLiteral("Título"), 100, true), {}, true},
         {QStringLiteral("ordem"), Inteiro(QStringLiteral("Ordem"), 0, kMaiorOrdem), QStringLiteral("0")},
         {QStringLiteral("cor_botao"), Cor(QStringLiteral("Cor do botão")), QStringLiteral("clNavy")},
         {QStringLiteral("situacao"), Opcao(QStringLiteral("Situação"), Situacoes()), QStringLiteral("A")}}};
    return tabela;
}

// Service types: id_grupo_tipo accepts any non-negative int here. Its existence is checked
// separately by ConfereGrupo, which skips the value 0. tamanho_fonte is limited to 8..72 and
// defaults to "20".
const TTabelaConfig& TabelaServico() {
    static const TTabelaConfig tabela{
        QStringLiteral("ATEND_TIPO"),
        QStringLiteral("ID_ATEND_TIPO"),
        {{QStringLiteral("sigla"), Sigla(), {}, true},
         {QStringLiteral("titulo"), Texto(QStringLiteral("Título"), 100, true), {}, true},
         {QStringLiteral("id_grupo_tipo"),
          Inteiro(QStringLiteral("Grupo"), 0, std::numeric_limits<int>::max()),
          {},
          true},
         {QStringLiteral("ordem"), Inteiro(QStringLiteral("Ordem"), 0, kMaiorOrdem), QStringLiteral("0")},
         {QStringLiteral("cor_botao"), Cor(QStringLiteral("Cor do botão")), QStringLiteral("clNavy")},
         {QStringLiteral("cor_fonte"), Cor(QStringLiteral("Cor da fonte")), QStringLiteral("clWhite")},
         {QStringLiteral("tamanho_fonte"), Inteiro(QStringLiteral("Tamanho da fonte"), 8, 72),
          QStringLiteral("20")},
         {QStringLiteral("situacao"), Opcao(QStringLiteral("Situação"), Situacoes()), QStringLiteral("A")}}};
    return tabela;
}

// Terminals: the mode must be one of ModosAtendimento(), which is declared in the header and
// defined further down, and it defaults to "TD".
const TTabelaConfig& TabelaGuiche() {
    static const TTabelaConfig tabela{
        QStringLiteral("ATEND_TERMINAL"),
        QStringLiteral("ID_ATEND_TERM"),
        {{QStringLiteral("mac_address"), Texto(QStringLiteral("Identidade (MAC)"), 50, true), {}, true},
         {QStringLiteral("nome_exibicao"), Texto(QStringLiteral("Nome no painel"), 30, false)},
         {QStringLiteral("atendimento"), Opcao(QStringLiteral("Modo"), ModosAtendimento()),
          QStringLiteral("TD")},
         {QStringLiteral("situacao"), Opcao(QStringLiteral("Situação"), Situacoes()), QStringLiteral("A")}}};
    return tabela;
}

// Justifications: a required description of up to 100 characters and a situation that defaults to
// "A".
const TTabelaConfig& TabelaJustificativa() {
    static const TTabelaConfig tabela{
        QStringLiteral("ATEND_JUSTIFICATIVA"),
        QStringLiteral("ID_ATEND_JUST"),
        {{QStringLiteral("descricao"), Texto(QStringLiteral("Justificativa"), 100, true), {}, true},
         {QStringLiteral("situacao"), Opcao(QStringLiteral("Situação"), Situacoes()), QStringLiteral("A")}}};
    return tabela;
}

// The first row of ATEND_PARAMETRO; the recall limit lives in the configuration store.
const TTabelaConfig& TabelaRegras() {
    // limite_rechamadas is deliberately not listed, so GravaRegrasConfig must take it out of the
    // fields before ConverteCampos sees them.
    static const TTabelaConfig tabela{
        QStringLiteral("ATEND_PARAMETRO"),
        QStringLiteral("ID_ATEND_PARAM"),
        {{QStringLiteral("relacao_pref_normal"),
          Inteiro(QStringLiteral("Relação preferencial/normal"), 1, 99), QStringLiteral("3")},
         {QStringLiteral("login_atendente"), Opcao(QStringLiteral("Atendente entra com login"), SimNao()),
          QStringLiteral("N")},
         {QStringLiteral("justificar_senha"), Opcao(QStringLiteral("Justificativa obrigatória"), SimNao()),
          QStringLiteral("S")},
         // S: asked before the groups; F: after the type; N: twin buttons beside each type.
         {QStringLiteral("tela_pref_normal"),
          Opcao(QStringLiteral("Tela preferencial/normal"),
                {QStringLiteral("S"), QStringLiteral("F"), QStringLiteral("N")}),
          QStringLiteral("S")},
         {QStringLiteral("senha_sequencial"), Opcao(QStringLiteral("Senha sequencial"), SimNao()),
          QStringLiteral("N")},
         {QStringLiteral("tempo_painel"), Inteiro(QStringLiteral("Tempo no painel (segundos)"), 1, 60),
          QStringLiteral("3")}}};
    return tabela;
}

namespace {

// Field name under which the recall limit travels in TCampos, both when read by LeRegras and when
// written by GravaRegrasConfig.
const QString kLimiteRechamadas = QStringLiteral("limite_rechamadas");
// Highest recall limit accepted; the lowest is 0.
constexpr int kMaximoRechamadas = 99;

} // namespace

// Order of the list is the order in which Opcao receives the allowed modes for the "atendimento"
// field.
const QStringList& ModosAtendimento() {
    static const QStringList modos = {QStringLiteral("PN"), QStringLiteral("NP"), QStringLiteral("SP"),
                                      QStringLiteral("SN"), QStringLiteral("TD")};
    return modos;
}

// Keeps a reference to `anexo`, so the connection must outlive this object; `usuario` is moved in.
TConfiguracaoEscritorio::TConfiguracaoEscritorio(TAnexo& anexo, QString usuario)
    : m_anexo(anexo), m_usuario(std::move(usuario)) {}

// ---- Company and pictures -------------------------------------------------------------------------

TEmpresaConfig TConfiguracaoEscritorio::LeEmpresa() {
    // Read-only transaction. When row kIdEmpresa is missing, the result keeps existe false with
    // empty fields and pictures.
    TTransacao t(m_anexo, TAcessoTransacao::SomenteLeitura);
    TEmpresaConfig empresa;
    const std::optional<TCampos> campos = LeLinhaConfig(t, TabelaEmpresa(), kIdEmpresa);
    if (!campos)
        return empresa;
    empresa.existe = true;
    empresa.campos = *campos;
    // The pictures are read by a separate query because the table description lists only text
    // fields.
    const TDataSet logos = t.Consulta(
        QStringLiteral("SELECT LOGOTIPO, LOGOREL FROM EMPRESA WHERE ID_EMPRESA = ?"), {kIdEmpresa});
    empresa.logotipo = logos.Fields(0).Value().toByteArray();
    empresa.logorel = logos.Fields(1).Value().toByteArray();
    return empresa;
}

// Empty pictures mean "leave as stored", so this overload changes only the texts.
void TConfiguracaoEscritorio::AlteraEmpresa(const TCampos& campos) {
    AlteraEmpresa(campos, {}, {});
}

void TConfiguracaoEscritorio::AlteraEmpresa(const TCampos& campos, const QByteArray& logotipo,
                                            const QByteArray& logorel) {
    // Texts are converted first and pictures validated next, both before the transaction opens. A
    // bad field is reported before a bad picture, and nothing is written in either case.
    TValores valores = ConverteCampos(TabelaEmpresa(), campos);
    const QByteArray pngLogotipo =
        logotipo.isEmpty() ? QByteArray() : ImagemValidada(logotipo, QStringLiteral("logotipo"));
    const QByteArray pngLogorel =
        logorel.isEmpty() ? QByteArray() : ImagemValidada(logorel, QStringLiteral("logorel"));
    TTransacao t(m_anexo);
    // An existing row is updated with only the given values. Otherwise a new row is inserted at
    // kIdEmpresa with the table's defaults filled in for fields not given.
    if (const std::optional<TCampos> antigos = LeLinhaConfig(t, TabelaEmpresa(), kIdEmpresa))
        AtualizaLinhaConfig(t, TabelaEmpresa(), kIdEmpresa, *antigos, valores, m_usuario);
    else
        InsereLinhaConfig(t, TabelaEmpresa(), kIdEmpresa,
                          CompletaNovaLinha(TabelaEmpresa(), std::move(valores)), m_usuario);
    // The pictures go after the row is written because GravaLogoConfig refuses when no EMPRESA row
    // exists. Within the same transaction it sees the row just inserted.
    if (!pngLogotipo.isEmpty())
        GravaLogoConfig(t, pngLogotipo, false, m_usuario);
    if (!pngLogorel.isEmpty())
        GravaLogoConfig(t, pngLogorel, true, m_usuario);
    // The only commit; a throw from any step above leaves this method before it.
    t.Commit();
}

// Example of the size message: 1048577 bytes gives (1048577 + 1023) / 1024 = 1025 KB. The format
// is detected from the content, not from a name, and is lowercased before being compared.
QByteArray ImagemValidada(const QByteArray& arquivo, const QString& campo) {
    if (arquivo.size() > kTamanhoMaximoImagem)
        throw EValorRecusado(campo, QStringLiteral("A imagem tem %1 KB: o limite é 1 MB (1024 KB).")
                                        .arg((arquivo.size() + 1023) / 1024));
    QBuffer entrada;
    entrada.setData(arquivo);
    entrada.open(QIODevice::ReadOnly);
    const QByteArray formato = QImageReader::imageFormat(&entrada).toLower();
    if (formato != "png" && formato != "jpeg" && formato != "bmp")
        throw EValorRecusado(campo, QStringLiteral("O arquivo não é uma imagem PNG, JPEG ou BMP."));
    // Rewinds the buffer after format detection so the reader decodes from the first byte.
    entrada.seek(0);
    QImageReader leitor(&entrada, formato);
    QImage imagem = leitor.read();
    if (imagem.isNull())
        throw EValorRecusado(campo,
                             QStringLiteral("A imagem não pôde ser lida: %1.").arg(leitor.errorString()));
    // One pixel format, so that storing a stored picture again gives the same bytes.
    imagem = imagem.convertToFormat(imagem.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // The PNG is written into `png` through a QBuffer, whatever the input format was.
    QByteArray png;
    QBuffer saida(&png);
    saida.open(QIODevice::WriteOnly);
    imagem.save(&saida, "PNG");
    return png;
}

namespace {

// Text recorded in the history for a picture, such as "PNG 200x100, 5120 bytes"; an empty array
// gives an empty text, which means none.
QString DescricaoImagem(const QByteArray& png) {
    if (png.isEmpty())
        return QString();
    const QImage imagem = QImage::fromData(png, "PNG");
    return QStringLiteral("PNG %1x%2, %3 bytes").arg(imagem.width()).arg(imagem.height()).arg(png.size());
}

} // namespace

// `relatorio` picks LOGOREL, otherwise LOGOTIPO. The refusal names the lower-case column as its
// field, matching the field names the callers use.
void GravaLogoConfig(TTransacao& t, const QByteArray& png, bool relatorio, const QString& usuario) {
    const QString coluna = relatorio ? QStringLiteral("LOGOREL") : QStringLiteral("LOGOTIPO");
    const TDataSet atual =
        t.Consulta(QStringLiteral("SELECT %1 FROM EMPRESA WHERE ID_EMPRESA = ?").arg(coluna), {kIdEmpresa});
    if (atual.IsEmpty())
        throw EValorRecusado(
            coluna.toLower(),
            QStringLiteral("Cadastre a empresa (razão social e nome fantasia) antes das imagens."));
    const QByteArray antigo = atual.Fields(0).Value().toByteArray();
    // Identical bytes write nothing and add no history row. Because pictures are re-encoded to one
    // pixel format, storing a stored picture again lands here.
    if (antigo == png)
        return;
    // An empty array would be stored as NULL. The column name comes from the two literals above,
    // never from input.
    t.Executa(QStringLiteral("UPDATE EMPRESA SET %1 = ? WHERE ID_EMPRESA = ?").arg(coluna),
              {png.isEmpty() ? QVariant() : QVariant(png), kIdEmpresa});
    RegistraHistorico(t, usuario, QStringLiteral("EMPRESA"), QString::number(kIdEmpresa), coluna,
                      DescricaoImagem(antigo), DescricaoImagem(png));
}

// The picture is validated before the transaction opens, so a refused file writes nothing.
void TConfiguracaoEscritorio::DefineLogo(const QByteArray& arquivo, bool relatorio) {
    const QString campo = relatorio ? QStringLiteral("logorel") : QStringLiteral("logotipo");
    const QByteArray png = ImagemValidada(arquivo, campo);
    TTransacao t(m_anexo);
    GravaLogoConfig(t, png, relatorio, m_usuario);
    t.Commit();
}

// ---- Groups -------------------------------------------------------------------------------------

namespace {

// A missing or zero group is not looked up. Any other key must exist in ATEND_GRUPO_TIPO: key 7
// with no such row is refused as "não há grupo com a chave 7".
void ConfereGrupo(TTransacao& t, const TValores& valores) {
    const auto grupo = valores.constFind(QStringLiteral("id_grupo_tipo"));
    if (grupo == valores.cend() || grupo->toInt() == 0)
        return;
    if (t.Consulta(QStringLiteral("SELECT 1 FROM ATEND_GRUPO_TIPO WHERE ID_GRUPO_TIPO = ?"), {grupo->toInt()})
            .IsEmpty())
        throw EValorRecusado(QStringLiteral("id_grupo_tipo"),
                             QStringLiteral("Grupo: não há grupo com a chave %1.").arg(grupo->toInt()));
}

// Returns the stored fields so callers can update against them or record them. A missing row is
// refused under the field name "chave".
TCampos Existente(TTransacao& t, const TTabelaConfig& tabela, int chave) {
    const std::optional<TCampos> antigos = LeLinhaConfig(t, tabela, chave);
    if (!antigos)
        throw EValorRecusado(
            QStringLiteral("chave"),
            QStringLiteral("Não há registro com a chave %1 em %2.").arg(chave).arg(tabela.tabela));
    return *antigos;
}

// An empty `ordem` is passed on as is; ListaJustificativas relies on that default.
QList<TRegistroConfig> ListaDaTabela(TAnexo& anexo, const TTabelaConfig& tabela,
                                     const QString& ordem = QString()) {
    TTransacao t(anexo, TAcessoTransacao::SomenteLeitura);
    return LeLinhasConfig(t, tabela, ordem);
}

// A row of a table whose fields need no check beyond their own.
int CriaLinhaSimples(TAnexo& anexo, const TTabelaConfig& tabela, const QString& generator,
                     const TCampos& campos, const QString& usuario) {
    // Conversion and defaults run before the transaction, so a refused field does not take a key
    // from the generator. The key is drawn inside the same transaction as the insert and returned
    // to the caller.
    const TValores valores = CompletaNovaLinha(tabela, ConverteCampos(tabela, campos));
    TTransacao t(anexo);
    const int chave = ProximaChave(t, generator);
    InsereLinhaConfig(t, tabela, chave, valores, usuario);
    t.Commit();
    return chave;
}

void AlteraLinhaSimples(TAnexo& anexo, const TTabelaConfig& tabela, int chave, const TCampos& campos,
                        const QString& usuario) {
    // Only the fields given are converted, and the row must already exist, or Existente throws
    // before the update.
    const TValores valores = ConverteCampos(tabela, campos);
    TTransacao t(anexo);
    AtualizaLinhaConfig(t, tabela, chave, Existente(t, tabela, chave), valores, usuario);
    t.Commit();
}

} // namespace

QList<TRegistroConfig> TConfiguracaoEscritorio::ListaGrupos() {
    // Rows with equal ORDEM come out in key order.
    return ListaDaTabela(m_anexo, TabelaGrupo(), QStringLiteral("ORDEM, ID_GRUPO_TIPO"));
}

int TConfiguracaoEscritorio::CriaGrupo(const TCampos& campos) {
    // New group keys come from GEN_ID_GRUPO_TIPO.
    return CriaLinhaSimples(m_anexo, TabelaGrupo(), QStringLiteral("GEN_ID_GRUPO_TIPO"), campos, m_usuario);
}

void TConfiguracaoEscritorio::AlteraGrupo(int chave, const TCampos& campos) {
    AlteraLinhaSimples(m_anexo, TabelaGrupo(), chave, campos, m_usuario);
}

// ---- Service types ----------------------------------------------------------------------------------

namespace {

// An active type keeps letters no other active type has: a ticket reaches the terminals by them.
void ConfereSiglaUnica(TTransacao& t, const TCampos& linha, int chave) {
    // An inactive type is never checked, so several inactive types may share letters.
    if (linha.value(QStringLiteral("situacao")) != QLatin1String("A"))
        return;
    const QString sigla = linha.value(QStringLiteral("sigla"));
    // Excludes the type's own key, so re-saving type 5 with its own sigla passes. A create passes
    // 0 as the key. If type 3 is active with "AB", making type 5 active with "AB" is refused,
    // naming type 3.
    const TDataSet outro = t.Consulta(
        QStringLiteral(
            "SELECT FIRST 1 ID_ATEND_TIPO, TITULO FROM ATEND_TIPO WHERE SIGLA = ? AND SITUACAO = 'A' "
            "AND ID_ATEND_TIPO <> ?"),
        {sigla, chave});
    if (!outro.IsEmpty())
        throw EValorRecusado(
            QStringLiteral("sigla"),
            QStringLiteral("Sigla %1 já é do serviço ativo %2 (chave %3).")
                .arg(sigla, outro.Fields(1).AsString().trimmed(), outro.Fields(0).AsString()));
}

// Each converted value is turned back into text through TextoDoValor, so it can be merged with
// fields read as text.
TCampos ComoTexto(const TValores& valores) {
    TCampos campos;
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        campos.insert(it.key(), TextoDoValor(it.value()));
    return campos;
}

} // namespace

// The check works on the row as it will be after the change. For example, old {sigla AB, situacao
// I} plus new {situacao A} is checked as active "AB". QMap::insert of a map overwrites the keys
// present in `valores`.
void ConfereServicoConfig(TTransacao& t, int chave, const TCampos& antigos, const TValores& valores) {
    ConfereGrupo(t, valores);
    TCampos resultado = antigos;
    resultado.insert(ComoTexto(valores));
    ConfereSiglaUnica(t, resultado, chave);
}

QList<TRegistroConfig> TConfiguracaoEscritorio::ListaServicos() {
    return ListaDaTabela(m_anexo, TabelaServico(), QStringLiteral("ORDEM, ID_ATEND_TIPO"));
}

int TConfiguracaoEscritorio::CriaServico(const TCampos& campos) {
    // Defaults are filled in before the check, so a type created without "situacao" is checked as
    // active.
    const TValores valores = CompletaNovaLinha(TabelaServico(), ConverteCampos(TabelaServico(), campos));
    TTransacao t(m_anexo);
    // Key 0 and no old fields, because the row does not exist yet; the key is drawn only after the
    // checks pass.
    ConfereServicoConfig(t, 0, {}, valores);
    const int chave = ProximaChave(t, QStringLiteral("GEN_ID_ATEND_TIPO"));
    InsereLinhaConfig(t, TabelaServico(), chave, valores, m_usuario);
    t.Commit();
    return chave;
}

void TConfiguracaoEscritorio::AlteraServico(int chave, const TCampos& campos) {
    const TValores valores = ConverteCampos(TabelaServico(), campos);
    TTransacao t(m_anexo);
    // The row must exist before any check runs, and its old fields feed both the check and the
    // update.
    const TCampos antigos = Existente(t, TabelaServico(), chave);
    ConfereServicoConfig(t, chave, antigos, valores);
    AtualizaLinhaConfig(t, TabelaServico(), chave, antigos, valores, m_usuario);
    t.Commit();
}

std::optional<int> TConfiguracaoEscritorio::ChaveServicoAtivo(const QString& sigla) {
    // Runs outside any transaction. When several active types share the letters, the lowest key is
    // returned.
    const TDataSet d = m_anexo.Consulta(
        QStringLiteral("SELECT FIRST 1 ID_ATEND_TIPO FROM ATEND_TIPO WHERE SIGLA = ? AND SITUACAO = 'A' "
                       "ORDER BY ID_ATEND_TIPO"),
        {sigla});
    if (d.IsEmpty())
        return std::nullopt;
    return d.Fields(0).AsInteger();
}

void TConfiguracaoEscritorio::ExcluiServico(int chave) {
    TTransacao t(m_anexo);
    const TCampos antigos = Existente(t, TabelaServico(), chave);
    // Any ticket in ATEND_SENHA blocks deletion. The refusal is put on "situacao" so the message
    // points at deactivating the type instead.
    if (!t.Consulta(QStringLiteral("SELECT FIRST 1 1 FROM ATEND_SENHA WHERE ID_ATEND_TIPO = ?"), {chave})
             .IsEmpty())
        throw EValorRecusado(
            QStringLiteral("situacao"),
            QStringLiteral("O serviço %1 já tem senhas: desative-o (situação I) em vez de excluir.")
                .arg(antigos.value(QStringLiteral("sigla"))));
    t.Executa(QStringLiteral("DELETE FROM ATEND_TIPO WHERE ID_ATEND_TIPO = ?"), {chave});
    // One history row per non-empty old field, with the column in upper case and an empty new
    // value.
    for (auto it = antigos.cbegin(); it != antigos.cend(); ++it)
        if (!it.value().isEmpty())
            RegistraHistorico(t, m_usuario, TabelaServico().tabela, QString::number(chave),
                              it.key().toUpper(), it.value(), QString());
    t.Commit();
}

// ---- Rules and justifications -----------------------------------------------------------------------

namespace {

std::optional<int> ChaveRegras(TTransacao& t) {
    // MIN always returns one row and is NULL when the table is empty, so the rules then have no
    // key.
    const TDataSet d = t.Consulta(QStringLiteral("SELECT MIN(ID_ATEND_PARAM) FROM ATEND_PARAMETRO"));
    if (d.Fields(0).IsNull())
        return std::nullopt;
    return d.Fields(0).AsInteger();
}

QString LimiteRechamadas(TTransacao& t) {
    // The limit is read from a selectable procedure as text, as it goes into TCampos and the
    // history.
    return t.Consulta(QStringLiteral("SELECT LIMITE FROM SP_LIMITE_RECHAMADAS")).Fields(0).AsString();
}

} // namespace

TCampos TConfiguracaoEscritorio::LeRegras() {
    TTransacao t(m_anexo);
    TCampos regras;
    // The key comes from MIN in this same transaction, so the row exists and the dereference
    // holds. Without a row, the table's defaults are shown as text.
    if (const std::optional<int> chave = ChaveRegras(t))
        regras = *LeLinhaConfig(t, TabelaRegras(), *chave);
    else
        regras = ComoTexto(CompletaNovaLinha(TabelaRegras(), {}));
    regras.insert(kLimiteRechamadas, LimiteRechamadas(t));
    return regras;
}

void GravaRegrasConfig(TTransacao& t, const TCampos& campos, const QString& usuario) {
    // Works on a copy so the limit can be taken out, because it is not a column of
    // ATEND_PARAMETRO.
    TCampos daTabela = campos;
    const std::optional<QString> limite =
        daTabela.contains(kLimiteRechamadas) ? std::optional(daTabela.take(kLimiteRechamadas)) : std::nullopt;
    // The limit is converted before anything is written, so a value outside 0..99 throws with the
    // table untouched.
    const QVariant novoLimite = limite ? Inteiro(QStringLiteral("Limite de rechamadas"), 0,
                                                 kMaximoRechamadas)(kLimiteRechamadas, *limite)
                                       : QVariant();
    const TValores valores = ConverteCampos(TabelaRegras(), daTabela);
    // The first existing row is updated. When there is none, a row is created with key 1 and the
    // defaults filled in.
    if (const std::optional<int> chave = ChaveRegras(t))
        AtualizaLinhaConfig(t, TabelaRegras(), *chave, *LeLinhaConfig(t, TabelaRegras(), *chave), valores,
                            usuario);
    else
        InsereLinhaConfig(t, TabelaRegras(), 1, CompletaNovaLinha(TabelaRegras(), valores), usuario);
    if (!limite)
        return;
    // Compares texts: the stored limit against the converted new one. Equal texts write nothing
    // and add no history row.
    const QString antigo = LimiteRechamadas(t);
    if (antigo == novoLimite.toString())
        return;
    t.Executa(QStringLiteral("EXECUTE PROCEDURE SP_DEFINE_LIMITE_RECHAMADAS(?)"), {novoLimite.toInt()});
    // The limit is recorded under table CONFIGURACAO and key PAINEL, as it has no row of its own.
    RegistraHistorico(t, usuario, QStringLiteral("CONFIGURACAO"), QStringLiteral("PAINEL"),
                      QStringLiteral("LIMITE_RECHAMADAS"), antigo, novoLimite.toString());
}

void TConfiguracaoEscritorio::AlteraRegras(const TCampos& campos) {
    // Everything in GravaRegrasConfig is committed together, the table row and the limit alike.
    TTransacao t(m_anexo);
    GravaRegrasConfig(t, campos, m_usuario);
    t.Commit();
}

QList<TRegistroConfig> TConfiguracaoEscritorio::ListaJustificativas() {
    // No ordering is passed, so the row order is whatever LeLinhasConfig gives for an empty
    // `ordem`.
    return ListaDaTabela(m_anexo, TabelaJustificativa());
}

int TConfiguracaoEscritorio::CriaJustificativa(const TCampos& campos) {
    // New justification keys come from GEN_ID_ATEND_JUST.
    return CriaLinhaSimples(m_anexo, TabelaJustificativa(), QStringLiteral("GEN_ID_ATEND_JUST"), campos,
                            m_usuario);
}

void TConfiguracaoEscritorio::AlteraJustificativa(int chave, const TCampos& campos) {
    AlteraLinhaSimples(m_anexo, TabelaJustificativa(), chave, campos, m_usuario);
}

// ---- History ------------------------------------------------------------------------------------------

QList<THistoricoConfig> TConfiguracaoEscritorio::ListaHistorico(int quantos) {
    // `quantos` is raised to at least 1, so 0 or -5 ask for FIRST 1. It is an int, so formatting
    // it into the SQL inserts only digits and an optional sign. Entries with the same DATAHORA
    // come newest key first.
    TDataSet d = m_anexo.Consulta(
        QStringLiteral(
            "SELECT FIRST %1 DATAHORA, USUARIO, TABELA, CHAVE, CAMPO, VALOR_ANTIGO, VALOR_NOVO FROM "
            "ADM_HISTORICO ORDER BY DATAHORA DESC, ID_ADM_HISTORICO DESC")
            .arg(std::max(1, quantos)));
    QList<THistoricoConfig> historico;
    // The fields are read by position, in the order the SELECT lists the columns.
    for (d.First(); !d.Eof(); d.Next())
        historico << THistoricoConfig{d.Fields(0).Value().toDateTime(),
                                      d.Fields(1).AsString(),
                                      d.Fields(2).AsString(),
                                      d.Fields(3).AsString(),
                                      d.Fields(4).AsString(),
                                      d.Fields(5).AsString(),
                                      d.Fields(6).AsString()};
    return historico;
}
