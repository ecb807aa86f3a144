#pragma once

#include <QString>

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
};

// The company as TInfoEmpresa loaded it.
TEmpresaNaSenha EmpresaCarregada();
// The test ticket: fixed texts; the engine prints the moment it is prepared as date and time.
TTextosSenha TextosSenhaTeste();
// Fills the template's eleven text objects, in order; an object the template lacks is skipped, one
// of those names that is not a text object raises EInvalidCast.
void PreencheModeloSenha(TfrxReport& relatorio, const TEmpresaNaSenha& empresa, const TTextosSenha& senha);
