#include "data/udmDMClient.h"
#include "platform/Processo.h"
#include "platform/gui/Aplicacao.h"
#include "platform/gui/RegistroFormularios.h"
#include "services/untLib_Funcoes.h"
#include "support/QuiosqueTeste.h"
#include "update/SubstituicaoExecutavel.h"

#include <QDialog>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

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
    // The kiosk offers its customer pages: buttons were built and the run goes on.
    void EsperaAtendimento() {
        TFrmPrincipal& j = q.Inicia();
        EXPECT_FALSE(AvisouAtualizacao());
        EXPECT_EQ(janelasAtualizacao, 0);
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

// The version whose new program did not come up here is not installed again at every start.
TEST_F(VersaoNoInicio, VersaoRecusadaNaoEReinstalada) {
    RegistraVersao("9.0.0.0");
    q.banco.pasta.EscreveArquivo("TEMP/VERSAO_RECUSADA.TXT", "9.0.0.0");
    EsperaAtendimento();
    EXPECT_TRUE(Log().contains(QString::fromUtf8(
        "Verificação de atualização ignorada: a versão 9.0.0.0 de senhas não iniciou na última tentativa")))
        << Log().toStdString();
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

} // namespace
