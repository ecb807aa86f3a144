#pragma once

#include "data/untModel.h"

#include <memory>
#include <optional>

class TDMClient;

// A registered version of a module: one row of UC_VERSAO with the archive that installs it.
// Rows are addressed by both ID_VERSAO and VERSAO.
class TUC_VersaoCTR final : public TModel {
public:
    int ID_VERSAO = 0;
    int UC_IDMODULO = 0;
    QString VERSAO;
    // The installation archive's bytes (one character per byte).
    QString ARQUIVO;
    QStringList LISTA_NULOS;
    QStringList LISTA_NAO_NULOS;

    const TMetadados& Metadados() const override;

    bool PodeGravar(const QString& p_Operacao) override;
    // Not provided by this entity (it is never inserted through the base): raises EAbstractError.
    void DefineGeneratorFinal() override;
    bool ValidaRegrasNivelSeguranca(const QString& p_Operacao) override;
    void SetOldValue() override;
    TSelectConsulta CarregaSelectConsulta() const override;

    // Loaded from the row p_Codigo when it is all digits; empty otherwise.
    static std::unique_ptr<TUC_VersaoCTR> CarregaObjeto(const QString& p_Codigo, const QString& p_Status,
                                                        const QString& p_ListaDeCampos);
    static std::unique_ptr<TUC_VersaoCTR> NovoRegistro();

    // The previous state handed to SetOldValue (a copy of it), if any.
    static const std::optional<TUC_VersaoCTR>& ValorAnterior() { return ValorAnteriorDe<TUC_VersaoCTR>(); }

    // The version check at start: the newest version registered for the program file
    // p_NomeExecutavel against the running one. When it is newer, announces it and runs the update
    // (AtualizaVersao) and returns true: that run of the program ends, with a failure status
    // (EncerraSemAtualizacao) when no new version was put in place. Returns false, and start-up
    // carries on, when it is not newer, when the registered text cannot be compared, when it is
    // the version refused at the last attempt in this folder (it did not install or did not come
    // up), or when a service's update ended without a new version; all but the first are logged.
    static bool VerificaVersaoModulo(TDMClient& p_Cliente, const QString& p_NomeExecutavel,
                                     const QString& p_CaminhoExecutavel, const QString& p_VersaoAtual);

    // Announces the update and hands over to the update window, created by its registered name;
    // returns when that window has closed.
    void AtualizaVersao(const QString& p_NomeExecutavel, const QString& p_VersaoAtual,
                        const QString& p_NovaVersao);
};
