// qir-painel: the call display on the waiting room's TV.
#include "display/ProgramaPainel.h"

int main(int argc, char** argv) {
    return ExecutaPainel(argc, argv);
}
