#pragma once

#include <QDateTime>
#include <functional>

// Setting the machine's clock, behind one function. Tests always install a replacement and never
// touch the real clock.
using AjustadorRelogio = std::function<bool(const QDateTime& local)>;

// Returns false when the system refused (missing privilege).
bool DefineRelogioLocal(const QDateTime& local);
void DefineAjustadorRelogio(AjustadorRelogio ajustador); // empty: the real clock
