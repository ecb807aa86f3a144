// Compiled into every program file: the version of a file on disk is read back from this text.
#include "qir_version.h"

extern "C" {
[[gnu::used, gnu::retain]] const char qir_version_stamp[] = "QIRFV\x1f" QIR_VERSION_TEXT "\x1e";
}
