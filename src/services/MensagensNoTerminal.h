#pragma once

// For programs with nobody at the screen (benchmarks, test helper processes): every message and
// box goes to stderr and is answered at once with OK; an input box keeps its default text.
void DesviaMensagensParaTerminal();
