#pragma once

#include <QString>

// Brazilian tax numbers with their check digits. Punctuated forms (99.999.999/9999-99 and
// 999.999.999-99) and spaces are accepted. With p_MostraMensagem an invalid number is reported
// (messages 100 and 101).
bool ValidaCNPJ(const QString& p_CNPJ, bool p_MostraMensagem);
bool ValidaCPF(const QString& p_CPF, bool p_MostraMensagem);
