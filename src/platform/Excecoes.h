#pragma once

#include <QString>
#include <exception>
#include <string>

// Failures travel as exceptions. Every exception of ours carries a user-readable message;
// the application-wide handler looks at the message and at the connection-failure kind.

enum class FalhaConexao {
    Nenhuma,
    Recusada, // the server could not be reached at all
    Perdida,  // an established connection broke
};

class Exception : public std::exception {
public:
    explicit Exception(QString mensagem);
    ~Exception() override = default;

    const QString& Message() const { return m_mensagem; }
    const char* what() const noexcept override;
    // Refused and lost database connections answer here; everything else is Nenhuma.
    virtual FalhaConexao Falha() const { return FalhaConexao::Nenhuma; }

private:
    QString m_mensagem;
    std::string m_utf8;
};

// The silent abort: abandons the action in progress without any message.
class EAbort final : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

class EConvertError final : public Exception {
public:
    using Exception::Exception;
};

class EInvalidCast final : public Exception {
public:
    using Exception::Exception;
};

class EInOutError final : public Exception {
public:
    using Exception::Exception;
};

class EPropertyError final : public Exception {
public:
    using Exception::Exception;
};

class EPrinter final : public Exception {
public:
    using Exception::Exception;
};

// A command-line argument with a value the command cannot take (a usage error, not a failure).
class EUsoIncorreto final : public Exception {
public:
    using Exception::Exception;
};

// Raised by an operation that a class deliberately leaves unimplemented.
class EAbstractError final : public Exception {
public:
    EAbstractError() : Exception(QStringLiteral("Abstract Error")) {}
};

// Raises the silent abort.
[[noreturn]] void Abort();

// The message of any exception: ours carry a user-readable one, others their what() text.
QString MensagemDe(const std::exception& e);
