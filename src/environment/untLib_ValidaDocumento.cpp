/*
 * Checks CPF and CNPJ numbers. Each public function calls a private validator and shows a message
 * only when the number fails and a message was asked for. The validator strips spaces, reduces the
 * punctuated form to bare digits and rejects wrong lengths, non-digits and a single repeated
 * digit. It then compares the two check digits from DigitoVerificador with the last two digits.
 */
#include "untLib_ValidaDocumento.h"

#include "services/untLib_Funcoes.h"
#include "services/untLib_Mensagem.h"

#include <initializer_list>

namespace {

QString SemEspacos(const QString& texto) {
    // Trims the ends, then removes every ASCII space, so spaces inside the number are dropped too.
    return Trim(texto).remove(u' ');
}

bool SoDigitos(const QString& texto) {
    // Only ASCII 0 to 9 pass. Digito relies on this, since it subtracts '0' without checking.
    for (const QChar c : texto)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// One digit repeated over the whole text passes the check digits but is no real number.
bool DigitoRepetido(const QString& texto) {
    return texto.count(texto.front()) == texto.size();
}

int Digito(const QString& texto, qsizetype i) {
    return texto[i].unicode() - u'0';
}

// Check digit over the first weights.size() digits: 0 when the remainder is 0 or 1, else 11 - r.
int DigitoVerificador(const QString& texto, std::initializer_list<int> pesos) {
    int soma = 0;
    qsizetype i = 0;
    for (const int peso : pesos)
        soma += Digito(texto, i++) * peso;
    const int resto = soma % 11;
    // Worked with 111444777: weights 10 to 2 give 162, and 162 % 11 = 8, so the first check digit
    // is 3. With that 3 appended, weights 11 to 2 give 204, remainder 6, so the second digit is 5
    // and 111.444.777-35 passes.
    return resto < 2 ? 0 : 11 - resto;
}

bool CNPJValido(QString cnpj) {
    cnpj = SemEspacos(cnpj);
    // The mask is recognised only at full length with every separator in place. Any other text
    // must already be 14 bare digits.
    if (cnpj.size() == 18 && cnpj[2] == u'.' && cnpj[6] == u'.' && cnpj[10] == u'/' && cnpj[15] == u'-')
        cnpj = cnpj.mid(0, 2) + cnpj.mid(3, 3) + cnpj.mid(7, 3) + cnpj.mid(11, 4) + cnpj.mid(16, 2);
    if (cnpj.size() != 14 || !SoDigitos(cnpj) || DigitoRepetido(cnpj))
        return false;
    return DigitoVerificador(cnpj, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) == Digito(cnpj, 12) &&
           DigitoVerificador(cnpj, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) == Digito(cnpj, 13);
}

bool CPFValido(QString cpf) {
    cpf = SemEspacos(cpf);
    if (cpf.size() == 14 && cpf[3] == u'.' && cpf[7] == u'.' && cpf[11] == u'-')
        cpf = cpf.mid(0, 3) + cpf.mid(4, 3) + cpf.mid(8, 3) + cpf.mid(12, 2);
    if (cpf.size() != 11 || !SoDigitos(cpf) || DigitoRepetido(cpf))
        return false;
    return DigitoVerificador(cpf, {10, 9, 8, 7, 6, 5, 4, 3, 2}) == Digito(cpf, 9) &&
           DigitoVerificador(cpf, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}) == Digito(cpf, 10);
}

} // namespace

bool ValidaCNPJ(const QString& p_CNPJ, bool p_MostraMensagem) {
    const bool valido = CNPJValido(p_CNPJ);
    if (!valido && p_MostraMensagem)
        ExibeMensagem(100, QStringLiteral("CNPJ inválido"), 48);
    return valido;
}

bool ValidaCPF(const QString& p_CPF, bool p_MostraMensagem) {
    const bool valido = CPFValido(p_CPF);
    if (!valido && p_MostraMensagem)
        ExibeMensagem(101, QStringLiteral("CPF inválido."), 48);
    return valido;
}
