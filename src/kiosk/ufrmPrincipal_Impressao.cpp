// Issuing and printing tickets from the kiosk window.
#include "data/Provedores.h"
#include "data/udmDMClient.h"
#include "environment/untInfoEmpresa.h"
#include "platform/Configuracoes.h"
#include "platform/gui/BotaoNavegacao.h"
#include "platform/report/Relatorio.h"
#include "printing/SenhaImpressa.h"
#include "queue/untAtend_SenhaCTR.h"
#include "services/untLib_Funcoes.h"
#include "ufrmPrincipal.h"

#include <QCursor>

void TFrmPrincipal::EmiteSenha(TJvNavPanelButton* /*Sender*/) {
    QCursor::setPos(width(), 80);
    const int idSenha = TAtend_SenhaCTR::GeraSenha(gv_oAtend_Senha->SIGLA_SENHA, gv_DescricaoSenha,
                                                   gv_oAtend_Senha->PREFERENCIAL,
                                                   gv_oAtend_Senha->ID_ATEND_TIPO, QStringLiteral("S"), 0, 0);
    if (idSenha > 0)
        ImprimeSenha(idSenha);
    QCursor::setPos(width(), 80);
}

void TFrmPrincipal::ImprimeSenha(int p_IDSenha) {
    TTextosSenha senha;
    if (p_IDSenha == -1) {
        senha = TextosSenhaTeste();
    } else {
        const auto dados = DMClient->GetClientDataSet(
            gv_SQLConnection,
            QStringLiteral("SELECT ") + QLatin1String(kColunasSenhaImpressa) +
                QStringLiteral(" FROM ATEND_SENHA WHERE ID_ATEND_SENHA = ") + QString::number(p_IDSenha),
            QString(), QString(), false);
        if (!dados->IsEmpty())
            senha = TextosSenhaDaLinha(*dados);
    }
    // The test ticket has no row: its key is 0.
    senha.qrCode = TextoQrCodeSenha(Configuracao::EnderecoQrCodeSenha(), p_IDSenha == -1 ? 0 : p_IDSenha);
    PreencheModeloSenha(*frxReportSenha, EmpresaCarregada(), senha);
    frxReportSenha->PrepareReport(true);
    frxReportSenha->PrintOptions().ShowDialog = false;
    try {
        frxReportSenha->Imprime();
    } catch (const EPrinter& e) {
        // Offices look in the log when tickets do not come out.
        GravaLog(QStringLiteral("Falha na impressão da senha: ") + e.Message(), QStringLiteral("S"));
        throw;
    }
}
