#pragma once

#include "platform/Excecoes.h"

// A step of the update could not be done (the archive does not extract, the program cannot be
// replaced): nothing of the running version was changed, and the message says why.
class EAtualizacao final : public Exception {
public:
    using Exception::Exception;
};
