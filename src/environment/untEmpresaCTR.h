#pragma once

#include "data/untModel.h"

#include <QImage>
#include <memory>
#include <optional>

// The installation's company: row 1 of EMPRESA.
class TEmpresaCTR final : public TModel {
public:
    int ID_EMPRESA = 0;
    QString RAZAOSOCIAL;
    QString FANTASIA;
    QString ENDERECO;
    QString NUMEROPREDIO;
    QString COMPLEMENTO;
    QString BAIRRO;
    QString CEP;
    QString CIDADE;
    QString ESTADO;
    QString TELEFONE;
    QString CNPJ;
    QString CPF;
    QImage LOGOTIPO;
    QImage LOGOREL;
    QStringList LISTA_NULOS;
    QStringList LISTA_NAO_NULOS;

    const TMetadados& Metadados() const override;

    // Refuses an invalid CPF (tested first) or CNPJ, without a message.
    bool PodeGravar(const QString& p_Operacao) override;
    void DefineGeneratorFinal() override;
    bool ValidaRegrasNivelSeguranca(const QString& p_Operacao) override;
    void SetOldValue() override;
    TSelectConsulta CarregaSelectConsulta() const override;

    // Loaded from the row p_Codigo when it is all digits; empty otherwise.
    static std::unique_ptr<TEmpresaCTR> CarregaObjeto(const QString& p_Codigo, const QString& p_Status,
                                                      const QString& p_ListaDeCampos);
    // A new company whose key is the generator's current value + 1.
    static std::unique_ptr<TEmpresaCTR> NovoRegistro();
    static bool EmpresaJaCadastrada();

    // The previous state handed to SetOldValue (a copy of it), if any.
    static const std::optional<TEmpresaCTR>& ValorAnterior() { return ValorAnteriorDe<TEmpresaCTR>(); }
};
