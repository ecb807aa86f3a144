#include "kiosk/Programa.h"
#include "platform/gui/Aplicacao.h"
#include "update/SubstituicaoExecutavel.h"

int main(int argc, char** argv) {
    // Started by an update to put the new version in place of this one.
    if (EhConclusaoSubstituicao(argc, argv))
        return ExecutaConclusaoSubstituicao(argc, argv);
    GarantePastaRuntime();
    TAplicacaoQt app(argc, argv);
    return ExecutaQuiosque(app);
}
