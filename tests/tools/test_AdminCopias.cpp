// Backups through the server's services manager: taken while another process issues tickets,
// restored into a new database, checked by a scratch restore; refused where they would harm.
#include "support/BancoTeste.h"
#include "support/Programa.h"
#include "support/ServidorTeste.h"
#include "tools/AdminBanco.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

class CopiasNoServidor : public TesteNoServidor {
protected:
    void SetUp() override {
        TesteNoServidor::SetUp();
        if (!IsSkipped() && qEnvironmentVariableIsEmpty("QIR_SYSDBA_PASSWORD"))
            GTEST_SKIP() << "QIR_SYSDBA_PASSWORD is not set: backups run as the server's SYSDBA";
    }
    void TearDown() override {
        for (const QString& f : m_criados)
            QFile::remove(f);
    }

    // A new path in the server's folder (the engine writes there), removed after the test.
    QString NovoArquivo(const QString& extensao) {
        const QString f = QFileInfo(banco.Arquivo()).absolutePath() + QStringLiteral("/copia-") +
                          QUuid::createUuid().toString(QUuid::Id128) + extensao;
        m_criados << f;
        return f;
    }
    QString Servidor() const { return banco.Local().section(u':', 0, 0); }
    qint64 Senhas(const QString& filtro = QString()) const {
        return Valor(QStringLiteral("SELECT COUNT(*) FROM ATEND_SENHA ") + filtro).toLongLong();
    }

    QStringList m_criados;
};

TEST_F(CopiasNoServidor, BackupWhileTicketsAreIssuedRestoresOneSnapshot) {
    const qint64 inicial = Senhas();
    QProcess emissor;
    emissor.start(QStringLiteral(QIR_ADMIN_EXE),
                  {QStringLiteral("issue-ticket"), banco.Local(), QStringLiteral("CA"),
                   QStringLiteral("normal"), QStringLiteral("400")});
    ASSERT_TRUE(emissor.waitForStarted());
    // The backup starts once tickets are flowing.
    for (int i = 0; i < 300 && Senhas() < inicial + 5; ++i)
        QThread::msleep(50);
    const qint64 antes = Senhas();
    ASSERT_GT(antes, inicial) << emissor.readAllStandardError().toStdString();

    const QString arquivo = NovoArquivo(QStringLiteral(".fbk"));
    const SaidaPrograma copia = ExecutaAdmin({QStringLiteral("backup"), banco.Local(), arquivo});
    const qint64 depois = Senhas();
    const bool aindaEmitindo = emissor.state() == QProcess::Running;
    emissor.waitForFinished(120000);
    ASSERT_EQ(copia.codigo, 0) << copia.erros.toStdString();
    EXPECT_TRUE(copia.saida.contains(QStringLiteral("Cópia de segurança gravada: ") + arquivo));
    EXPECT_TRUE(aindaEmitindo) << "the issuer ended before the backup did: nothing was issued meanwhile";
    // Only the finished file: no temporary one is left beside it.
    EXPECT_EQ(QDir(QFileInfo(arquivo).absolutePath())
                  .entryList({QFileInfo(arquivo).fileName() + QStringLiteral("*")}, QDir::Files),
              QStringList{QFileInfo(arquivo).fileName()});

    const QString novo = NovoArquivo(QStringLiteral(".fdb"));
    const SaidaPrograma restauro =
        ExecutaAdmin({QStringLiteral("restore"), arquivo, Servidor() + u':' + novo});
    ASSERT_EQ(restauro.codigo, 0) << restauro.erros.toStdString();

    TAnexo restaurado(TAdminBanco::ParametrosDoLocal(Servidor() + u':' + novo));
    const qint64 copiadas =
        restaurado.Consulta(QStringLiteral("SELECT COUNT(*) FROM ATEND_SENHA")).Fields(0).AsLargeInt();
    const qint64 ultima = restaurado.Consulta(QStringLiteral("SELECT MAX(ID_ATEND_SENHA) FROM ATEND_SENHA"))
                              .Fields(0)
                              .AsLargeInt();
    EXPECT_GE(copiadas, antes);
    EXPECT_LE(copiadas, depois);
    // One snapshot: exactly the source's tickets up to the last one it holds, none missing.
    EXPECT_EQ(copiadas, Senhas(QStringLiteral("WHERE ID_ATEND_SENHA <= %1").arg(ultima)));

    // The check restores it again apart and finds the same rows.
    const SaidaPrograma conferida = ExecutaAdmin({QStringLiteral("verify-backup"), arquivo});
    EXPECT_EQ(conferida.codigo, 0) << conferida.erros.toStdString();
    EXPECT_TRUE(conferida.saida.contains(QStringLiteral("ATEND_SENHA: %1\n").arg(copiadas)))
        << conferida.saida.toStdString();
    EXPECT_TRUE(conferida.saida.contains(QStringLiteral("Cópia conferida")));

    // Against the source, which has issued more since, it does not match, and says where.
    const SaidaPrograma comOrigem = ExecutaAdmin({QStringLiteral("verify-backup"), arquivo, banco.Local()});
    EXPECT_EQ(comOrigem.codigo, 1);
    EXPECT_TRUE(comOrigem.erros.contains(
        QStringLiteral("ATEND_SENHA: %1 na cópia, %2 em").arg(copiadas).arg(Senhas())))
        << comOrigem.erros.toStdString();
}

TEST_F(CopiasNoServidor, RefusesToRestoreOverADatabaseAndABrokenFile) {
    const QString arquivo = NovoArquivo(QStringLiteral(".fbk"));
    // A name relative to where qir-admin runs, not to the server's folder.
    const SaidaPrograma copia =
        ExecutaPrograma(QStringLiteral(QIR_ADMIN_EXE),
                        {QStringLiteral("backup"), banco.Local(), QFileInfo(arquivo).fileName()},
                        QFileInfo(arquivo).absolutePath());
    ASSERT_EQ(copia.codigo, 0) << copia.erros.toStdString();
    ASSERT_TRUE(QFile::exists(arquivo));
    const SaidaPrograma conferida = ExecutaAdmin({QStringLiteral("verify-backup"), arquivo, banco.Local()});
    EXPECT_EQ(conferida.codigo, 0) << conferida.erros.toStdString();

    const qint64 senhas = Senhas();
    const SaidaPrograma sobre = ExecutaAdmin({QStringLiteral("restore"), arquivo, banco.Local()});
    EXPECT_EQ(sobre.codigo, 1);
    EXPECT_TRUE(sobre.erros.contains(QStringLiteral("já existe"))) << sobre.erros.toStdString();
    // The office's database is untouched: it still opens, with its tickets.
    TAnexo denovo(TAdminBanco::ParametrosDoLocal(banco.Local()));
    EXPECT_EQ(denovo.Consulta(QStringLiteral("SELECT COUNT(*) FROM ATEND_SENHA")).Fields(0).AsLargeInt(),
              senhas);

    // Half a backup, as a disk that filled up would leave it.
    const QString truncado = NovoArquivo(QStringLiteral(".fbk"));
    QFile inteiro(arquivo);
    ASSERT_TRUE(inteiro.open(QIODevice::ReadOnly));
    QFile metade(truncado);
    ASSERT_TRUE(metade.open(QIODevice::WriteOnly));
    metade.write(inteiro.read(inteiro.size() / 2));
    metade.close();
    const SaidaPrograma quebrada = ExecutaAdmin({QStringLiteral("verify-backup"), truncado});
    EXPECT_EQ(quebrada.codigo, 1);
    EXPECT_TRUE(
        quebrada.erros.contains(QStringLiteral("Restauração de ") + truncado + QStringLiteral(" falhou")))
        << quebrada.erros.toStdString();
    EXPECT_FALSE(quebrada.saida.contains(QStringLiteral("Cópia conferida")));
}

// A backup file of `pasta`, last written `dias` days ago.
QString CopiaDeDiasAtras(const QString& pasta, const QString& nome, int dias) {
    const QString f = pasta + u'/' + nome;
    QFile arquivo(f);
    arquivo.open(QIODevice::WriteOnly);
    arquivo.write("antiga");
    arquivo.flush(); // else closing writes it now
    arquivo.setFileTime(QDateTime::currentDateTime().addDays(-dias), QFileDevice::FileModificationTime);
    return f;
}

// The embedded engine backs a database file up and restores it through its own services; into a
// folder, the backup is named by its time and the backups past the retention go.
TEST(CopiasEmbutidas, FolderBackupOfAFileKeepsTheRecentAndRestores) {
    BancoTeste banco;
    banco.InsereSenha(9001, QStringLiteral("CA"), 41, 0);
    const QString senhas = banco.Valor(QStringLiteral("SELECT COUNT(*) FROM ATEND_SENHA"));
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString velha = CopiaDeDiasAtras(pasta.path(), QStringLiteral("QIR-20250101-023000.fbk"), 20);
    const QString recente = CopiaDeDiasAtras(pasta.path(), QStringLiteral("QIR-20250115-023000.fbk"), 13);
    const QString alheia = CopiaDeDiasAtras(pasta.path(), QStringLiteral("outra.fbk"), 20);

    // A retention that is no number of days stops it before anything is written.
    qputenv("QIR_BACKUP_KEEP_DAYS", "nunca");
    const SaidaPrograma recusada =
        ExecutaAdmin({QStringLiteral("backup"), banco.CaminhoBanco(), pasta.path()});
    qunsetenv("QIR_BACKUP_KEEP_DAYS");
    EXPECT_EQ(recusada.codigo, 1);
    EXPECT_TRUE(recusada.erros.contains(QStringLiteral("BACKUP_KEEP_DAYS inválido")))
        << recusada.erros.toStdString();
    EXPECT_TRUE(QFile::exists(velha));

    const SaidaPrograma copia = ExecutaAdmin({QStringLiteral("backup"), banco.CaminhoBanco(), pasta.path()});
    ASSERT_EQ(copia.codigo, 0) << copia.erros.toStdString();
    EXPECT_FALSE(QFile::exists(velha));
    EXPECT_TRUE(QFile::exists(recente));
    EXPECT_TRUE(QFile::exists(alheia));
    const QStringList novas = QDir(pasta.path())
                                  .entryList({QStringLiteral("QIR-*.fbk")}, QDir::Files)
                                  .filter(QRegularExpression(QStringLiteral("^QIR-\\d{8}-\\d{6}\\.fbk$")));
    ASSERT_EQ(novas.size(), 2) << novas.join(u' ').toStdString();
    const QString arquivo = pasta.filePath(novas.last());
    EXPECT_FALSE(QFileInfo(arquivo).permissions() & QFile::ReadOther);

    const QString novo = pasta.filePath(QStringLiteral("RESTAURADO.FDB"));
    const SaidaPrograma restauro = ExecutaAdmin({QStringLiteral("restore"), arquivo, novo});
    ASSERT_EQ(restauro.codigo, 0) << restauro.erros.toStdString();
    TAnexo restaurado(TAdminBanco::ParametrosDoLocal(novo));
    EXPECT_EQ(restaurado.Consulta(QStringLiteral("SELECT COUNT(*) FROM ATEND_SENHA")).Fields(0).AsString(),
              senhas);
    EXPECT_EQ(
        restaurado
            .Consulta(QStringLiteral("SELECT NUMERO_SENHA FROM ATEND_SENHA WHERE ID_ATEND_SENHA = 9001"))
            .Fields(0)
            .AsInteger(),
        41);
}

} // namespace
