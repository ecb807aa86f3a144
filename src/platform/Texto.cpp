#include "Texto.h"

namespace {

bool EhBranco(QChar c) {
    return c.unicode() <= 0x20;
}
} // namespace

QString Trim(const QString& texto) {
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && EhBranco(texto[inicio]))
        ++inicio;
    while (fim > inicio && EhBranco(texto[fim - 1]))
        --fim;
    return texto.mid(inicio, fim - inicio);
}

QString QuotedStr(const QString& texto) {
    QString t = texto;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

QString ChangeFileExt(const QString& nome, const QString& extensao) {
    const qsizetype separador = qMax(nome.lastIndexOf(u'/'), nome.lastIndexOf(u'\\'));
    const qsizetype ponto = nome.lastIndexOf(u'.');
    return (ponto > separador ? nome.left(ponto) : nome) + extensao;
}
