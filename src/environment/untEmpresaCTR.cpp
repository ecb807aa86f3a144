/*
 * Model of a row of the EMPRESA table. Its metadata ties each field to its column, title, size and
 * grid width, and the other overrides plug it into the TModel save and query cycle. Before a save,
 * PodeGravar trims and validates the text fields and rebuilds LISTA_NULOS and LISTA_NAO_NULOS,
 * which the metadata marks as the nullable and not-nullable properties. The key comes from
 * generator GEN_ID_EMPRESA, through NovoRegistro and DefineGeneratorFinal. Loading and the
 * already-registered check are delegated to shared helpers and to the client data module.
 */
#include "untEmpresaCTR.h"

#include "data/udmDMClient.h"
#include "environment/untLib_ValidaDocumento.h"
#include "services/untLib_Funcoes.h"

const TMetadados& TEmpresaCTR::Metadados() const {
    // Built on the first call and then shared by every instance.
    static const TMetadados metadados = TMetadados::De<TEmpresaCTR>(
        TTabela(QStringLiteral("EMPRESA")),
        {
            QIR_COLUNA(ID_EMPRESA, .Titulo = "Código", .Chave = true, .TipoCampo = ftInteger)
                .Com(TChavePrimaria(QStringLiteral("ID_EMPRESA")))
                .Com(TGenerator(QStringLiteral("GEN_ID_EMPRESA"))),
            QIR_COLUNA(RAZAOSOCIAL, .Titulo = "Razão Social", .Tamanho = 50, .TamanhoColunaGrid = 70,
                       .TipoCampo = ftString),
            QIR_COLUNA(FANTASIA, .Titulo = "Nome Fantasia", .Tamanho = 50, .TamanhoColunaGrid = 70,
                       .TipoCampo = ftString),
            QIR_COLUNA(ENDERECO, .Titulo = "Endereço", .Tamanho = 40, .TamanhoColunaGrid = 50,
                       .TipoCampo = ftString),
            QIR_COLUNA(NUMEROPREDIO, .Titulo = "Número", .Tamanho = 5, .TamanhoColunaGrid = 10,
                       .TipoCampo = ftString),
            QIR_COLUNA(COMPLEMENTO, .Titulo = "Complemento", .Tamanho = 5, .PodeSerNulo = true,
                       .TamanhoColunaGrid = 15, .TipoCampo = ftString),
            QIR_COLUNA(BAIRRO, .Titulo = "Bairro", .Tamanho = 30, .TamanhoColunaGrid = 45,
                       .TipoCampo = ftString),
            QIR_COLUNA(CEP, .Titulo = "CEP", .Tamanho = 8, .TamanhoColunaGrid = 15, .TipoCampo = ftString),
            QIR_COLUNA(CIDADE, .Titulo = "Cidade", .Tamanho = 50, .TamanhoColunaGrid = 50,
                       .TipoCampo = ftString),
            QIR_COLUNA(ESTADO, .Titulo = "Estado", .Tamanho = 2, .TamanhoColunaGrid = 10,
                       .TipoCampo = ftString),
            QIR_COLUNA(TELEFONE, .Titulo = "Telefone", .Tamanho = 10, .TamanhoColunaGrid = 15,
                       .TipoCampo = ftString),
            QIR_COLUNA(CNPJ, .Titulo = "CNPJ", .Tamanho = 14, .PodeSerNulo = true, .TamanhoColunaGrid = 20,
                       .TipoCampo = ftString),
            QIR_COLUNA(CPF, .Titulo = "CPF", .Tamanho = 11, .PodeSerNulo = true, .TamanhoColunaGrid = 20,
                       .TipoCampo = ftString),
            QIR_COLUNA(LOGOTIPO, .Titulo = "LOGOTIPO", .PodeSerNulo = true, .MostraNoGride = false,
                       .PermiteConsulta = false, .TipoCampo = ftTypedBinary),
            QIR_COLUNA(LOGOREL, .Titulo = "LOGOREL", .PodeSerNulo = true, .MostraNoGride = false,
                       .PermiteConsulta = false, .TipoCampo = ftTypedBinary),
            QIR_PROPRIEDADE(LISTA_NULOS).Com(TNullable()),
            QIR_PROPRIEDADE(LISTA_NAO_NULOS).Com(TNotNullable()),
        });
    return metadados;
}

bool TEmpresaCTR::PodeGravar(const QString& p_Operacao) {
    // Operation "E" skips trimming and validation and always allows the save.
    if (p_Operacao == QLatin1String("E"))
        return true;
    // The fields are trimmed in place, so the trimmed values are what gets saved; TELEFONE is not
    // in this list.
    for (QString* texto : {&RAZAOSOCIAL, &FANTASIA, &ENDERECO, &NUMEROPREDIO, &COMPLEMENTO, &BAIRRO, &CEP,
                           &CIDADE, &ESTADO, &CPF, &CNPJ})
        *texto = Trim(*texto);
    // Either document may be empty, but a non-empty one must pass its validator.
    bool valido = CPF.isEmpty() || ValidaCPF(CPF, false);
    if (valido && !CNPJ.isEmpty())
        valido = ValidaCNPJ(CNPJ, false);
    if (!valido)
        return false;

    // Both lists are rebuilt on each call, so entries from an earlier attempt do not carry over.
    LISTA_NULOS.clear();
    LISTA_NAO_NULOS.clear();
    const std::pair<const char*, const QString*> opcionais[] = {
        {"COMPLEMENTO", &COMPLEMENTO}, {"CNPJ", &CNPJ}, {"CPF", &CPF}};
    // Empty optional columns are listed as nullable.
    for (const auto& [coluna, valor] : opcionais)
        if (valor->isEmpty())
            LISTA_NULOS << QString::fromLatin1(coluna);
    // A zero key joins the not-null list, as does each required text column found empty below.
    if (ID_EMPRESA == 0)
        LISTA_NAO_NULOS << QStringLiteral("ID_EMPRESA");
    const std::pair<const char*, const QString*> obrigatorios[] = {
        {"RAZAOSOCIAL", &RAZAOSOCIAL}, {"FANTASIA", &FANTASIA},
        {"ENDERECO", &ENDERECO},       {"NUMEROPREDIO", &NUMEROPREDIO},
        {"BAIRRO", &BAIRRO},           {"CEP", &CEP},
        {"CIDADE", &CIDADE},           {"ESTADO", &ESTADO},
        {"TELEFONE", &TELEFONE}};
    for (const auto& [coluna, valor] : obrigatorios)
        if (valor->isEmpty())
            LISTA_NAO_NULOS << QString::fromLatin1(coluna);
    // Empty required fields never refuse the save here; they only end up in LISTA_NAO_NULOS.
    return true;
}

void TEmpresaCTR::DefineGeneratorFinal() {
    DefineChaveFinal(ID_EMPRESA);
}

bool TEmpresaCTR::ValidaRegrasNivelSeguranca(const QString& /*p_Operacao*/) {
    // This table has no security-level rule, so every operation passes.
    return true;
}

// Kept as a copy of its own: the object handed in belongs to the caller.
void TEmpresaCTR::SetOldValue() {
    ValorAnteriorDe<TEmpresaCTR>() = *this;
}

TSelectConsulta TEmpresaCTR::CarregaSelectConsulta() const {
    return {.Select = QStringLiteral("SELECT RAZAOSOCIAL, FANTASIA, ID_EMPRESA, ENDERECO, NUMEROPREDIO, "
                                     "COMPLEMENTO, BAIRRO, CEP, CIDADE, ESTADO, TELEFONE, CNPJ, CPF"),
            .From = QStringLiteral("FROM EMPRESA"),
            .WhereFiltro = QStringLiteral("WHERE ID_EMPRESA IS NULL"),
            .Order = QStringLiteral("ORDER BY RAZAOSOCIAL")};
}

std::unique_ptr<TEmpresaCTR> TEmpresaCTR::CarregaObjeto(const QString& p_Codigo, const QString& p_Status,
                                                        const QString& p_ListaDeCampos) {
    return CarregaPorCodigo<TEmpresaCTR>(p_Codigo, p_Status, p_ListaDeCampos);
}

std::unique_ptr<TEmpresaCTR> TEmpresaCTR::NovoRegistro() {
    auto empresa = std::make_unique<TEmpresaCTR>();
    // The key is set when the object is created, from the generator's value; DefineGeneratorFinal
    // later hands ID_EMPRESA to DefineChaveFinal.
    empresa->ID_EMPRESA = RetornaGenerator(*empresa, 0) + 1;
    return empresa;
}

bool TEmpresaCTR::EmpresaJaCadastrada() {
    return DMClient->EmpresaJaCadastrada();
}
