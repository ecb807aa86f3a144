#pragma once

#include <QString>
#include <QTemporaryDir>

// A benchmark's own program folder (settings file, log, databases it makes), removed at exit.
QTemporaryDir& PastaPrograma();

// The demo office database the benchmarks copy: $QIR_BANCO_MODELO, else the tests' template in
// the build tree, else one made in PastaPrograma() with the admin tool's schema and demo office.
QString BancoModelo();
