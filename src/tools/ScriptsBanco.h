#pragma once

#include <QString>
#include <vector>

// The SQL files of db/ (migrations and demo data) built into the program.
struct TScriptBanco {
    QString nome; // path below db/, e.g. "migrations/001_schema.sql"
    QString texto;
};
const std::vector<TScriptBanco>& ScriptsBanco();
