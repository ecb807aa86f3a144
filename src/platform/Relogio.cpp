/*
 * Sets the system clock through a replaceable function, or clock_settime when none is installed,
 * to whole seconds with milliseconds dropped.
 */
#include "Relogio.h"

#include <ctime>

namespace {
AjustadorRelogio& Ajustador() {
    static AjustadorRelogio a;
    return a;
}
} // namespace

bool DefineRelogioLocal(const QDateTime& local) {
    if (Ajustador())
        return Ajustador()(local);
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(local.toSecsSinceEpoch());
    ts.tv_nsec = 0;
    return clock_settime(CLOCK_REALTIME, &ts) == 0;
}

void DefineAjustadorRelogio(AjustadorRelogio ajustador) {
    Ajustador() = std::move(ajustador);
}
