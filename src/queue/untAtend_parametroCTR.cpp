/*
 * Maps the queue settings row of ATEND_PARAMETRO onto the model layer: column metadata, the select
 * used to read it, save checks and the defaults of a new row. Metadados builds one description
 * that every instance shares; CarregaObjeto reads through CarregaPorCodigo, and NovoRegistro gives
 * the values of a row not yet saved. Before a save PodeGravar rebuilds the two field lists and
 * DefineGeneratorFinal fixes the key.
 */
#include "untAtend_parametroCTR.h"

#include "services/untLib_Funcoes.h"

const TMetadados& TAtend_parametroCTR::Metadados() const {
    // Built on the first call and shared by every instance: ID_ATEND_PARAM is the key with its
    // generator, the text flags hold one character, and the two lists are marked as the nullable
    // and not-nullable sets.
    static const TMetadados metadados = TMetadados::De<TAtend_parametroCTR>(
        TTabela(QStringLiteral("ATEND_PARAMETRO")),
        {
            QIR_COLUNA(ID_ATEND_PARAM, .Titulo = "Código", .Chave = true, .TipoCampo = ftInteger)
                .Com(TChavePrimaria(QStringLiteral("ID_ATEND_PARAM")))
                .Com(TGenerator(QStringLiteral("GEN_ID_ATEND_PARAM"))),
            QIR_COLUNA(TEMPO_PAINEL, .Titulo = "Tempo no Painel", .TipoCampo = ftInteger),
            QIR_COLUNA(RELACAO_PREF_NORMAL, .Titulo = "Relação Preferência/Normal", .TipoCampo = ftInteger),
            QIR_COLUNA(JUSTIFICAR_SENHA, .Titulo = "Justificar Senha", .Tamanho = 1, .TipoCampo = ftString),
            QIR_COLUNA(TAB_PAINEL, .Titulo = "TAB_PAINEL", .TipoCampo = ftInteger),
            QIR_COLUNA(TAB_SENHA, .Titulo = "TAB_SENHA", .TipoCampo = ftInteger),
            QIR_COLUNA(SENHA_SEQUENCIAL, .Titulo = "SENHA_SEQUENCIAL", .Tamanho = 1, .TipoCampo = ftString),
            QIR_COLUNA(TELA_PREF_NORMAL, .Titulo = "TELA_PREF_NORMAL", .Tamanho = 1, .TipoCampo = ftString),
            QIR_PROPRIEDADE(LISTA_NULOS).Com(TNullable()),
            QIR_PROPRIEDADE(LISTA_NAO_NULOS).Com(TNotNullable()),
        });
    return metadados;
}

bool TAtend_parametroCTR::PodeGravar(const QString& p_Operacao) {
    // A delete ("E") needs no lists and is always allowed.
    if (p_Operacao == QLatin1String("E"))
        return true;
    // Both lists are rebuilt on each call, so nothing from an earlier save remains; LISTA_NULOS is
    // left empty here.
    LISTA_NULOS.clear();
    LISTA_NAO_NULOS.clear();
    for (const TPropriedade& p : Metadados().Propriedades()) {
        // Properties with no column behind them are skipped.
        if (p.Campo() == nullptr)
            continue;
        const QVariant valor = p.Valor(*this);
        // Integers count as empty at 0 and texts when empty; each such column's name is added to
        // LISTA_NAO_NULOS.
        const bool vazio = p.Tipo() == TTipoValor::Inteiro ? valor.toInt() == 0 : valor.toString().isEmpty();
        if (vazio)
            LISTA_NAO_NULOS << p.Campo()->Nome();
    }
    return true;
}

// The table holds one row: its key is 1, no generator involved.
void TAtend_parametroCTR::DefineGeneratorFinal() {
    // Any key of 0 or below becomes 1; a positive key is kept as it is.
    if (ID_ATEND_PARAM <= 0)
        ID_ATEND_PARAM = 1;
}

bool TAtend_parametroCTR::ValidaRegrasNivelSeguranca(const QString& /*p_Operacao*/) {
    return true;
}

void TAtend_parametroCTR::SetOldValue() {}

TSelectConsulta TAtend_parametroCTR::CarregaSelectConsulta() const {
    return {.Select = QStringLiteral("SELECT TEMPO_PAINEL, RELACAO_PREF_NORMAL, ID_ATEND_PARAM, "
                                     "JUSTIFICAR_SENHA, TAB_PAINEL, TAB_SENHA, SENHA_SEQUENCIAL, "
                                     "TELA_PREF_NORMAL"),
            .From = QStringLiteral("FROM ATEND_PARAMETRO"),
            .WhereFiltro = QStringLiteral("WHERE ID_ATEND_PARAM IS NULL"),
            .Order = QStringLiteral("ORDER BY ID_ATEND_PARAM")};
}

std::unique_ptr<TAtend_parametroCTR> TAtend_parametroCTR::NovoRegistro() {
    // The key stays 0 here, so a save of this object reaches DefineGeneratorFinal and gets key 1.
    auto parametro = std::make_unique<TAtend_parametroCTR>();
    parametro->TEMPO_PAINEL = 3;
    parametro->RELACAO_PREF_NORMAL = 3;
    parametro->JUSTIFICAR_SENHA = QStringLiteral("S");
    parametro->TAB_PAINEL = 1;
    parametro->TAB_SENHA = 1;
    parametro->SENHA_SEQUENCIAL = QStringLiteral("N");
    parametro->TELA_PREF_NORMAL = QStringLiteral("S");
    return parametro;
}

std::unique_ptr<TAtend_parametroCTR> TAtend_parametroCTR::CarregaObjeto(const QString& p_Codigo,
                                                                        const QString& p_Status,
                                                                        const QString& p_ListaDeCampos) {
    return CarregaPorCodigo<TAtend_parametroCTR>(p_Codigo, p_Status, p_ListaDeCampos);
}
