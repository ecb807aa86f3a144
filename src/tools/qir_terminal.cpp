// qir-terminal: the attendant's program (a window, or one command for scripts and technicians).
#include "terminal/ProgramaTerminal.h"

int main(int argc, char** argv) {
    return ExecutaTerminal(argc, argv);
}
