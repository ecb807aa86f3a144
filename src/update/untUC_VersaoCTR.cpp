/*
 * Maps the UC_VERSAO table, one row per module version with its archive blob, for the data layer:
 * column metadata with key and generator, a pre-save pass that trims VERSAO and lists the empty
 * required fields, and the query and loaders used to read rows.
 */
#include "untUC_VersaoCTR.h"

#include "services/untLib_Funcoes.h"

// Built once, on the first call, and shared by every instance.
const TMetadados& TUC_VersaoCTR::Metadados() const {
    static const TMetadados metadados = TMetadados::De<TUC_VersaoCTR>(
        TTabela(QStringLiteral("UC_VERSAO")),
        {
            QIR_COLUNA(ID_VERSAO, .Titulo = "ID_VERSAO", .Chave = true, .TipoCampo = ftInteger)
                .Com(TChavePrimaria(QStringLiteral("ID_VERSAO")))
                .Com(TGenerator(QStringLiteral("GEN_UC_VERSAO"))),
            QIR_COLUNA(UC_IDMODULO, .Titulo = "UC_IDMODULO", .TipoCampo = ftInteger),
            QIR_COLUNA(VERSAO, .Titulo = "VERSAO", .Chave = true, .Tamanho = 20, .TamanhoColunaGrid = 20,
                       .TipoCampo = ftString),
            QIR_COLUNA(ARQUIVO, .Titulo = "ARQUIVO", .TipoCampo = ftTypedBinary),
            QIR_PROPRIEDADE(LISTA_NULOS).Com(TNullable()),
            QIR_PROPRIEDADE(LISTA_NAO_NULOS).Com(TNotNullable()),
        });
    return metadados;
}

// For operation "E" the fields are not touched. Otherwise both lists are rebuilt on every call and
// the result is always true, so the lists carry the outcome: zero IDs, a VERSAO that is empty
// after trimming, or an empty ARQUIVO.
bool TUC_VersaoCTR::PodeGravar(const QString& p_Operacao) {
    if (p_Operacao == QLatin1String("E"))
        return true;
    VERSAO = Trim(VERSAO);
    LISTA_NULOS.clear();
    LISTA_NAO_NULOS.clear();
    if (ID_VERSAO == 0)
        LISTA_NAO_NULOS << QStringLiteral("ID_VERSAO");
    if (UC_IDMODULO == 0)
        LISTA_NAO_NULOS << QStringLiteral("UC_IDMODULO");
    if (VERSAO.isEmpty())
        LISTA_NAO_NULOS << QStringLiteral("VERSAO");
    if (ARQUIVO.isEmpty())
        LISTA_NAO_NULOS << QStringLiteral("ARQUIVO");
    return true;
}

void TUC_VersaoCTR::DefineGeneratorFinal() {
    throw EAbstractError();
}

bool TUC_VersaoCTR::ValidaRegrasNivelSeguranca(const QString& /*p_Operacao*/) {
    return true;
}

void TUC_VersaoCTR::SetOldValue() {
    ValorAnteriorDe<TUC_VersaoCTR>() = *this;
}

TSelectConsulta TUC_VersaoCTR::CarregaSelectConsulta() const {
    // ARQUIVO is left out of the select, so listings do not read the blob.
    return {.Select = QStringLiteral("SELECT ID_VERSAO, UC_IDMODULO, VERSAO"),
            .From = QStringLiteral("FROM UC_VERSAO"),
            .WhereFiltro = QStringLiteral("WHERE ID_VERSAO IS NULL"),
            .Order = QStringLiteral("ORDER BY ID_VERSAO")};
}

std::unique_ptr<TUC_VersaoCTR> TUC_VersaoCTR::CarregaObjeto(const QString& p_Codigo, const QString& p_Status,
                                                            const QString& p_ListaDeCampos) {
    return CarregaPorCodigo<TUC_VersaoCTR>(p_Codigo, p_Status, p_ListaDeCampos);
}

std::unique_ptr<TUC_VersaoCTR> TUC_VersaoCTR::NovoRegistro() {
    return std::make_unique<TUC_VersaoCTR>();
}
