// Issuing and printing tickets from the kiosk window.
#include "ufrmPrincipal.h"

#include "data/Provedores.h"
#include "data/udmDMClient.h"
#include "environment/untInfoEmpresa.h"
#include "platform/BotaoNavegacao.h"
#include "platform/Mascara.h"
#include "platform/report/Relatorio.h"
#include "queue/untAtend_SenhaCTR.h"
#include "services/untLib_Funcoes.h"

#include <QCursor>

namespace {

struct TextosSenha {
    QString sigla;
    QString numero;
    QString preferencial;
    QString data;
    QString hora;
};

void Preenche(TfrxReport& relatorio, const char* nome, const QString& texto) {
    if (TfrxMemoView* memo = relatorio.FindMemo(QString::fromLatin1(nome)))
        memo->SetText(texto);
}

} // namespace

void TFrmPrincipal::EmiteSenha(TJvNavPanelButton* /*Sender*/) {
    QCursor::setPos(width(), 80);
    const int idSenha =
        TAtend_SenhaCTR::GeraSenha(gv_oAtend_Senha->SIGLA_SENHA, gv_DescricaoSenha, gv_oAtend_Senha->PREFERENCIAL,
                                   gv_oAtend_Senha->ID_ATEND_TIPO, QStringLiteral("S"), 0, 0);
    if (idSenha > 0)
        ImprimeSenha(idSenha);
    QCursor::setPos(width(), 80);
}

void TFrmPrincipal::ImprimeSenha(int p_IDSenha) {
    TextosSenha senha;
    if (p_IDSenha == -1) {
        // The test ticket has no row: the engine prints the moment it is prepared.
        senha = {QStringLiteral("TS"), QStringLiteral("000"), QStringLiteral("SENHA TESTE"), QStringLiteral("[Date]"),
                 QStringLiteral("[Time]")};
    } else {
        const auto dados = DMClient->GetClientDataSet(
            gv_SQLConnection,
            QStringLiteral("SELECT SIGLA_SENHA, NUMERO_SENHA, PREFERENCIAL, DATA_SENHA, HORA_SENHA FROM ATEND_SENHA "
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
    TfrxReport& relatorio = *frxReportSenha;
    const QString cnpjCpf = !TInfoEmpresa::CNPJ.isEmpty()
                                ? QStringLiteral("CNPJ: ") + FormatMaskText(QStringLiteral("99\\.999\\.999\\/9999-99;0; "), TInfoEmpresa::CNPJ)
                                : QStringLiteral("CPF: ") + FormatMaskText(QStringLiteral("999\\.999\\.999\\-99;0; "), TInfoEmpresa::CPF);
    Preenche(relatorio, "mm_NomeEmpresa", TInfoEmpresa::Fantasia);
    Preenche(relatorio, "mm_CNPJ_CPF", cnpjCpf);
    Preenche(relatorio, "mm_Telefone", FormatMaskText(QStringLiteral("\\(99\\) 9999\\-9999;0; "), TInfoEmpresa::Telefone));
    Preenche(relatorio, "mm_Endereco", Trim(TInfoEmpresa::Endereco) + QStringLiteral(", ") + Trim(TInfoEmpresa::NumeroPredio));
    Preenche(relatorio, "mm_Bairro", Trim(TInfoEmpresa::Bairro));
    Preenche(relatorio, "mm_CEP", FormatMaskText(QStringLiteral("99999\\-999;0; "), Trim(TInfoEmpresa::CEP)));
    Preenche(relatorio, "mm_Sigla", senha.sigla);
    Preenche(relatorio, "mm_Senha", senha.numero);
    Preenche(relatorio, "mm_Preferencial", senha.preferencial);
    Preenche(relatorio, "mm_Data", senha.data);
    Preenche(relatorio, "mm_Hora", senha.hora);
    relatorio.PrepareReport(true);
    relatorio.PrintOptions().ShowDialog = false;
    try {
        relatorio.Imprime();
    } catch (const EPrinter& e) {
        // Offices look in the log when tickets do not come out.
        GravaLog(QStringLiteral("Falha na impressão da senha: ") + e.Message(), QStringLiteral("S"));
        throw;
    }
}
