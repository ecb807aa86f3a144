// The office's configuration changing while the kiosk runs: the database says so, and the window
// rebuilds its pages between customers, never under a customer's finger.
#include "data/ConexaoSQL.h"
#include "data/ufrmDMServer.h"
#include "environment/untInfoEmpresa.h"
#include "platform/gui/BotaoNavegacao.h"
#include "platform/gui/ControlePaginas.h"
#include "queue/NotificacoesFila.h"
#include "queue/untAtend_parametroCTR.h"
#include "services/untLib_Funcoes.h"
#include "ufrmPrincipal.h"

#include <QScopeGuard>
#include <QTimer>
#include <utility>

namespace {

// The size the window is built at before it is shown full screen.
constexpr int kLarguraDesenho = 800;
constexpr int kAlturaDesenho = 600;

} // namespace

void TFrmPrincipal::OuveConfiguracao() {
    m_avisos = std::make_unique<TNotificacoesFila>(DMServer->SQLConnectionServer->Parametros);
    connect(m_avisos.get(), &TNotificacoesFila::ConfiguracaoMudou, this, [this] {
        if (std::exchange(m_ignoraAvisoConfiguracao, false))
            return;
        m_configuracaoPendente = true;
        AplicaConfiguracaoPendente();
    });
    // The first answer of a registration reports every event once. The first one after the start
    // says nothing new (the pages were just read); after a lost server they are read again, as they
    // may have changed meanwhile.
    connect(m_avisos.get(), &TNotificacoesFila::Estado, this, [this, primeira = true](bool ouvindo) mutable {
        if (ouvindo && primeira)
            m_ignoraAvisoConfiguracao = true;
        primeira = primeira && !ouvindo;
    });
    m_avisos->Inicia();
}

void TFrmPrincipal::AplicaConfiguracaoPendente() {
    // A customer in the middle of choosing keeps the buttons they see; the first page is where
    // one customer's path ends and the next one's begins.
    if (!m_configuracaoPendente || m_toquesEmCurso > 0 ||
        m_desenho.PgCntrlSenhas->ActivePage() != PrimeiraPagina())
        return;
    m_configuracaoPendente = false;
    RecarregaConfiguracao();
}

TFrmPrincipal::TToqueEmCurso::TToqueEmCurso(TFrmPrincipal& janela) : m_janela(janela) {
    ++m_janela.m_toquesEmCurso;
}

// The touched button may be one the rebuild deletes: a change that came meanwhile applies once its
// handler has returned.
TFrmPrincipal::TToqueEmCurso::~TToqueEmCurso() {
    if (--m_janela.m_toquesEmCurso == 0 && m_janela.m_configuracaoPendente)
        QTimer::singleShot(0, &m_janela, &TFrmPrincipal::AplicaConfiguracaoPendente);
}

void TFrmPrincipal::RecarregaConfiguracao() {
    gv_oInfoEmpresa->GetInfoEmpresa();
    gv_oAtend_Parametro = TAtend_parametroCTR::CarregaObjeto(QStringLiteral("1"), QString(), QString());
    RemoveBotoesGerados(m_desenho.PnlGrupo_Tipo);
    RemoveBotoesGerados(m_desenho.PnlTipo_Atend);
    for (TJvNavPanelButton* voltar :
         {m_desenho.BtnVoltar_Grupo_Tipo, m_desenho.BtnVoltarPref_Normal, m_desenho.BtnVoltarTipo_Atend})
        voltar->hide();
    // Laid out as on the 800 x 600 window they were first built on, then scaled as the start's
    // re-layout scaled those: the rebuilt pages look like the ones they replace.
    m_escalaBotoes = QSizeF(static_cast<double>(width()) / kLarguraDesenho,
                            static_cast<double>(height()) / kAlturaDesenho);
    const auto restaura = qScopeGuard([this] { m_escalaBotoes = QSizeF(1, 1); });
    CarregaGruposTipos();
    EscolhePrimeiraPagina();
    GravaLog(QStringLiteral("Configuração do escritório alterada: páginas refeitas (%1 grupos)")
                 .arg(gv_QtdeGrupos),
             QStringLiteral("S"));
}
