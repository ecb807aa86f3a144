// qir-web: the manager's live dashboard and reports in the browser.
#include "web/ProgramaWeb.h"

int main(int argc, char** argv) {
    return ExecutaWeb(argc, argv);
}
