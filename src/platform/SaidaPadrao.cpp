/*
 * Each stream is a function-local static, built on first use.
 */
#include "SaidaPadrao.h"

#include <cstdio>

QTextStream& SaidaPadrao() {
    static QTextStream s(stdout);
    return s;
}

QTextStream& ErroPadrao() {
    static QTextStream s(stderr);
    return s;
}
