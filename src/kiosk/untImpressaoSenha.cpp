/*
 * Fills a ticket report template from company data and ticket texts. EmpresaCarregada copies the
 * company fields from TInfoEmpresa, and TextosSenhaTeste supplies fixed texts for a test print.
 * PreencheModeloSenha writes these into memo objects found by name, formatting CNPJ or CPF, phone
 * and CEP through masks. A non-empty QR text also shows the QR object and its band.
 */
#include "untImpressaoSenha.h"

#include "environment/untInfoEmpresa.h"
#include "platform/Mascara.h"
#include "platform/report/CodigoBarras.h"
#include "platform/report/Relatorio.h"
#include "services/untLib_Funcoes.h"

namespace {
// A memo the template lacks is skipped without error.
void Preenche(TfrxReport& relatorio, const char* nome, const QString& texto) {
    if (TfrxMemoView* memo = relatorio.FindMemo(QString::fromLatin1(nome)))
        memo->SetText(texto);
}

// Nothing happens unless qr_Senha exists and is a barcode view. The FaixaQrCode band is shown only
// when the template has it.
void MostraQrCode(TfrxReport& relatorio, const QString& texto) {
    auto* qrCode = dynamic_cast<TfrxBarCodeView*>(relatorio.FindObject(QStringLiteral("qr_Senha")));
    if (!qrCode)
        return;
    qrCode->SetText(texto);
    qrCode->Visible = true;
    if (TfrxComponent* faixa = relatorio.FindObject(QStringLiteral("FaixaQrCode")))
        faixa->Visible = true;
}
} // namespace

TEmpresaNaSenha EmpresaCarregada() {
    return {TInfoEmpresa::Fantasia, TInfoEmpresa::CNPJ,         TInfoEmpresa::CPF,    TInfoEmpresa::Telefone,
            TInfoEmpresa::Endereco, TInfoEmpresa::NumeroPredio, TInfoEmpresa::Bairro, TInfoEmpresa::CEP};
}

TTextosSenha TextosSenhaTeste() {
    return {QStringLiteral("TS"), QStringLiteral("000"), QStringLiteral("SENHA TESTE"),
            QStringLiteral("[Date]"), QStringLiteral("[Time]")};
}

// An empty address gives an empty text, so no QR code is shown. Address "A/" with key 42 gives
// "A/42".
QString TextoQrCodeSenha(const QString& endereco, int chave) {
    return endereco.isEmpty() ? QString() : endereco + QString::number(chave);
}

void PreencheModeloSenha(TfrxReport& relatorio, const TEmpresaNaSenha& empresa, const TTextosSenha& senha) {
    // CNPJ wins whenever it is non-empty; otherwise the CPF mask is used. With both empty, the
    // line is "CPF: " followed by the masked empty value.
    const QString cnpjCpf =
        !empresa.cnpj.isEmpty()
            ? QStringLiteral("CNPJ: ") +
                  FormatMaskText(QStringLiteral("99\\.999\\.999\\/9999-99;0; "), empresa.cnpj)
            : QStringLiteral("CPF: ") +
                  FormatMaskText(QStringLiteral("999\\.999\\.999\\-99;0; "), empresa.cpf);
    Preenche(relatorio, "mm_NomeEmpresa", empresa.fantasia);
    Preenche(relatorio, "mm_CNPJ_CPF", cnpjCpf);
    Preenche(relatorio, "mm_Telefone",
             FormatMaskText(QStringLiteral("\\(99\\) 9999\\-9999;0; "), empresa.telefone));
    // The address and the building number are each trimmed, then joined by ", ".
    Preenche(relatorio, "mm_Endereco",
             Trim(empresa.endereco) + QStringLiteral(", ") + Trim(empresa.numeroPredio));
    Preenche(relatorio, "mm_Bairro", Trim(empresa.bairro));
    Preenche(relatorio, "mm_CEP", FormatMaskText(QStringLiteral("99999\\-999;0; "), Trim(empresa.cep)));
    Preenche(relatorio, "mm_Sigla", senha.sigla);
    Preenche(relatorio, "mm_Senha", senha.numero);
    Preenche(relatorio, "mm_Preferencial", senha.preferencial);
    Preenche(relatorio, "mm_Data", senha.data);
    Preenche(relatorio, "mm_Hora", senha.hora);
    if (!senha.qrCode.isEmpty())
        MostraQrCode(relatorio, senha.qrCode);
}
