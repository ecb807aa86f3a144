// Issuing and printing tickets from the kiosk window.
#include "AvisoCliente.h"
#include "VigiaBanco.h"
#include "VigiaImpressora.h"
#include "data/ConexaoSQL.h"
#include "data/Provedores.h"
#include "data/udmDMClient.h"
#include "data/ufrmDMServer.h"
#include "data/untFactorySQL.h"
#include "environment/untInfoEmpresa.h"
#include "platform/Configuracoes.h"
#include "platform/gui/BotaoNavegacao.h"
#include "platform/report/Relatorio.h"
#include "printing/SenhaImpressa.h"
#include "queue/SituacaoFila.h"
#include "queue/untAtend_SenhaCTR.h"
#include "services/untLib_Funcoes.h"
#include "ufrmPrincipal.h"

#include <QCursor>
#include <QDateTime>
#include <QScopeGuard>

namespace {

constexpr int kConfirmacaoMs = 4000;
constexpr int kFalhaMs = 8000;

const QString kForaDeServico = QStringLiteral("Impressora indisponível.\nProcure o atendimento.");
const QString kBancoIndisponivel = QStringLiteral("Sistema indisponível no momento. Procure o atendimento.");
const QString kNaoImpressa = QStringLiteral("Sua senha não foi impressa.\nProcure o atendimento.");

QString SiglaENumero(const TTextosSenha& senha) {
    return senha.sigla + u'-' + senha.numero;
}

// The optional fields of a template that shows the place in the queue: only such a template costs
// the reading, and a failure of it leaves them empty rather than the ticket unprinted.
void PreencheLugarNaFila(const TfrxReport& relatorio, int p_IDSenha, TTextosSenha& senha) {
    if (p_IDSenha <= 0 || (!relatorio.FindMemo(QStringLiteral("mm_AFrente")) &&
                           !relatorio.FindMemo(QStringLiteral("mm_Espera"))))
        return;
    try {
        const TLugarNaFila lugar = LeLugarNaFila(DMServer->SQLConnectionServer->Parametros, p_IDSenha);
        senha.aFrente = QString::number(lugar.aFrente);
        senha.espera = TextoEspera(lugar.espera);
    } catch (const Exception& e) {
        GravaLog(QStringLiteral("Lugar na fila não lido para a senha: ") + e.Message(), QStringLiteral("S"));
    }
}

} // namespace

void TFrmPrincipal::EmiteSenha(TJvNavPanelButton* /*Sender*/) {
    QCursor::setPos(width(), 80);
    const auto ponteiroNoFim = qScopeGuard([this] { QCursor::setPos(width(), 80); });
    // A ticket that cannot print must not wait in the terminals' queues: no ticket is recorded then.
    // The same answer names the printer the ticket goes to: one question per ticket.
    if (!m_vigia->Confirma())
        return;
    const QString impressora = m_vigia->Impressora();
    try {
        const int idSenha = TAtend_SenhaCTR::GeraSenha(
            gv_oAtend_Senha->SIGLA_SENHA, gv_DescricaoSenha, gv_oAtend_Senha->PREFERENCIAL,
            gv_oAtend_Senha->ID_ATEND_TIPO, QStringLiteral("S"), 0, 0);
        if (idSenha > 0)
            ImprimeSenhaDoCliente(idSenha, impressora);
    } catch (const Exception& e) {
        // Nobody at a kiosk may answer a box: the customer reads the notice, the office the log.
        if (!EDBException::isNW(e))
            throw;
        m_vigiaBanco->Perdeu(e.Message());
    }
}

void TFrmPrincipal::ImprimeSenhaDoCliente(int p_IDSenha, const QString& p_Impressora) {
    TTextosSenha senha;
    try {
        senha = TextosDaSenha(p_IDSenha);
        ImprimeTextos(p_IDSenha, senha, p_Impressora);
    } catch (const Exception& e) {
        RetiraSenhaNaoImpressa(p_IDSenha, senha, e);
        if (e.Falha() != FalhaConexao::Nenhuma)
            throw; // the exception handler reports the connection as it always does
        return;
    }
    m_desenho.PnlAvisoCliente->MostraPorTempo(QStringLiteral("Retire sua senha\n") + SiglaENumero(senha),
                                              kConfirmacaoMs, TAvisoCliente::Tipo::Confirmacao);
}

// The ticket is recorded but the customer has none: no terminal may call it.
void TFrmPrincipal::RetiraSenhaNaoImpressa(int p_IDSenha, const TTextosSenha& senha, const Exception& erro) {
    QString situacao = QStringLiteral("retirada da fila");
    try {
        TAtend_SenhaCTR::RetiraDaFilaNaoImpressa(p_IDSenha);
    } catch (const Exception& e) {
        situacao = QStringLiteral("NÃO retirada da fila (") + e.Message() + u')';
    }
    GravaLog(QStringLiteral("Senha não impressa, %1: chave %2, senha %3. Erro: %4")
                 .arg(situacao)
                 .arg(p_IDSenha)
                 .arg(SiglaENumero(senha), erro.Message()),
             QStringLiteral("S"));
    m_desenho.PnlAvisoCliente->MostraPorTempo(kNaoImpressa, kFalhaMs, TAvisoCliente::Tipo::Falha);
    m_vigia->Confirma();
}

void TFrmPrincipal::MostraEstadoImpressora(bool podeImprimir) {
    m_impressoraPode = podeImprimir;
    AtualizaForaDeServico();
}

void TFrmPrincipal::MostraEstadoBanco(bool /*disponivel*/) {
    AtualizaForaDeServico();
}

// Out of service, the kiosk waits on its first page: the customer who comes back starts over.
void TFrmPrincipal::AtualizaForaDeServico() {
    const QString texto = !m_vigiaBanco->Disponivel() ? kBancoIndisponivel
                          : !m_impressoraPode         ? kForaDeServico
                                                      : QString();
    m_desenho.PnlAvisoCliente->DefineForaDeServico(texto);
    if (!texto.isEmpty())
        RetornaAoInicio();
}

void TFrmPrincipal::ImprimeSenha(int p_IDSenha) {
    ImprimeTextos(p_IDSenha, TextosDaSenha(p_IDSenha));
}

TTextosSenha TFrmPrincipal::TextosDaSenha(int p_IDSenha) {
    if (p_IDSenha == -1)
        return TextosSenhaTeste();
    const auto dados = DMClient->GetClientDataSet(
        gv_SQLConnection,
        QStringLiteral("SELECT ") + QLatin1String(kColunasSenhaImpressa) +
            QStringLiteral(" FROM ATEND_SENHA WHERE ID_ATEND_SENHA = ") + QString::number(p_IDSenha),
        QString(), QString(), false);
    return dados->IsEmpty() ? TTextosSenha{} : TextosSenhaDaLinha(*dados);
}

void TFrmPrincipal::ImprimeTextos(int p_IDSenha, TTextosSenha senha, const QString& p_Impressora) {
    senha.qrCode = TextoQrCodeSenha(Configuracao::EnderecoQrCodeSenha(), senha.token);
    PreencheLugarNaFila(*frxReportSenha, p_IDSenha, senha);
    PreencheModeloSenha(*frxReportSenha, EmpresaCarregada(), senha);
    frxReportSenha->PrepareReport(true);
    frxReportSenha->PrintOptions().ShowDialog = false;
    const QDateTime inicio = QDateTime::currentDateTime();
    try {
        frxReportSenha->Imprime(p_Impressora);
    } catch (const EPrinter& e) {
        // Offices look in the log when tickets do not come out.
        GravaLog(QStringLiteral("Falha na impressão da senha: ") + e.Message(), QStringLiteral("S"));
        throw;
    }
    m_vigia->AcompanhaTrabalho(
        p_IDSenha == -1 ? QStringLiteral("A senha de teste")
                        : QStringLiteral("A senha %1 (chave %2)").arg(SiglaENumero(senha)).arg(p_IDSenha),
        inicio);
}
