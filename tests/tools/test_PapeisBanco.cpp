// The grants the migrations make and the list of them the code keeps are one and the same.
#include "data/firebird/Anexo.h"
#include "support/BancoTeste.h"
#include "tools/AdminBanco.h"
#include "tools/PapeisBanco.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {

// Each grant is rendered as "grantee: PRIVILEGE OBJECT[.column]". Trigger and procedure grantees
// get a TRIGGER or PROCEDURE prefix, and roles appear by bare name. The list is sorted so the
// comparison does not depend on the order the server returns rows in.
QStringList DireitosNoBanco(TAnexo& anexo) {
    // Firebird keeps privileges as single letters; a letter missing from this table passes through
    // unchanged.
    static const QHash<QString, QString> privilegios = {{"S", "SELECT"},    {"I", "INSERT"},  {"U", "UPDATE"},
                                                        {"D", "DELETE"},    {"X", "EXECUTE"}, {"G", "USAGE"},
                                                        {"R", "REFERENCES"}};
    // Grantees: 2 trigger, 5 procedure, 13 role; "M" is a role given to a user (a machine).
    TDataSet d = anexo.Consulta(QStringLiteral(
        "SELECT TRIM(RDB$USER), RDB$USER_TYPE, TRIM(RDB$PRIVILEGE), TRIM(RDB$RELATION_NAME), "
        "TRIM(RDB$FIELD_NAME) "
        "FROM RDB$USER_PRIVILEGES WHERE RDB$USER_TYPE IN (2, 5, 13) AND RDB$PRIVILEGE <> 'M'"));
    QStringList linhas;
    for (d.First(); !d.Eof(); d.Next()) {
        const int tipo = d.Fields(1).AsInteger();
        const QString quem = tipo == 2   ? QStringLiteral("TRIGGER ") + d.Fields(0).AsString()
                             : tipo == 5 ? QStringLiteral("PROCEDURE ") + d.Fields(0).AsString()
                                         : d.Fields(0).AsString();
        // Column-level grants add the field. For example, UPDATE on one column of a table becomes
        // "ROLE: UPDATE TABLE.COLUMN".
        const QString coluna = d.Fields(4).IsNull() ? QString() : u'.' + d.Fields(4).AsString();
        linhas << quem + QStringLiteral(": ") +
                      privilegios.value(d.Fields(2).AsString(), d.Fields(2).AsString()) + u' ' +
                      d.Fields(3).AsString() + coluna;
    }
    linhas.sort();
    return linhas;
}

// Exact equality catches both extra and missing grants. A listed role that has no grants would not
// show up in that comparison, so the loop checks each role in RDB$ROLES.
TEST(PapeisBanco, MigracoesConcedemExatamenteALista) {
    BancoTeste banco;
    TAnexo anexo(TAdminBanco::ParametrosDoLocal(banco.CaminhoBanco()));
    EXPECT_EQ(DireitosNoBanco(anexo), PapeisBanco::Direitos());
    for (const PapeisBanco::TPapel& p : PapeisBanco::Papeis())
        EXPECT_FALSE(anexo.Consulta("SELECT 1 FROM RDB$ROLES WHERE RDB$ROLE_NAME = ?", {p.papel}).IsEmpty())
            << p.papel.toStdString();
}

} // namespace
