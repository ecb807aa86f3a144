#pragma once

#include <QTextStream>

// The console programs' standard output and error as text streams, one of each per process (so
// that what one part of a program writes is never reordered against another's).
QTextStream& SaidaPadrao();
QTextStream& ErroPadrao();
