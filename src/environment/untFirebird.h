#pragma once

#include <QString>
#include <exception>

class TSQLConnection;

// The process-wide database location; the marker "CARREGAR" makes the next connection read it
// from the settings files.
extern QString CaminhoBanco;

// Turns a connection component into a working connection to the family's database.
class TFirebird final {
public:
    static bool CriaConexao(TSQLConnection* p_SQLConnection, const QString& p_ServerCharSet,
                            bool p_BancoUsuario);
    static bool ConectaBanco(TSQLConnection* p_SQLCon);
    static bool DesconectaBanco(TSQLConnection* p_SQLCon);

    // The error of the latest failed ConectaBanco (empty after a success), for callers that must
    // tell a refused server from other failures.
    static std::exception_ptr UltimoErro();
    // Section of dbxconnections.ini for a program folder: the first product word found in it.
    static QString SecaoDbxConnections(const QString& pastaPrograma);
    // The location as the settings files give it (step that runs when CaminhoBanco is to be loaded).
    static QString LeLocalBanco();
    // Starts attaching, in the background, to the database the settings files name, so that a
    // program's start-up work overlaps the attach; CriaConexao with the same character set then
    // takes that attachment. Settings without a database: nothing happens here.
    static void PreparaConexao(const QString& p_ServerCharSet);
};
