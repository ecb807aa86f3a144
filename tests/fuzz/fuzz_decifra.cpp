// Stored mail passwords: deciphering any text gives the bytes its length says (three for each
// four characters, n - 1 for a last group of n) without error, and deciphering what was
// ciphered gives the password back. Input: two bytes of key, then the text.
#include "Fuzz.h"
#include "environment/VersaoECifra.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    if (tamanho < 2)
        return 0;
    const quint16 chave = quint16(dados[0] << 8 | dados[1]);
    const QByteArray texto = Bytes(dados + 2, tamanho - 2);
    const qsizetype resto = texto.size() % 4;
    const qsizetype esperado = texto.size() / 4 * 3 + (resto > 1 ? resto - 1 : 0);
    QIR_EXIGE(DecifraSenha(texto, chave).size() == esperado, QString::fromLatin1(texto.toHex()));

    const QByteArray cifrado = CifraSenha(texto, chave);
    static const QByteArray base64 =
        QByteArrayLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    for (const char c : cifrado)
        QIR_EXIGE(base64.contains(c), QString::fromLatin1(cifrado));
    QIR_EXIGE(DecifraSenha(cifrado, chave) == texto, QString::fromLatin1(texto.toHex()));
    return 0;
}
