#pragma once

#include "data/untModel.h"

#include <memory>

// The office's queue settings: row 1 of ATEND_PARAMETRO, shared by every module of the queue.
class TAtend_parametroCTR final : public TModel {
public:
    int ID_ATEND_PARAM = 0;
    int TEMPO_PAINEL = 0;
    int RELACAO_PREF_NORMAL = 0;
    QString JUSTIFICAR_SENHA;
    int TAB_PAINEL = 0;
    int TAB_SENHA = 0;
    QString SENHA_SEQUENCIAL;
    // "S" normal/preferential asked first, "F" asked last, "N" twin buttons beside each type.
    QString TELA_PREF_NORMAL;
    QStringList LISTA_NULOS;
    QStringList LISTA_NAO_NULOS;

    const TMetadados& Metadados() const override;

    bool PodeGravar(const QString& p_Operacao) override;
    void DefineGeneratorFinal() override;
    bool ValidaRegrasNivelSeguranca(const QString& p_Operacao) override;
    void SetOldValue() override;
    TSelectConsulta CarregaSelectConsulta() const override;

    static std::unique_ptr<TAtend_parametroCTR> NovoRegistro();
    // Loaded from the row p_Codigo when it is all digits; a fresh object (zeros, empty texts)
    // otherwise or when there is no such row.
    static std::unique_ptr<TAtend_parametroCTR>
    CarregaObjeto(const QString& p_Codigo, const QString& p_Status, const QString& p_ListaDeCampos);
};
