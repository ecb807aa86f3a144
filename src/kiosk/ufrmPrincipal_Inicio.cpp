// The kiosk window's start-up sequence (creation) and first show.
#include "VigiaBanco.h"
#include "VigiaImpressora.h"
#include "data/ConexaoSQL.h"
#include "data/Provedores.h"
#include "data/firebird/ParametrosConexao.h"
#include "data/udmDMClient.h"
#include "data/ufrmDMServer.h"
#include "environment/untFirebird.h"
#include "environment/untInfoConexao.h"
#include "environment/untInfoEmpresa.h"
#include "platform/Configuracoes.h"
#include "platform/SaidaPadrao.h"
#include "platform/Texto.h"
#include "platform/gui/Aplicacao.h"
#include "platform/gui/BotaoNavegacao.h"
#include "platform/gui/ControlePaginas.h"
#include "platform/report/Relatorio.h"
#include "queue/untAtend_SenhaCTR.h"
#include "queue/untAtend_parametroCTR.h"
#include "services/untLib_Funcoes.h"
#include "services/untLib_Mensagem.h"
#include "ufrmPrincipal.h"
#include "update/SubstituicaoExecutavel.h"
#include "update/untUC_VersaoCTR.h"

#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QShowEvent>

namespace {
const QString kTemplate = QStringLiteral("SENHA.FR3");
const QString kCharsetBanco = QStringLiteral("ISO8859_1");

void LogDoInicio(const QString& texto) {
    GravaLog(texto, TInfoConexao::GeraLog);
}

// Why the kiosk does not start, in the log and on standard error (the journal, under a service
// manager, where nobody reads the screen).
void AvisaFalhaInicio(const QString& texto) {
    GravaLog(texto, QStringLiteral("S"));
    ErroPadrao() << "senhas: " << UmaLinha(texto) << Qt::endl;
}
} // namespace

void TFrmPrincipal::PreparaConexao() {
    TFirebird::PreparaConexao(kCharsetBanco);
}

void TFrmPrincipal::FormCreate() {
    gv_IniciandoSistema = true;
    gv_FinalizarSistema = false;
    gv_AtivaForm = true;
    gv_ContadorTesteImpressao = 0;
    OcultaAbas(m_desenho.PgCntrlSenhas);
    try {
        DMServerJanela = new TDMServer(this);
        DMClientJanela = new TDMClient(this);
        DMServer = DMServerJanela;
        DMClient = DMClientJanela;
        gv_oInfoConexao = TInfoConexao::GetInstance(QStringLiteral("CLIENTE"), QStringLiteral("KORVA QIR"));
        // The database's server as the settings name it (the DataSnap host and port are never used).
        LogDoInicio(QStringLiteral("Acesso ao sistema: FrmPrincipal.FormCreate Conectando em: ") +
                    TParametrosConexao::ServidorDoLocal(TFirebird::LeLocalBanco()).Descricao());
        m_excecoes = std::make_unique<TExcecoes>();
        TAplicacaoQt::DefineManipuladorExcecao(
            [this](QObject* sender, const Exception& e) { m_excecoes->ManipulaExcecoes(sender, e); });
        gv_SQLConnection = DMClient->DTSNPConexao;
        setWindowTitle(QStringLiteral("KORVA QIR SENHAS - Versão:   ") + TAplicacao::VersaoAtual);
        gv_LocalConnection = DMServer->LocalConnectionCS;
        ConectaBanco();
        gv_oInfoConexao->GetInfoConexao(QStringLiteral("CLIENTE"), QStringLiteral("PAINEL QIR"), false,
                                        false);
        LogDoInicio(QStringLiteral("Acesso ao sistema: FrmPrincipal.FormCreate Conectado"));
        LogDoInicio(QStringLiteral("Acesso ao sistema: FrmPrincipal.FormCreate Obtendo Links"));
        gv_oInfoConexao->GetLinks();
        gv_oInfoEmpresa = TInfoEmpresa::GetInstance(QStringLiteral("KORVA QIR"));
        gv_Width = 800;
        gv_Height = 600;
        gv_Redimensionar = false;
        resize(800, 600);
        gv_PodeFechar = false;
    } catch (const std::exception& e) {
        // The window ends at its first activation without offering the customer pages.
        gv_FinalizarSistema = true;
        m_inicioFalhou = true;
        AvisaFalhaInicio(QStringLiteral("Falha na inicialização: ") + MensagemDe(e));
    }
}

// Opens the database. A refused or lost connection at this point ends the process through the
// exception handler; any other failure was reported by the factory and fails the start: without its
// database the kiosk has nothing to offer.
void TFrmPrincipal::ConectaBanco() {
    CaminhoBanco = QStringLiteral("CARREGAR");
    bool conectado = false;
    try {
        conectado = TFirebird::CriaConexao(DMServer->SQLConnectionServer, kCharsetBanco, false);
        if (!conectado && TFirebird::UltimoErro())
            std::rethrow_exception(TFirebird::UltimoErro());
    } catch (const Exception& e) {
        if (e.Falha() != FalhaConexao::Nenhuma ||
            e.Message().contains(QStringLiteral("Connection refused"))) {
            gv_EncerraNaFalhaConexao = true;
            m_excecoes->ManipulaExcecoes(this, e);
        }
        throw;
    }
    if (!conectado)
        throw Exception(QStringLiteral("o banco de dados não foi aberto"));
}

void TFrmPrincipal::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    if (!evento->spontaneous())
        FormShow();
}

void TFrmPrincipal::FormShow() {
    if (!gv_IniciandoSistema) {
        gv_FinalizarSistema = true;
        TAplicacaoQt::Terminate();
        Abort();
    }
    LogDoInicio(QStringLiteral("Acesso ao sistema: FrmPrincipal.FormShow (Verificar atualização de versão)"));
    gv_IniciandoSistema = false;
    if (gv_FinalizarSistema)
        return; // nothing to show: the first activation ends the program
    gv_oInfoEmpresa->GetInfoEmpresa();
    TInfoConexao::DataHoraServidor = DMClient->RetornaData_HoraServidor();
    CarregaModeloSenha();
    VerificaVersao();
    gv_oAtend_Senha = std::make_unique<TAtend_SenhaCTR>();
    gv_oAtend_Parametro = TAtend_parametroCTR::CarregaObjeto(QStringLiteral("1"), QString(), QString());
    // The buttons are placed from the panels' sizes: settle the layout before building them.
    layout()->activate();
    m_desenho.PgCntrlSenhas->AjustaPaginas();
    AncoraBotoesPreferencia();
    CarregaGruposTipos();
    EscolhePrimeiraPagina();
    m_tmrOcioso->setInterval(Configuracao::SegundosRetornoOcioso() * 1000);
    m_vigia->Inicia(frxReportSenha->PrintOptions().Printer);
    OuveConfiguracao();
    // From now on a lost database takes the kiosk out of service instead of putting up a box.
    DefineDestinoFalhaConexao([this](const QString& detalhes) { m_vigiaBanco->Perdeu(detalhes); });
}

// Without a readable template no ticket can print: the program says which file and why, and ends
// with a failure status.
void TFrmPrincipal::CarregaModeloSenha() {
    const QString caminho = QFileInfo(kTemplate).absoluteFilePath();
    QString erro;
    if (!QFile::exists(kTemplate)) {
        erro = QStringLiteral("Arquivo de impressão de senhas não localizado");
    } else {
        try {
            frxReportSenha->CarregaDoArquivo(kTemplate);
            return;
        } catch (const Exception& e) {
            erro = QStringLiteral("Arquivo de impressão de senhas inválido: ") + e.Message();
        }
    }
    AvisaFalhaInicio(erro + QStringLiteral(" (") + caminho + u')');
    ExibeMensagem(0, erro + QStringLiteral("\r\n") + caminho, 16);
    // The program ends at once, through its normal end (lock released, database detached).
    m_inicioFalhou = true;
    gv_AtivaForm = false;
    gv_FinalizarSistema = true;
    TAplicacaoQt::Terminate();
    Abort();
}

void TFrmPrincipal::VerificaVersao() {
    if (!TUC_VersaoCTR::VerificaVersaoModulo(*DMClient, TAplicacao::NomeExecutavel, CaminhoExecutavel(),
                                             TAplicacao::VersaoAtual))
        return;
    // The window never opened: the closing line is written here.
    GravaLog(QStringLiteral("Acesso ao sistema: FrmPrincipal.FormClose SISTEMA FINALIZADO (%1, código %2)")
                 .arg(ProgramaSubstituido() ? QStringLiteral("nova versão instalada")
                                            : QStringLiteral("atualização não instalada"))
                 .arg(CodigoSaidaNormal()),
             QStringLiteral("S"));
    gv_AtivaForm = false;
    gv_FinalizarSistema = true;
    TAplicacaoQt::Terminate();
    Abort();
}

void TFrmPrincipal::EscolhePrimeiraPagina() {
    if (TelaPrefNormal() == QLatin1String("S")) {
        m_desenho.BtnVoltar_Grupo_Tipo->show();
        m_desenho.BtnVoltarTipo_Atend->show();
    } else {
        m_desenho.BtnVoltarPref_Normal->show();
        m_desenho.BtnVoltarTipo_Atend->setVisible(gv_QtdeGrupos > 1);
    }
    MostraPagina(PrimeiraPagina());
}
