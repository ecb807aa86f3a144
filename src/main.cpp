#include "kiosk/untPrograma.h"
#include "platform/Aplicacao.h"

int main(int argc, char** argv) {
    TAplicacaoQt app(argc, argv);
    return ExecutaQuiosque(app);
}
