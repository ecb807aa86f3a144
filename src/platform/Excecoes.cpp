/*
 * Implements the exception base, keeping a std::string copy of the message so what() returns a
 * pointer valid as long as the exception lives.
 */
#include "Excecoes.h"

Exception::Exception(QString mensagem) : m_mensagem(std::move(mensagem)), m_utf8(m_mensagem.toStdString()) {}

const char* Exception::what() const noexcept {
    return m_utf8.c_str();
}

void Abort() {
    throw EAbort();
}

QString MensagemDe(const std::exception& e) {
    if (const auto* nosso = dynamic_cast<const Exception*>(&e))
        return nosso->Message();
    return QString::fromLocal8Bit(e.what());
}
