#include "untFactorySQL.h"

#include "services/untLib_Mensagem.h"

namespace {
bool Contem(const Exception& e, const char* palavras) {
    return e.Message().toUpper().contains(QLatin1String(palavras));
}
QString AteONulo(const QString& texto) {
    const auto nulo = texto.indexOf(QChar(0));
    return nulo < 0 ? texto : texto.left(nulo);
}
} // namespace

bool EDBException::isPK(const Exception& Ae) { return Contem(Ae, "KEY VIOLATION"); }
bool EDBException::isFK(const Exception& Ae) { return Contem(Ae, "FOREIGN KEY"); }
bool EDBException::isUK(const Exception& Ae) { return Contem(Ae, "UNIQUE"); }
bool EDBException::isCK(const Exception& Ae) { return Contem(Ae, "CHECK"); }
bool EDBException::isNW(const Exception& Ae) { return Contem(Ae, "NETWORK") || Ae.Falha() != FalhaConexao::Nenhuma; }

void EDBException::TrataErroBanco(const Exception& Ae) {
    const QString mensagem = AteONulo(Ae.Message());
    if (isFK(Ae) || isPK(Ae) || isUK(Ae) || isCK(Ae))
        ExibeMensagem(2, QStringLiteral("Erro de Banco de Dados. Mensagem recebida:\r\n") + mensagem, 16);
    else if (isNW(Ae))
        ExibeMensagem(3, QStringLiteral("Erro de conexão com servidor. Mensagem recebida:\r\n") + mensagem, 16);
    else
        ExibeMensagem(10, QStringLiteral("Erro ao realizar esta operacao.\r\nMensagem recebida:\r\n") + mensagem, 16);
}
