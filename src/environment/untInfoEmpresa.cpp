/*
 * Loads company 1's texts and two pictures through TEmpresaCTR into class-level fields of a
 * singleton. GetInstance must run first, because it allocates the two images that GetInfoEmpresa
 * copies into. EmpresaCarregada reads the fields, which stay empty until a load has run.
 */
#include "untInfoEmpresa.h"

#include "environment/untEmpresaCTR.h"
#include "environment/untLib_Arquivos.h"

TInfoEmpresa* TInfoEmpresa::s_instancia = nullptr;
QString TInfoEmpresa::NomeSistema;
QString TInfoEmpresa::Fantasia;
QString TInfoEmpresa::RazaoSocial;
QString TInfoEmpresa::Endereco;
QString TInfoEmpresa::NumeroPredio;
QString TInfoEmpresa::Bairro;
QString TInfoEmpresa::CEP;
QString TInfoEmpresa::Telefone;
QString TInfoEmpresa::CNPJ;
QString TInfoEmpresa::CPF;
QImage* TInfoEmpresa::Logotipo = nullptr;
QImage* TInfoEmpresa::LogoRel = nullptr;

// Later calls return the same instance and ignore their argument.
TInfoEmpresa* TInfoEmpresa::GetInstance(const QString& p_NomeSistema) {
    if (s_instancia != nullptr)
        return s_instancia;
    s_instancia = new TInfoEmpresa; // lives until the process ends
    NomeSistema = p_NomeSistema;
    Logotipo = new QImage;
    LogoRel = new QImage;
    return s_instancia;
}

// The picture copies may throw EInOutError after the texts have already been replaced.
void TInfoEmpresa::GetInfoEmpresa() {
    const std::unique_ptr<TEmpresaCTR> empresa =
        TEmpresaCTR::CarregaObjeto(QStringLiteral("1"), QString(), QString());
    Fantasia = empresa->FANTASIA;
    RazaoSocial = empresa->RAZAOSOCIAL;
    Endereco = empresa->ENDERECO;
    NumeroPredio = empresa->NUMEROPREDIO;
    Bairro = empresa->BAIRRO;
    CEP = empresa->CEP;
    Telefone = empresa->TELEFONE;
    CPF = empresa->CPF;
    CNPJ = empresa->CNPJ;
    CopiaImagem(*Logotipo, &empresa->LOGOTIPO);
    CopiaImagem(*LogoRel, &empresa->LOGOREL);
}

// Before any load, every field here is empty.
TEmpresaNaSenha EmpresaCarregada() {
    return {TInfoEmpresa::Fantasia, TInfoEmpresa::CNPJ,         TInfoEmpresa::CPF,    TInfoEmpresa::Telefone,
            TInfoEmpresa::Endereco, TInfoEmpresa::NumeroPredio, TInfoEmpresa::Bairro, TInfoEmpresa::CEP};
}
