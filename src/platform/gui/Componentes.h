#pragma once

#include <QtGlobal>

class QObject;

// The platform's Tag: an integer every component carries (9999 marks controls the kiosk's
// re-layout and button removal leave alone).
int Tag(const QObject* componente);
void DefineTag(QObject* componente, int tag);

// The screen cursor: the hourglass while the program works, the default otherwise.
enum class CursorTela { Padrao, Ampulheta, EsperaBanco };
void DefineCursorTela(CursorTela cursor);
CursorTela CursorTelaAtual();

// Shows the given cursor for a scope and restores the default at its end, also on failure.
class TCursorOcupado final {
public:
    explicit TCursorOcupado(CursorTela cursor = CursorTela::Ampulheta) { DefineCursorTela(cursor); }
    ~TCursorOcupado() { DefineCursorTela(CursorTela::Padrao); }
    Q_DISABLE_COPY_MOVE(TCursorOcupado)
};

// Layout arithmetic rounds to the nearest integer, ties to the even one (2.5 -> 2, 3.5 -> 4).
int ArredondaPar(double valor);
