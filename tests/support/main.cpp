#include "platform/gui/Aplicacao.h"

#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    // Death tests re-run this program; "threadsafe" keeps Qt's threads out of the forked child.
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    // Each suite is built with its own platform (the kiosk's has a full-HD screen), whatever the
    // caller's environment says: the tests measure widgets on that screen.
    qputenv("QT_QPA_PLATFORM", QIR_TEST_PLATFORM);
    if (qEnvironmentVariableIsEmpty("QIR_BANCO_MODELO"))
        qputenv("QIR_BANCO_MODELO", QIR_BANCO_MODELO_PADRAO);
    GarantePastaRuntime();
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    TAplicacaoQt app(argc, argv);
    return RUN_ALL_TESTS();
}
