/*
 * Builds a program folder inside a temporary scratch folder for end-to-end update tests. The
 * folder holds the built kiosk, its report template, a client settings file pointing at the test
 * server's database, and a credential of the kiosk's own database user. Tests register versions
 * with RegistraVersao, start the kiosk with Inicia and Ambiente, and read results through
 * Conteudo, Log and Saida. TearDown kills every update helper that Ajudantes still finds for this
 * folder.
 */
#include "InstalacaoTeste.h"

#include "platform/Processo.h"
#include "services/untLib_Funcoes.h"
#include "tools/AdminBanco.h"
#include "support/Suporte.h"
#include "support/TextoArquivo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

// A missing or unreadable file gives an empty array, so comparisons with it fail instead of
// raising an error.
QByteArray Conteudo(const QString& caminho) {
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

void AtualizacaoPontaAPonta::SetUp() {
    servidor = std::make_unique<BancoServidorTeste>();
    if (!servidor->Disponivel())
        GTEST_SKIP() << "QIR_FB_SERVER is not set: the kiosk and qir-admin share the server database";
    tela = std::make_unique<TelaVirtual>();
    ASSERT_FALSE(tela->Display().isEmpty()) << "Xvfb did not start";

    // The trailing slash lets file names be joined by concatenation, and Ajudantes compares the
    // helper's folder argument with this exact text.
    pasta = Base(nomePasta) + '/';
    QDir().mkpath(pasta);
    QDir().mkpath(Base("tmp"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QIR_SENHAS_EXE), pasta + "senhas"));
    ASSERT_TRUE(QFile::copy(PastaFontes() + "/templates/SENHA.FR3", pasta + "SENHA.FR3"));
    // These are the bytes of the kiosk before any update, which the tests compare with senhas.OLD
    // or with a restored senhas.
    quiosque = Conteudo(pasta + "senhas");
    const QString local = servidor->Local();
    // The server address is split at its first colon: "srv:/dados/banco.fdb" gives SERVIDOR=srv
    // and BANCO=/dados/banco.fdb.
    const qsizetype doisPontos = local.indexOf(':');
    QFile ini(pasta + "KORVA_CLIENTE.INI");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[GERAL]\nLOG_ATIVO=S\n\n[CLIENTE]\nSERVIDOR=%1\nBANCO=%2\n")
                  .arg(local.left(doisPontos), local.mid(doisPontos + 1))
                  .toUtf8());
    // The kiosk attaches as an office's kiosk does: its own credential in the folder's settings.
    maquina = std::make_unique<MaquinaTeste>(local, QStringLiteral("quiosque"));
    QFile credencial(pasta + "qir.ini");
    ASSERT_TRUE(credencial.open(QIODevice::WriteOnly));
    credencial.write("[QIR]\n" + LinhasDaMaquina(maquina->credencial).toUtf8());
}

void AtualizacaoPontaAPonta::TearDown() {
    // SIGKILL ensures that a helper left behind by a failed test cannot go on acting on the
    // scratch folder.
    for (const qint64 pid : Ajudantes())
        ::kill(static_cast<pid_t>(pid), SIGKILL);
}

QList<qint64> AtualizacaoPontaAPonta::Ajudantes() const {
    QList<qint64> pids;
    // If SetUp stopped before setting pasta, as on a skip, no process matches.
    if (pasta.isEmpty())
        return pids;
    // Each process's cmdline is its arguments separated by NULs, so index 1 is the first argument
    // and index 3 the folder. value() gives an empty array for shorter lists, so those processes
    // never match.
    for (const QString& nome : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QList<QByteArray> argumentos = Conteudo("/proc/" + nome + "/cmdline").split('\0');
        if (argumentos.value(1) == "--conclui-atualizacao" &&
            QFile::decodeName(argumentos.value(3)) == pasta && ProcessoAtivo(nome.toLongLong()))
            pids.append(nome.toLongLong());
    }
    return pids;
}

void AtualizacaoPontaAPonta::RegistraVersao(const QString& versao, const std::vector<EntradaZip>& entradas,
                                            bool conferido) {
    // An archive that qir-admin would refuse is written to the database directly through
    // TAdminBanco.
    if (!conferido) {
        TAdminBanco(servidor->Local()).RegistraVersao("senhas", versao, CriaZip(entradas));
        return;
    }
    const QString zip = Base("senhas-" + versao + ".zip");
    QFile arquivoZip(zip);
    ASSERT_TRUE(arquivoZip.open(QIODevice::WriteOnly));
    arquivoZip.write(CriaZip(entradas));
    arquivoZip.close();
    QProcess admin;
    admin.start(QStringLiteral(QIR_ADMIN_EXE),
                {"register-version", servidor->Local(), "senhas", versao, zip});
    // The test fails if qir-admin takes longer than 60 s or exits non-zero, reporting its standard
    // error.
    ASSERT_TRUE(admin.waitForFinished(60000));
    ASSERT_EQ(admin.exitCode(), 0) << admin.readAllStandardError().toStdString();
}

QProcessEnvironment AtualizacaoPontaAPonta::Ambiente() const {
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // Removing an inherited platform choice lets the kiosk use the virtual display set in DISPLAY
    // below.
    ambiente.remove("QT_QPA_PLATFORM");
    // Run by hand, not as a service, whatever started the tests.
    ambiente.remove("INVOCATION_ID");
    ambiente.remove("SYSTEMD_EXEC_PID");
    ambiente.insert("DISPLAY", tela->Display());
    ambiente.insert("TMPDIR", m_base.filePath("tmp"));
    ambiente.insert("QIR_UPDATE_NOTICE_SECONDS", QString::number(kAvisoS));
    ambiente.insert("QIR_UPDATE_START_SECONDS", QString::number(kInicioS));
    ambiente.insert("QIR_UPDATE_DONE_SECONDS", QString::number(kConcluidaS));
    ambiente.insert("QIR_UPDATE_FAILURE_SECONDS", QString::number(kFalhaS));
    ambiente.insert("QIR_UPDATE_LOCK_SECONDS", QString::number(kTravaS));
    return ambiente;
}

void AtualizacaoPontaAPonta::Inicia(QProcess& processo, const QProcessEnvironment& ambiente) const {
    processo.setProcessEnvironment(ambiente);
    processo.setWorkingDirectory(pasta);
    // Both streams append to one file, so the output of several starts in a test piles up in order
    // for Saida.
    processo.setStandardOutputFile(m_base.filePath("quiosque.txt"), QIODevice::Append);
    processo.setStandardErrorFile(m_base.filePath("quiosque.txt"), QIODevice::Append);
    processo.start(pasta + "senhas", {});
}

QString AtualizacaoPontaAPonta::Log() const {
    // The log keeps only the file name of today's log and reads it from the LOG subfolder of the
    // program folder.
    return TextoDoArquivo(Conteudo(pasta + "LOG/" + QFileInfo(ArquivoLogDoDia()).fileName()));
}

QString AtualizacaoPontaAPonta::Saida() const {
    return QString::fromUtf8(Conteudo(m_base.filePath("quiosque.txt")));
}
