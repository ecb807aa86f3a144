#pragma once

#include <QList>
#include <QString>

class TSQLConnection;
class TSQLDataSet;

// Runs a script (statements separated by the script separator; one inside a quoted text is part of
// that text) in one transaction: all of it takes effect or none, and no transaction is left open. A script
// that fails only on a concurrent-update conflict is run again, a bounded number of times with a random
// pause, before its error is raised.
class TTransacoesBancoDados final {
public:
    static QString TDB_ExecutaScriptNoBanco(const QString& AScript, TSQLConnection* p_SQLConnnection,
                                            bool p_TimmerThread);
    // The same, then each query component of the list in the same transaction. A component that
    // fails ends the batch: everything is rolled back and its error text is the result.
    static QString TDB_ExecutaScriptNoBanco(const QString& AScript, TSQLConnection* p_SQLConnnection,
                                            const QList<TSQLDataSet*>& p_ObjListSQLDataSet,
                                            bool p_TimmerThread);

    static constexpr int kTentativasConflito = 8;
};
