#include "ParametrosConexao.h"

#include "platform/Configuracoes.h"

#include <QRegularExpression>
#include <arpa/inet.h>

bool TParametrosConexao::LocalEmbutido(const QString& local) {
    static const QRegularExpression protocolo(QStringLiteral("^(inet[46]?|wnet|xnet)://"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (protocolo.match(local).hasMatch() || local.startsWith(QStringLiteral("\\\\")))
        return false;
    const qsizetype doisPontos = local.indexOf(u':');
    if (doisPontos < 0)
        return true;
    if (doisPontos == 1 && local.at(0).isLetter())
        return true;
    // "host" or "host/port" before the colon; anything that looks like a path means the colon
    // belongs to the file name.
    const QString antes = local.left(doisPontos);
    return antes.isEmpty() || antes.startsWith(u'/') || antes.startsWith(u'.') || antes.contains(u'\\') ||
           antes.count(u'/') > 1;
}

bool TParametrosConexao::LocalNestaMaquina(const QString& local) {
    // ":path" is the settings files' way of naming a local file.
    if (local.startsWith(u':') || LocalEmbutido(local))
        return true;
    static const QRegularExpression servidor(
        QStringLiteral("^(?:(?:inet[46]?|wnet|xnet)://)?(?:\\[([^\\]]*)\\]|([^:/\\\\]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = servidor.match(local);
    const QString host = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QByteArray texto = host.toLatin1();
    in_addr v4{};
    if (inet_pton(AF_INET, texto.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, texto.constData(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

QString TParametrosConexao::AvisoSenhaPadrao() const {
    if (LocalNestaMaquina(local) || senha != Configuracao::SenhaBancoPadrao())
        return QString();
    return QStringLiteral("AVISO: conectando ao servidor %1 com a senha de demonstração do banco; "
                          "gere uma credencial para esta máquina com qir-admin machine LOCAL add no "
                          "servidor e grave-a com qir-admin setup-kiosk, setup-display ou setup-attendant")
        .arg(local.left(local.indexOf(u':')));
}
