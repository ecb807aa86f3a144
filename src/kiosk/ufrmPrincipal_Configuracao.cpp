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

#include <QTimer>

void TFrmPrincipal::OuveConfiguracao() {
    m_avisos = std::make_unique<TNotificacoesFila>(DMServer->SQLConnectionServer->Parametros);
    connect(m_avisos.get(), &TNotificacoesFila::ConfiguracaoMudou, this, [this] {
        m_configuracaoPendente = true;
        AplicaConfiguracaoPendente();
    });
    // The first answer of every registration reports the event too: after a lost server the pages
    // are read again, as they may have changed meanwhile.
    m_avisos->Inicia();
}

void TFrmPrincipal::AplicaConfiguracaoPendente() {
    // A customer in the middle of choosing keeps the buttons they see; the first page is where
    // one customer's path ends and the next one's begins.
    if (!m_configuracaoPendente || m_desenho.PgCntrlSenhas->ActivePage() != PrimeiraPagina())
        return;
    m_configuracaoPendente = false;
    RecarregaConfiguracao();
}

void TFrmPrincipal::RecarregaConfiguracao() {
    gv_oInfoEmpresa->GetInfoEmpresa();
    gv_oAtend_Parametro = TAtend_parametroCTR::CarregaObjeto(QStringLiteral("1"), QString(), QString());
    RemoveBotoesGerados(m_desenho.PnlGrupo_Tipo);
    RemoveBotoesGerados(m_desenho.PnlTipo_Atend);
    for (TJvNavPanelButton* voltar :
         {m_desenho.BtnVoltar_Grupo_Tipo, m_desenho.BtnVoltarPref_Normal, m_desenho.BtnVoltarTipo_Atend})
        voltar->hide();
    CarregaGruposTipos();
    EscolhePrimeiraPagina();
    GravaLog(QStringLiteral("Configuração do escritório alterada: páginas refeitas (%1 grupos)").arg(gv_QtdeGrupos),
             QStringLiteral("S"));
}
