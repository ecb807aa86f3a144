#include "platform/Aplicacao.h"

#include <gtest/gtest.h>

#include <QLocale>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    // Death tests re-run this program; "threadsafe" keeps Qt's threads out of the forked child.
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    TAplicacao app(argc, argv);
    return RUN_ALL_TESTS();
}
