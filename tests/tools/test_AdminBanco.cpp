#include "tools/AdminBanco.h"

#include <gtest/gtest.h>

namespace {

// isql scripts: statements end at the current terminator, which SET TERM changes (to one or more
// characters); terminators inside quoted texts and comments do not count.
TEST(AdminBanco, SeparaComandosComSetTerm) {
    const struct {
        QString script;
        QStringList comandos;
    } casos[] = {
        {"CREATE TABLE A (X INTEGER);\nINSERT INTO A VALUES (1);",
         {"CREATE TABLE A (X INTEGER)", "INSERT INTO A VALUES (1)"}},
        {"INSERT INTO A VALUES (';'); -- fim; sim\n/* ; */ SELECT 1 FROM RDB$DATABASE;",
         {"INSERT INTO A VALUES (';')", "-- fim; sim\n/* ; */ SELECT 1 FROM RDB$DATABASE"}},
        {"SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN EXIT; END^\nSET TERM ; ^\nSELECT 2 FROM RDB$DATABASE;",
         {"CREATE PROCEDURE P AS BEGIN EXIT; END", "SELECT 2 FROM RDB$DATABASE"}},
        {"SET TERM ^^ ;\nCREATE PROCEDURE P AS BEGIN EXIT; END^^\nSET TERM ; ^^\nSELECT 3 FROM RDB$DATABASE;",
         {"CREATE PROCEDURE P AS BEGIN EXIT; END", "SELECT 3 FROM RDB$DATABASE"}},
        {"SET TERM !! ;CREATE PROCEDURE Q AS BEGIN EXIT; END!!SET TERM ;!!SELECT 4 FROM RDB$DATABASE",
         {"CREATE PROCEDURE Q AS BEGIN EXIT; END", "SELECT 4 FROM RDB$DATABASE"}},
        {"-- only a comment;\n", {}},
        {"/* nothing */", {}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TAdminBanco::SeparaComandos(c.script), c.comandos) << c.script.toStdString();
}

} // namespace
