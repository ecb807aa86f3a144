#pragma once

#include <QString>

class TDataSet;
class TfrxReport;

// What a printed ticket shows: the company's texts and the ticket's own.
struct TEmpresaNaSenha {
    QString fantasia;
    QString cnpj;
    QString cpf;
    QString telefone;
    QString endereco;
    QString numeroPredio;
    QString bairro;
    QString cep;
};

struct TTextosSenha {
    QString sigla;
    QString numero;
    QString preferencial;
    QString data;
    QString hora;
    QString token{};   // the ticket's private link's token; empty: none
    QString qrCode{};  // empty: the template's QR code stays hidden
    QString aFrente{}; // optional fields a template may show: "3", "cerca de 15 min"
    QString espera{};
};

// The columns a ticket's texts come from, for the statements that read a ticket to print it.
inline constexpr const char* kColunasSenhaImpressa =
    "SIGLA_SENHA, NUMERO_SENHA, PREFERENCIAL, DATA_SENHA, HORA_SENHA, TOKEN_SENHA";

// The current row of a query over kColunasSenhaImpressa as the ticket prints it.
TTextosSenha TextosSenhaDaLinha(const TDataSet& linha);
// The test ticket: fixed texts; the engine prints the moment it is prepared as date and time.
TTextosSenha TextosSenhaTeste();
// The ticket's page on the office's public address: "BASE/s/TOKEN"; empty (no QR code) when no
// address is configured or the ticket has no token.
QString TextoQrCodeSenha(const QString& endereco, const QString& token);
// Fills the template's eleven text objects, in order; an object the template lacks is skipped, one
// of those names that is not a text object raises EInvalidCast. With a QR code text, shows the
// template's QR code "qr_Senha" and its band "FaixaQrCode" with that text. The optional objects
// mm_Link (the ticket's page), mm_AFrente and mm_Espera are filled when the template has them.
void PreencheModeloSenha(TfrxReport& relatorio, const TEmpresaNaSenha& empresa, const TTextosSenha& senha);
