#pragma once

#include "data/untAtributos.h"
#include "services/untLib_Funcoes.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class TDataSet;
class TSQLConnection;
class TSQLDataSet;

// The pieces of an entity's list query, for list screens.
struct TSelectConsulta {
    QString Select{};
    QString From{};
    QString WhereFixo{};
    QString WhereFiltro{};
    QString Order{};
    QString FiltroAtivo{};
    QString FiltroInativo{};
};

// The base of every entity. Its objects are the records; its operations, static and taking the
// entity object, save, delete and load them and call the entity's hooks on the way. Saving is
// two-phased: the operations append statements to the pending script and GravaScriptNoBanco runs
// it in one transaction.
class TModel : public TObjetoPublicado {
public:
    ~TModel() override = default;

    // Hooks, in slot order; each acts on this object.
    // Called first by every write with "I", "A" or "E": prepares the object (lists of empty
    // columns) and may refuse.
    virtual bool PodeGravar(const QString& p_Operacao) = 0;
    // Called by an insert just before its statement: gives the object its final key.
    virtual void DefineGeneratorFinal() = 0;
    virtual bool ValidaRegrasNivelSeguranca(const QString& p_Operacao) = 0;
    // Remembers this object (a copy made by CopyObject) as the class's previous state.
    virtual void SetOldValue() = 0;
    // The pieces of the class's list query.
    virtual TSelectConsulta CarregaSelectConsulta() const = 0;

    static void InicializaScript();
    static bool Inserir(TModel& p_Objeto, bool p_UsaJSON);
    static bool Atualizar(TModel& p_Objeto, bool p_UsaJSON);
    // p_SQLConnection is not used.
    static bool Excluir(TModel& p_Objeto, bool p_UsaJSON, TSQLConnection* p_SQLConnection,
                        const QString& p_FiltroDelete);
    static void AdicionaScript(const QString& p_Script);
    static bool GravaScriptNoBanco();
    static bool GravaScriptNoBanco(const QList<TSQLDataSet*>& p_ObjListSQLDataSet);
    static bool InsertDireto(TModel& p_Objeto, bool p_InicializaScript, bool p_Grava);
    static bool UpdateDireto(TModel& p_Objeto, bool p_InicializaScript, bool p_Grava);
    // The object filled from its row, or null when the query could not run.
    static TModel* Consultar(TModel& pObjeto, const QString& p_CodigoChave, const QString& p_Status,
                             const QString& p_ListaDeCampos, const QString& p_CondicaoWhere);
    // Increment 0 reads the generator's current value, 1 takes the next one; 0 without generator.
    static int RetornaGenerator(const TModel& pObjeto, int pIncremento);
    static QString RetornaNome(const QString& pTabela, const QString& pCampoCodigo, const QString& pCodigo,
                               const QString& pCampoRetorno);
    // Gives a dataset without fields the columns of the select list that are the entity's columns.
    static void CriaDataSetClasseDoObjeto(const TModel& p_Objeto, const QString& p_SQLSelect,
                                          TDataSet& p_ClientDataSet);
    static QString RetornaScript();
    // A new object of Source's class with Source's column values (pictures and calculated columns
    // left out), handed to the class's SetOldValue; the caller owns it.
    static void CopyObject(const TModel& Source, std::unique_ptr<TModel>& Dest);
    static bool ObjetosIguais(const TModel& p_ObjetoOriginal, const TModel& p_ObjetoCopia);
    static QString RetornaNomeTabelaObjeto(const TModel& p_Objeto);
    static QString RetornaChaveTabelaObjeto(const TModel& p_Objeto);
    static TSQLConnection* RetornaSQLConnection();
    static bool EhCampoNumerico(const TModel& p_Objeto, const QString& p_NomeCampo);
    static bool EhCampoData(const TModel& p_Objeto, const QString& p_NomeCampo);
    static bool EhCampoFonetico(const TModel& p_Objeto, const QString& p_NomeCampo);

protected:
    // What every entity's CarregaObjeto does: a new object, filled from its row when the code is a
    // number (an empty object otherwise).
    template <class TEntidade>
    static std::unique_ptr<TEntidade> CarregaPorCodigo(const QString& p_Codigo, const QString& p_Status,
                                                       const QString& p_ListaDeCampos) {
        auto objeto = std::make_unique<TEntidade>();
        if (SomenteNumeros(p_Codigo))
            Consultar(*objeto, p_Codigo, p_Status, p_ListaDeCampos, QString());
        return objeto;
    }

    // DefineGeneratorFinal's usual body: a key of 0 or less becomes the generator's next value. Without
    // a generator value the provisional key stays (and the database refuses it).
    void DefineChaveFinal(int& p_Chave) const;

    // Where SetOldValue keeps the previous state of entity class TEntidade: one per class.
    template <class TEntidade> static std::optional<TEntidade>& ValorAnteriorDe() {
        static std::optional<TEntidade> anterior;
        return anterior;
    }

    TModel() = default;
    TModel(const TModel&) = default;
    TModel& operator=(const TModel&) = default;
};
