#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// Version texts, the key and decipher of stored mail passwords, and the permission-row key.

// "major.minor.release", plus ".build" when the variant is "BUILD" (any case); "0.0.0" or "0.0.0.0"
// when the file has no version stamp or cannot be read.
QString RetornaVersaoArquivo(const QString& caminho, const QString& variante);

// True when `nova` is newer than `atual`, each of the four parts compared as a number (missing
// parts count as 0). When true and a form is given, the form is closed and freed and the reference
// emptied. Raises EConvertError when either text is not a version (InterpretaVersao).
bool ExisteVersaoNova(const QString& atual, const QString& nova, QWidget** formulario = nullptr);

// `texto` brought to exactly `largura` characters: filled on the left, or cut.
QString CompletaEsquerda(const QString& texto, int largura, QChar preenchimento);

// A check number from 15 to 90 built from the first nine digits; EConvertError on a non-digit.
int NumeroVerificador(const QString& texto);

// The key of the stored mail passwords, before the offset of its user is added.
quint16 ChaveSenhaEmail();

QByteArray DecifraSenha(const QByteArray& armazenado, quint16 chave);
// The inverse of DecifraSenha: DecifraSenha(CifraSenha(t, k), k) == t.
QByteArray CifraSenha(const QByteArray& senha, quint16 chave);

// The key of the stored mail passwords: ChaveSenhaEmail plus the site's offset, modulo 65536.
quint16 ChaveSenhasEmailArmazenadas(quint16 chaveSenhaEmail);
// A stored mail password and back, as 8-bit text in the database's code page.
QString DecifraSenhaEmail(const QString& armazenado, quint16 chaveSenhaEmail);
QString CifraSenhaEmail(const QString& senha, quint16 chaveSenhaEmail);

// MD5 of the text and the site's salt, as 32 upper-case hexadecimal digits.
QString ChavePermissao(const QString& texto);
