#pragma once

#include <QString>
#include <QVariantList>

// The statement generator writes binary values as literals (X'…'), but the engine refuses a literal
// over 64 KB, and long statement texts besides: pictures and archives are larger than that.
struct TComandoParametrizado {
    QString sql;
    QVariantList parametros;
};

// The statement with each binary literal of more than `limiteBytes` bytes replaced by a "?" parameter
// carrying its bytes, in order. Quoted texts, quoted names and comments are left as they are; a
// statement without such literals comes back unchanged, without parameters.
TComandoParametrizado SeparaLiteraisBinarios(const QString& sql, qsizetype limiteBytes = 1024);
