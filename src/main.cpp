#include "kiosk/untPrograma.h"
#include "platform/Aplicacao.h"

int main(int argc, char** argv) {
    GarantePastaRuntime();
    TAplicacaoQt app(argc, argv);
    return ExecutaQuiosque(app);
}
