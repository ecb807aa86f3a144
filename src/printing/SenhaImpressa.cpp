/*
 * Fills a ticket template by object name. TextosSenhaDaLinha and TextosSenhaTeste build the
 * ticket's texts, TextoQrCodeSenha joins a base address and token into the QR content, and
 * PreencheModeloSenha writes company and ticket texts into the named text objects. Names missing
 * from a template are skipped, so a template may leave out any field. The fills must come before
 * PrepareReport, because preparation clones the texts as they are then.
 */
#include "SenhaImpressa.h"

#include "data/DataSet.h"
#include "platform/Mascara.h"
#include "platform/Texto.h"
#include "platform/report/CodigoBarras.h"
#include "platform/report/Relatorio.h"

namespace {
void Preenche(TfrxReport& relatorio, const char* nome, const QString& texto) {
    // A missing name is skipped, while an object of that name of another kind makes FindMemo throw
    // EInvalidCast.
    if (TfrxMemoView* memo = relatorio.FindMemo(QString::fromLatin1(nome)))
        memo->SetText(texto);
}

void MostraQrCode(TfrxReport& relatorio, const QString& texto) {
    // Acts only on a barcode object of that name. Its band is shown only when the barcode exists.
    auto* qrCode = dynamic_cast<TfrxBarCodeView*>(relatorio.FindObject(QStringLiteral("qr_Senha")));
    if (!qrCode)
        return;
    qrCode->SetText(texto);
    qrCode->Visible = true;
    if (TfrxComponent* faixa = relatorio.FindObject(QStringLiteral("FaixaQrCode")))
        faixa->Visible = true;
}
} // namespace

TTextosSenha TextosSenhaDaLinha(const TDataSet& linha) {
    TTextosSenha senha;
    senha.sigla = Trim(linha.FieldByName(QStringLiteral("SIGLA_SENHA")).AsString());
    senha.numero = Trim(linha.FieldByName(QStringLiteral("NUMERO_SENHA")).AsString());
    // Any other value leaves preferencial empty, so mm_Preferencial prints blank.
    if (linha.FieldByName(QStringLiteral("PREFERENCIAL")).AsInteger() == 1)
        senha.preferencial = QStringLiteral("PREFERENCIAL");
    senha.data = linha.FieldByName(QStringLiteral("DATA_SENHA")).AsString();
    senha.hora = linha.FieldByName(QStringLiteral("HORA_SENHA")).AsString();
    senha.token = Trim(linha.FieldByName(QStringLiteral("TOKEN_SENHA")).AsString());
    return senha;
}

TTextosSenha TextosSenhaTeste() {
    // A token of zeros: the test ticket shows how the QR code prints, and leads to no ticket.
    return {QStringLiteral("TS"),     QStringLiteral("000"),    QStringLiteral("SENHA TESTE"),
            QStringLiteral("[Date]"), QStringLiteral("[Time]"), QString(32, u'0')};
}

QString TextoQrCodeSenha(const QString& endereco, const QString& token) {
    if (endereco.isEmpty() || token.isEmpty())
        return QString();
    QString base = endereco;
    // Trailing slashes are removed so exactly one separates base and path: "srv//" with token "AB"
    // gives "srv/s/AB".
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + QStringLiteral("/s/") + token;
}

void PreencheModeloSenha(TfrxReport& relatorio, const TEmpresaNaSenha& empresa, const TTextosSenha& senha) {
    // The CNPJ is used whenever present; the CPF only when the CNPJ is empty.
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
    Preenche(relatorio, "mm_Endereco",
             Trim(empresa.endereco) + QStringLiteral(", ") + Trim(empresa.numeroPredio));
    Preenche(relatorio, "mm_Bairro", Trim(empresa.bairro));
    Preenche(relatorio, "mm_CEP", FormatMaskText(QStringLiteral("99999\\-999;0; "), Trim(empresa.cep)));
    Preenche(relatorio, "mm_Sigla", senha.sigla);
    Preenche(relatorio, "mm_Senha", senha.numero);
    Preenche(relatorio, "mm_Preferencial", senha.preferencial);
    Preenche(relatorio, "mm_Data", senha.data);
    Preenche(relatorio, "mm_Hora", senha.hora);
    // Without QR content, the barcode and its band keep the template's visibility, and mm_Link
    // keeps the template's text.
    if (!senha.qrCode.isEmpty()) {
        MostraQrCode(relatorio, senha.qrCode);
        Preenche(relatorio, "mm_Link", senha.qrCode);
    }
    Preenche(relatorio, "mm_AFrente", senha.aFrente);
    Preenche(relatorio, "mm_Espera", senha.espera);
}
