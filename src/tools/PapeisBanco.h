#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The database roles the programs attach with, and every right the migrations grant in the office's
// database to a role, a procedure or a trigger. The owner of the objects (qir-admin, the migrations)
// holds everything and is not listed. This list and db/migrations/012_papeis.sql must say the same:
// a test reads the grants of a new database and compares them with Direitos().
namespace PapeisBanco {

struct TPapel {
    QString tipo;  // the kind of machine as qir-admin machine names it: quiosque, terminal, painel, web
    QString papel; // the SQL role
};

// The four roles, one per program.
const std::vector<TPapel>& Papeis();
// The role of a kind of machine; none for an unknown kind.
std::optional<TPapel> PapelDoTipo(const QString& tipo);
// Whether `papel` is one of the programs' roles (upper case, as the engine stores it).
bool PapelConhecido(const QString& papel);

// One line per right, sorted: "GRANTEE: PRIVILEGE OBJECT" or, for a column's right,
// "GRANTEE: PRIVILEGE OBJECT.COLUMN". GRANTEE is a role's name, or "PROCEDURE name" or
// "TRIGGER name"; PRIVILEGE is SELECT, INSERT, UPDATE, DELETE, EXECUTE or USAGE.
QStringList Direitos();

} // namespace PapeisBanco
