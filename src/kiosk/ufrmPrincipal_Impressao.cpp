// Issuing and printing tickets from the kiosk window.
#include "data/Provedores.h"
#include "data/udmDMClient.h"
#include "kiosk/untImpressaoSenha.h"
#include "platform/BotaoNavegacao.h"
#include "platform/report/Relatorio.h"
#include "queue/untAtend_SenhaCTR.h"
#include "services/untConfiguracoes.h"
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
            QStringLiteral(
                "SELECT SIGLA_SENHA, NUMERO_SENHA, PREFERENCIAL, DATA_SENHA, HORA_SENHA FROM ATEND_SENHA "
                "WHERE ID_ATEND_SENHA = ") +
                QString::number(p_IDSenha),
            QString(), QString(), false);
        if (!dados->IsEmpty()) {
            senha.sigla = Trim(dados->FieldByName(QStringLiteral("SIGLA_SENHA")).AsString());
            senha.numero = Trim(dados->FieldByName(QStringLiteral("NUMERO_SENHA")).AsString());
            if (dados->FieldByName(QStringLiteral("PREFERENCIAL")).AsInteger() == 1)
                senha.preferencial = QStringLiteral("PREFERENCIAL");
            senha.data = dados->FieldByName(QStringLiteral("DATA_SENHA")).AsString();
            senha.hora = dados->FieldByName(QStringLiteral("HORA_SENHA")).AsString();
        }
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
