#pragma once

#include "platform/Excecoes.h"

// Classifies a database error by the words of its message and shows the user one of three
// standard messages.
class EDBException final : public Exception {
public:
    using Exception::Exception;

    static bool isPK(const Exception& Ae);
    static bool isFK(const Exception& Ae);
    static bool isUK(const Exception& Ae);
    static bool isCK(const Exception& Ae);
    // A network failure: the words, or a refused or lost connection whatever its wording.
    static bool isNW(const Exception& Ae);
    static void TrataErroBanco(const Exception& Ae);
};
