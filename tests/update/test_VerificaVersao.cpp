#include "data/udmDMClient.h"
#include "platform/Processo.h"
#include "platform/gui/Aplicacao.h"
#include "platform/gui/RegistroFormularios.h"
#include "services/untLib_Funcoes.h"
#include "support/QuiosqueTeste.h"
#include "support/Suporte.h"
#include "tools/AdminBanco.h"
#include "update/SubstituicaoExecutavel.h"
#include "update/VersaoRecusada.h"
#include "update/ZipTeste.h"
#include "update/untUC_VersaoCTR.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

const QString kAvisoAtualizacao = QString::fromUtf8("Existe uma atualização disponível para este módulo.");

// The kiosk's start with a registered version: the update window is a stand-in that records its
// opening and closes at once.
class VersaoNoInicio : public ::testing::Test {
protected:
    VersaoNoInicio() {
        RegistroFormularios::Registra("TFrmAtualizaModulo", [this](QWidget*) {
            ++janelasAtualizacao;
            auto* janela = new QDialog;
            QTimer::singleShot(0, janela, &QDialog::reject);
            return janela;
        });
    }
    ~VersaoNoInicio() override { RegistroFormularios::Remove("TFrmAtualizaModulo"); }

    void RegistraVersao(const QString& versao) const {
        q.banco.Executa("UPDATE UC_VERSAO SET VERSAO = '" + versao + "'");
    }
    bool AvisouAtualizacao() const {
        for (const auto& m : q.mensagens.mensagens)
            if (m.texto == kAvisoAtualizacao)
                return true;
        return false;
    }
    QString Log() const { return q.banco.pasta.LeArquivo("LOG/" + QFileInfo(ArquivoLogDoDia()).fileName()); }
    // The kiosk offers its customer pages: buttons were built and the run goes on, after the update
    // window was opened `janelas` times.
    void EsperaAtendimento(int janelas = 0) {
        TFrmPrincipal& j = q.Inicia();
        EXPECT_EQ(AvisouAtualizacao(), janelas > 0);
        EXPECT_EQ(janelasAtualizacao, janelas);
        EXPECT_FALSE(j.FinalizarSistema());
        EXPECT_FALSE(TAplicacaoQt::Terminado());
        EXPECT_FALSE(q.Botoes(j.Desenho().PnlGrupo_Tipo).isEmpty());
    }

    QuiosqueTeste q;
    int janelasAtualizacao = 0;
};

TEST_F(VersaoNoInicio, VersaoIgualNaoAvisa) {
    RegistraVersao("1.0.0.1");
    EsperaAtendimento();
}

// A registered text the comparison cannot read must not leave the kiosk without buttons.
TEST_F(VersaoNoInicio, VersaoIlegivelEIgnoradaComRegistroNoLog) {
    RegistraVersao("1.0.0.1x");
    EsperaAtendimento();
    EXPECT_TRUE(Log().contains(QString::fromUtf8(
        "Verificação de atualização ignorada: a versão registrada \"1.0.0.1x\" de senhas não pode ser "
        "comparada com a versão atual 1.0.0.1")))
        << Log().toStdString();
}

// A refusal holds for the version's archive: the same archive is not installed again at every start;
// a mended archive under the same number, or a refusal recorded without its archive (by an older
// version of the program), is tried once more.
TEST_F(VersaoNoInicio, VersaoRecusadaSoComOMesmoArquivo) {
    const QByteArray recusado = CriaZip({{"senhas", "#!/bin/sh\nexit 3\n"}});
    const QByteArray consertado = CriaZip({{"senhas", "#!/bin/sh\nexit 0\n"}});
    const auto identidade = [](const QByteArray& zip) {
        return "sha256:" + QCryptographicHash::hash(zip, QCryptographicHash::Sha256).toHex();
    };
    const struct {
        const char* caso;
        QByteArray registrado;
        QByteArray recusa; // TEMP/VERSAO_RECUSADA.TXT
        int janelas;
        const char* log;
    } casos[] = {
        {"o mesmo arquivo", recusado, "9.0.0.0\n" + identidade(recusado) + "\n", 0,
         "Verificação de atualização ignorada: a versão 9.0.0.0 de senhas foi recusada na última tentativa "
         "com este arquivo"},
        {"outro arquivo", consertado, "9.0.0.0\n" + identidade(recusado) + "\n", 1,
         "a versão 9.0.0.0 de senhas foi recusada antes, com outro arquivo; será tentada de novo."},
        {"registro antigo, só a versão", recusado, "9.0.0.0", 1,
         "a versão 9.0.0.0 de senhas foi recusada antes, sem registro do arquivo; será tentada de novo."},
        {"arquivo acima do limite, o mesmo", recusado,
         "9.0.0.0\ntamanho:" + QByteArray::number(recusado.size()), 0,
         "foi recusada na última tentativa com este arquivo"},
    };
    RegistraVersao("1.0.0.1");
    EsperaAtendimento(); // the kiosk up, with its database
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        std::optional<VariavelAmbienteTeste> limite;
        if (c.recusa.contains("tamanho:"))
            limite.emplace("QIR_UPDATE_MAX_ARCHIVE_MB", "0.0001");
        TAdminBanco(q.banco.CaminhoBanco()).RegistraVersao("senhas", "9.0.0.0", c.registrado);
        q.banco.pasta.EscreveArquivo("TEMP/VERSAO_RECUSADA.TXT", c.recusa);
        janelasAtualizacao = 0;
        EXPECT_EQ(TUC_VersaoCTR::VerificaVersaoModulo(*DMClient, "senhas", CaminhoExecutavel(), "1.0.0.1"),
                  c.janelas > 0);
        EXPECT_EQ(janelasAtualizacao, c.janelas);
        EXPECT_TRUE(Log().contains(QString::fromUtf8(c.log))) << Log().toStdString();
    }
}

TEST_F(VersaoNoInicio, OutraVersaoQueARecusadaEInstalada) {
    RegistraVersao("9.0.0.1");
    q.banco.pasta.EscreveArquivo("TEMP/VERSAO_RECUSADA.TXT", "9.0.0.0");
    q.janela = std::make_unique<TFrmPrincipal>();
    q.janela->show();
    EXPECT_TRUE(AvisouAtualizacao());
    EXPECT_EQ(janelasAtualizacao, 1);
    EXPECT_TRUE(q.janela->FinalizarSistema());
    EXPECT_TRUE(TAplicacaoQt::Terminado());
    EXPECT_TRUE(q.Botoes(q.janela->Desenho().PnlGrupo_Tipo).isEmpty());
}

// Ended with 0, a service's kiosk is not started again: when the window closed without a new version
// in place, the kiosk serves on with its own.
TEST_F(VersaoNoInicio, ComoServicoSemNovaVersaoContinuaAtendendo) {
    const VariavelAmbienteTeste invocacao("INVOCATION_ID", "0123456789abcdef0123456789abcdef");
    const VariavelAmbienteTeste principal("SYSTEMD_EXEC_PID",
                                          QByteArray::number(QCoreApplication::applicationPid()));
    RegistraVersao("9.0.0.1");
    EsperaAtendimento(1);
    EXPECT_EQ(CodigoSaidaNormal(), 0);
    EXPECT_TRUE(Log().contains(QString::fromUtf8(
        "Atualização: a versão 9.0.0.1 não foi instalada; o serviço continua com a versão 1.0.0.1.")))
        << Log().toStdString();
}

// As a service, an archive without the program and nobody at the kiosk: the real update window
// shows its failure for its bound and closes; the kiosk serves from its first page, and the version
// is refused for the next start.
TEST(VersaoNoInicioComoServico, ArquivoSemOProgramaVoltaAAtender) {
    const VariavelAmbienteTeste invocacao("INVOCATION_ID", "0123456789abcdef0123456789abcdef");
    const VariavelAmbienteTeste principal("SYSTEMD_EXEC_PID",
                                          QByteArray::number(QCoreApplication::applicationPid()));
    const VariavelAmbienteTeste aviso("QIR_UPDATE_NOTICE_SECONDS", "0.2");
    const VariavelAmbienteTeste inicio("QIR_UPDATE_START_SECONDS", "0.2");
    const VariavelAmbienteTeste falha("QIR_UPDATE_FAILURE_SECONDS", "0.5");
    QuiosqueTeste q;
    TAdminBanco(q.banco.CaminhoBanco()).RegistraVersao("senhas", "9.0.0.0", CriaZip({{"LEIAME.txt", "leia"}}));
    TFrmPrincipal& j = q.Inicia();
    EXPECT_FALSE(j.FinalizarSistema());
    EXPECT_FALSE(TAplicacaoQt::Terminado());
    EXPECT_FALSE(q.Botoes(j.Desenho().PnlGrupo_Tipo).isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr); // no update screen left behind
    EXPECT_EQ(CodigoSaidaNormal(), 0);
    EXPECT_EQ(VersaoRecusada(PastaExecutavel()), "9.0.0.0");
    const QString log = q.Log();
    for (const char* trecho : {"falha: o arquivo de atualização não contém o programa senhas; a versão atual continua.",
                               "Atualização: a versão 9.0.0.0 não foi instalada; o serviço continua com a versão"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(trecho))) << trecho << "\n" << log.toStdString();
}

// Only the process systemd started is the service: a program run by hand from a shell that inherited
// the service's variables is not.
TEST(ProcessoDeServico, SoOProcessoQueOSystemdIniciou) {
    const QByteArray proprio = QByteArray::number(QCoreApplication::applicationPid());
    const struct {
        const char* caso;
        QByteArray invocacao;
        std::optional<QByteArray> principal; // SYSTEMD_EXEC_PID; unset: systemd before version 248
        bool servico;
    } casos[] = {
        {"fora do systemd", "", std::nullopt, false},
        {"processo principal", "0123456789abcdef", proprio, true},
        {"systemd sem SYSTEMD_EXEC_PID", "0123456789abcdef", std::nullopt, true},
        {"iniciado de um terminal do serviço", "0123456789abcdef",
         QByteArray::number(proprio.toLongLong() + 1), false},
        {"SYSTEMD_EXEC_PID ilegível", "0123456789abcdef", "x", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const VariavelAmbienteTeste invocacao("INVOCATION_ID", c.invocacao);
        const VariavelAmbienteTeste principal("SYSTEMD_EXEC_PID", c.principal.value_or(QByteArray()));
        if (!c.principal)
            qunsetenv("SYSTEMD_EXEC_PID");
        EXPECT_EQ(ProcessoPrincipalDeServico(), c.servico);
    }
}

// The lookup upper-cases the program name as the locale does, accented letters included, and quotes
// it.
TEST(UltimaVersaoModulo, NomeEmMaiusculasDaLocalidadeEEntreAspas) {
    BancoTeste banco;
    banco.ConectaComoQuiosque();
    banco.Executa(QString::fromUtf8("INSERT INTO UC_MODULOS (UC_IDMODULO, NOMEEXECUTAVEL) VALUES (2, "
                                    "'PAINEL D''ÁGUA-ÇÃO')"));
    banco.Executa("INSERT INTO UC_VERSAO (ID_VERSAO, UC_IDMODULO, VERSAO) VALUES (50, 2, '2.0.0.0')");
    EXPECT_EQ(DMClient->RetornaUltimaVersaoModulo(QString::fromUtf8("painel d'água-ção")), "2.0.0.0");
    EXPECT_EQ(DMClient->RetornaUltimaVersaoModulo("painel"), "");
}

// Rows left by other registrations: the newest by number, whatever order the rows or texts come in.
TEST(UltimaVersaoModulo, AMaisNovaPeloNumeroEntreVariasLinhas) {
    BancoTeste banco;
    banco.ConectaComoQuiosque();
    banco.Executa("INSERT INTO UC_MODULOS (UC_IDMODULO, NOMEEXECUTAVEL) VALUES (2, 'PAINEL')");
    int id = 50;
    for (const char* versao : {"1.0.9.0", "1.0.10.0", "1.0.2.0"})
        banco.Executa(
            QStringLiteral("INSERT INTO UC_VERSAO (ID_VERSAO, UC_IDMODULO, VERSAO) VALUES (%1, 2, '%2')")
                .arg(id++)
                .arg(QString::fromLatin1(versao)));
    EXPECT_EQ(DMClient->RetornaUltimaVersaoModulo("painel"), "1.0.10.0");
    EXPECT_EQ(TAdminBanco(banco.CaminhoBanco()).VersaoRegistrada("painel"), "1.0.10.0");
}

} // namespace
