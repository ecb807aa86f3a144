#include "kiosk/Programa.h"
#include "platform/gui/Aplicacao.h"

int main(int argc, char** argv) {
    GarantePastaRuntime();
    TAplicacaoQt app(argc, argv);
    return ExecutaQuiosque(app);
}
