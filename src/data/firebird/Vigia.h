#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdint>

namespace Firebird {
class IAttachment;
}

// A bound on how long one call to a database server may block its thread. While an object of
// this class lives, a watchdog thread watches the call on `anexo`; when the bound passes first,
// it cuts the attachment's link (the engine's "abort" cancel), so that the blocked call returns
// at once with a lost connection. A stalled network or a hung server then costs the caller the
// bound, not the length of the stall. The attachment is unusable afterwards.
class TPrazoChamada final {
public:
    // No bound when prazoMs <= 0 or anexo is null.
    TPrazoChamada(Firebird::IAttachment* anexo, int prazoMs);
    ~TPrazoChamada();
    Q_DISABLE_COPY_MOVE(TPrazoChamada)

    // The bound passed and the link was cut.
    bool Estourou() const;

private:
    std::uint64_t m_id = 0;
};

// A server that just let a call run out of its bound is taken for silent during one more bound:
// calls and attaches to that location fail at once instead of waiting again, so that a stalled
// network costs a kiosk's touch one bound, not one per call.
void RegistraServidorCalado(const QString& local, int prazoMs);
bool ServidorCalado(const QString& local);
