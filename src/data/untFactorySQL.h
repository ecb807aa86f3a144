#pragma once

#include "platform/Excecoes.h"

#include <QList>
#include <QString>

class TObjetoPublicado;
class TSQLDataSet;

// Classifies a database error by the words of its message and shows the user one of three
// standard messages.
class EDBException final : public Exception {
public:
    using Exception::Exception;

    static bool isPK(const Exception& Ae);
    static bool isFK(const Exception& Ae);
    static bool isUK(const Exception& Ae);
    static bool isCK(const Exception& Ae);
    // A network failure: the words, or a refused or lost connection whatever its wording.
    static bool isNW(const Exception& Ae);
    static void TrataErroBanco(const Exception& Ae);
};

// The process-wide pending script: generated statements, each ending in "; " and the script
// separator, run together in one transaction by GravaScriptNoBanco.
extern QString gv_Script;

// Turns an entity object into SQL text (values written as quoted literals) and back.
class TFactorySQL final {
public:
    static void InicializaScript();
    // Appends p_Script followed by the separator.
    static void AdicionaScript(const QString& p_Script);
    static QString RetornaScript();

    // Each generator appends its statement and hands back the whole pending script.
    static bool GeraScriptInsert(const TObjetoPublicado& pObjeto, QString& p_ScriptInsert);
    static bool GeraScriptAtualizar(const TObjetoPublicado& pObjeto, QString& p_ScriptUpdate);
    // p_FiltroDelete, when given, is the condition unchanged; otherwise the key columns.
    static bool GeraScriptExcluir(const TObjetoPublicado& pObjeto, QString& p_ScriptDelete,
                                  const QString& p_FiltroDelete);

    // Runs the pending script in one transaction and empties it whatever happens.
    static bool GravaScriptNoBanco();
    static bool GravaScriptNoBanco(const QList<TSQLDataSet*>& p_ObjListSQLDataSet);

    static bool ValidaCamposObrigatorios(const TObjetoPublicado& p_Objeto);

    // Fills the object from its row. Null when the query could not run; the object itself
    // (possibly partly filled) otherwise.
    static TObjetoPublicado* ConsultarObjeto(TObjetoPublicado& p_Objeto, const QString& p_CodigoChave,
                                             const QString& p_Status, const QString& p_ListaDeCampos,
                                             const QString& p_CondicaoWhere);
    // One column of one row, as text; empty when no row matches.
    static QString RetornaNome(const QString& pTabela, const QString& pCampoCodigo, const QString& pCodigo,
                               const QString& pCampoRetorno);

    static QString RetornaNomeTabelaObjeto(const TObjetoPublicado& pObjeto);
    // The key column names joined by ",".
    static QString RetornaChaveTabelaObjeto(const TObjetoPublicado& pObjeto);
    static bool EhCampoTipoNumerico(const TObjetoPublicado& pObjeto, const QString& p_NomeCampo);
    static bool EhCampoTipoData(const TObjetoPublicado& pObjeto, const QString& p_NomeCampo);
    static bool TemCampoFoneticoAssociado(const TObjetoPublicado& pObjeto, const QString& p_NomeCampo);

    // The temporary picture file of loads, in the program folder.
    static QString ArquivoImagemTemporaria();
};
