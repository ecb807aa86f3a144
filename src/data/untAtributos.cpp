/*
 * Implements the persistence metadata that entities declare for themselves. TCampo holds a
 * column's attributes, and TPropriedade pairs a name and value kind with a stored reader and
 * writer plus optional attributes attached by chained Com calls. TMetadados keeps the properties
 * in declaration order and looks them up either by property name, ignoring case, or by column
 * name, matched exactly. GetPropValue and SetPropValue resolve a name through the object's own
 * metadata and then call that property's reader or writer.
 */
#include "untAtributos.h"

// m_campoPesquisa falls back to m_nome, so m_nome must stay declared before it; an empty search
// column becomes the column's own name.
TCampo::TCampo(QString pNome, QString pTitulo, bool pChave, int pTamanho, bool pPodeSerNulo,
               bool pMostraNoGride, bool pPermiteConsulta, QString pMascara, bool pCampoCalculado,
               int pTamanhoColunaGrid, bool pCampoTimeStamp, QString pCampoPesquisa, bool pCampoStatus,
               QString pAlinhamentoGrid, TFieldTypeCodigo pTipoCampo, bool pCampoFonetico,
               TFontStylesByte pGridFontStyle, TColor pGridFontColor, bool pGridCheckBox)
    : m_nome(std::move(pNome)), m_titulo(std::move(pTitulo)), m_chave(pChave), m_tamanho(pTamanho),
      m_podeSerNulo(pPodeSerNulo), m_mostraNoGride(pMostraNoGride),
      // A column hidden from the grid cannot be offered as a search column.
      m_permiteConsulta(pMostraNoGride && pPermiteConsulta), m_mascara(std::move(pMascara)),
      m_campoCalculado(pCampoCalculado), m_tamanhoColunaGrid(pTamanhoColunaGrid),
      m_campoTimeStamp(pCampoTimeStamp),
      m_campoPesquisa(pCampoPesquisa.isEmpty() ? m_nome : std::move(pCampoPesquisa)),
      m_campoStatus(pCampoStatus), m_alinhamentoGrid(std::move(pAlinhamentoGrid)), m_tipoCampo(pTipoCampo),
      m_campoFonetico(pCampoFonetico), m_gridFontStyle(pGridFontStyle), m_gridFontColor(pGridFontColor),
      m_gridCheckBox(pGridCheckBox) {}

// Delegating keeps the TArgsCampo path under the same rules, so a column with MostraNoGride false
// is never searchable, whatever PermiteConsulta says.
TCampo::TCampo(QString pNome, const TArgsCampo& a)
    : TCampo(std::move(pNome), a.Titulo, a.Chave, a.Tamanho, a.PodeSerNulo, a.MostraNoGride,
             a.PermiteConsulta, a.Mascara, a.CampoCalculado, a.TamanhoColunaGrid, a.CampoTimeStamp,
             a.CampoPesquisa, a.CampoStatus, a.AlinhamentoGrid, a.TipoCampo, a.CampoFonetico, a.GridFontStyle,
             a.GridFontColor, a.GridCheckBox) {}

// The check is on the column itself: if no property carries a TCampo named p_Campo, nothing
// happens. Otherwise, for example, "SIGLA" sets property "SIGLA_IS_NULL" to true.
void TCampo::SetCampoRetornouNulo(TObjetoPublicado& p_Objeto, const QString& p_Campo) const {
    if (p_Objeto.Metadados().PropriedadeDoCampo(p_Campo) == nullptr)
        return;
    SetPropValue(p_Objeto, p_Campo + QStringLiteral("_IS_NULL"), true);
}

// --- TPropriedade ------------------------------------------------------------------------------

TPropriedade::TPropriedade(QString nome, TTipoValor tipo, Leitor leitor, Escritor escritor)
    : m_nome(std::move(nome)), m_tipo(tipo), m_leitor(std::move(leitor)), m_escritor(std::move(escritor)) {}

// Rvalue-qualified and returning the moved object, so the calls chain on the temporary built by
// QIR_PROPRIEDADE; a second Com of the same kind replaces the first.
TPropriedade TPropriedade::Com(TCampo campo) && {
    m_campo = std::move(campo);
    return std::move(*this);
}

TPropriedade TPropriedade::Com(TChavePrimaria chave) && {
    m_chavePrimaria = std::move(chave);
    return std::move(*this);
}

TPropriedade TPropriedade::Com(TGenerator generator) && {
    m_generator = std::move(generator);
    return std::move(*this);
}

// These flags are only ever set, never cleared.
TPropriedade TPropriedade::Com(TNullable) && {
    m_nullable = true;
    return std::move(*this);
}

TPropriedade TPropriedade::Com(TNotNullable) && {
    m_notNullable = true;
    return std::move(*this);
}

QVariant TPropriedade::Valor(const TObjetoPublicado& objeto) const {
    return m_leitor(objeto);
}

void TPropriedade::DefineValor(TObjetoPublicado& objeto, const QVariant& valor) const {
    m_escritor(objeto, valor);
}

// Reports the type of the value that was passed in, not the property's own kind.
void AtributosInterno::ValorInvalido(const QString& propriedade, const QVariant& valor) {
    throw EInvalidCast(QStringLiteral("Invalid value of type %1 for property %2")
                           .arg(QString::fromLatin1(valor.typeName()), propriedade));
}

// --- TMetadados --------------------------------------------------------------------------------

TMetadados::TMetadados(std::optional<TTabela> tabela, Fabrica fabrica, std::vector<TPropriedade> propriedades)
    : m_tabela(std::move(tabela)), m_fabrica(std::move(fabrica)), m_propriedades(std::move(propriedades)) {}

// This is a linear scan in declaration order, so the first declared property wins when two names
// differ only in letter case.
const TPropriedade* TMetadados::Propriedade(const QString& nome) const {
    for (const TPropriedade& p : m_propriedades)
        if (p.Nome().compare(nome, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const TPropriedade& TMetadados::PropriedadeExistente(const QString& nome) const {
    const TPropriedade* p = Propriedade(nome);
    if (p == nullptr)
        throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(nome));
    return *p;
}

// Unlike Propriedade, this compares case-sensitively and skips properties that carry no TCampo.
const TPropriedade* TMetadados::PropriedadeDoCampo(const QString& p_NomeCampo) const {
    for (const TPropriedade& p : m_propriedades)
        if (p.Campo() != nullptr && p.Campo()->Nome() == p_NomeCampo)
            return &p;
    return nullptr;
}

// Unknown names throw EPropertyError here and are never read as null.
QVariant GetPropValue(const TObjetoPublicado& objeto, const QString& nome) {
    return objeto.Metadados().PropriedadeExistente(nome).Valor(objeto);
}

void SetPropValue(TObjetoPublicado& objeto, const QString& nome, const QVariant& valor) {
    objeto.Metadados().PropriedadeExistente(nome).DefineValor(objeto, valor);
}
