#pragma once

#include "platform/Excecoes.h"

#include <QString>
#include <vector>

// What kind of failure a database error is, derived from the engine's error codes (never from the
// wording, which changes between drivers and versions).
enum class ClasseErroFirebird {
    Recusada,  // the server could not be reached when connecting
    Perdida,   // an established connection broke (network, server shut down, attachment killed)
    Conflito,  // update conflict, deadlock or lock conflict (SQLSTATE 40001): worth a retry
    Restricao, // primary/unique/foreign key, CHECK or NOT NULL violated
    Outra,
};

// A database error: the engine's full message text (every line, joined with "\n" as the engine
// formats them), its error codes, the SQLSTATE and the class derived from the codes.
// Errors raised by this layer itself (e.g. a character the connection cannot carry) have no codes.
class EFirebird final : public Exception {
public:
    explicit EFirebird(QString mensagem, std::vector<long> codigos = {}, QString sqlState = {},
                       ClasseErroFirebird classe = ClasseErroFirebird::Outra);

    const std::vector<long>& Codigos() const { return m_codigos; }
    bool TemCodigo(long codigo) const;
    const QString& SqlState() const { return m_sqlState; }
    ClasseErroFirebird Classe() const { return m_classe; }
    // The server refused the user and password (a wrong password, or a user dropped).
    bool LoginRecusado() const;
    // The database's own exception `nome` (CREATE EXCEPTION), raised by a procedure or trigger.
    bool ExcecaoDoBanco(const QString& nome) const;
    // An embedded database that another process of this machine holds open.
    bool AbertoPorOutroProcesso() const;
    FalhaConexao Falha() const override;

    // The failed operation certainly changed nothing in the database: it failed while starting a
    // transaction, or inside a read-only one. Such an operation may run again on a new connection.
    bool SemEfeito() const { return m_semEfeito; }
    void MarcaSemEfeito() { m_semEfeito = true; }

private:
    std::vector<long> m_codigos;
    QString m_sqlState;
    ClasseErroFirebird m_classe;
    bool m_semEfeito = false;
};

// The class of an error given its codes. `anexando`: the error came from an attach (a network
// failure there means the server refused or could not be reached; later it means a lost link).
ClasseErroFirebird ClassificaErroFirebird(const std::vector<long>& codigos, bool anexando);
