#pragma once

#include "printing/SenhaImpressa.h"

#include <QImage>
#include <QString>

// Company 1's data for the ticket, loaded once and kept for the whole run. A singleton whose
// values are class-level, read directly by the kiosk.
class TInfoEmpresa final {
public:
    // The first call creates the singleton and its two empty pictures.
    static TInfoEmpresa* GetInstance(const QString& p_NomeSistema);
    // (Re)loads company 1.
    void GetInfoEmpresa();

    static QString NomeSistema;
    static QString Fantasia;
    static QString RazaoSocial;
    static QString Endereco;
    static QString NumeroPredio;
    static QString Bairro;
    static QString CEP;
    static QString Telefone;
    static QString CNPJ;
    static QString CPF;
    // Null until GetInstance.
    static QImage* Logotipo;
    static QImage* LogoRel;

private:
    TInfoEmpresa() = default;
    static TInfoEmpresa* s_instancia;
};

// The loaded company's texts as a ticket prints them.
TEmpresaNaSenha EmpresaCarregada();
