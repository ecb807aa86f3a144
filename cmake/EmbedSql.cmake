# Writes a C++ source that holds the SQL files of db/ as raw strings, in file-name order.
# Inputs: SQL_ROOT (the db folder), OUTPUT (the .cpp to write).
file(GLOB_RECURSE sql_files RELATIVE ${SQL_ROOT} ${SQL_ROOT}/*.sql)
list(SORT sql_files)
set(body "// Generated from the files of db/ at build time. Do not edit.\n#include \"tools/ScriptsBanco.h\"\n\nconst std::vector<TScriptBanco>& ScriptsBanco() {\n    static const std::vector<TScriptBanco> scripts = {\n")
foreach(f IN LISTS sql_files)
  file(READ ${SQL_ROOT}/${f} content)
  string(APPEND body "        {QStringLiteral(\"${f}\"), QString::fromUtf8(R\"QIRSQL(${content})QIRSQL\")},\n")
endforeach()
string(APPEND body "    };\n    return scripts;\n}\n")
file(WRITE ${OUTPUT}.tmp "${body}")
configure_file(${OUTPUT}.tmp ${OUTPUT} COPYONLY)
