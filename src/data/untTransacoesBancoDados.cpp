#include "untTransacoesBancoDados.h"

#include "data/ConexaoSQL.h"
#include "data/Provedores.h"
#include "data/firebird/ErroFirebird.h"
#include "environment/untInfoConexao.h"
#include "services/untLib_Funcoes.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>

namespace {

const QString kResultadoOk = QStringLiteral("OK");

// Ends a transaction the script could not commit. Only reached while another error is on its way to
// the caller, which matters more than a failed rollback: that one is only reported on the console.
void DesfazSeAberta(TSQLConnection* conexao) noexcept {
    try {
        if (conexao->InTransaction())
            conexao->Rollback();
    } catch (const std::exception& e) {
        qWarning("Rollback falhou: %s", e.what());
    }
}

QString ExecutaUmaVez(const QString& script, TSQLConnection* conexao,
                      const QList<TSQLDataSet*>& componentes) {
    QString resultado = QStringLiteral("Erro ao executar Script no banco de dados.");
    conexao->StartTransaction();
    // Whatever fails from here on (a statement, a component, the commit itself), the transaction
    // does not outlive this call.
    const auto desfaz = qScopeGuard([conexao] { DesfazSeAberta(conexao); });
    for (const QString& comando : SeparaComandosScript(script)) {
        resultado = QStringLiteral("Erro ao executar Script") + comando;
        conexao->ExecutaComando(comando);
        resultado = kResultadoOk;
    }
    for (TSQLDataSet* componente : componentes) {
        if (resultado != kResultadoOk)
            break;
        resultado = QStringLiteral("Erro ao processar SQLDataSet: ") + componente->CommandText;
        try {
            componente->SQLConnection = conexao;
            componente->ExecSQL();
            resultado = kResultadoOk;
        } catch (const Exception&) {
            // Nothing of a half-done batch is kept: the caller hears of the failed component.
        }
    }
    if (resultado == kResultadoOk)
        conexao->Commit();
    else if (conexao->InTransaction())
        conexao->Rollback();
    return resultado;
}

void PausaAntesDeRepetir(int tentativa) {
    const int teto = 5 << qMin(tentativa, 5); // 10, 20, ... 160 ms
    QThread::msleep(static_cast<unsigned long>(QRandomGenerator::global()->bounded(teto / 2, teto)));
}

} // namespace

QString TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(const QString& AScript,
                                                        TSQLConnection* p_SQLConnnection,
                                                        bool p_TimmerThread) {
    return TDB_ExecutaScriptNoBanco(AScript, p_SQLConnnection, {}, p_TimmerThread);
}

QString TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(const QString& AScript,
                                                        TSQLConnection* p_SQLConnnection,
                                                        const QList<TSQLDataSet*>& p_ObjListSQLDataSet,
                                                        bool /*p_TimmerThread*/) {
    TInfoConexao::GetInstance(QStringLiteral("SERVIDOR"), QString());
    for (int tentativa = 1;; ++tentativa) {
        try {
            return ExecutaUmaVez(AScript, p_SQLConnnection, p_ObjListSQLDataSet);
        } catch (const EFirebird& e) {
            if (e.Classe() != ClasseErroFirebird::Conflito || tentativa >= kTentativasConflito)
                throw;
            PausaAntesDeRepetir(tentativa);
        }
    }
}
