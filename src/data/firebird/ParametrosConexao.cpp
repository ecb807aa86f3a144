/*
 * Classifies a connection location text. LocalEmbutido decides whether it names a host at all;
 * LocalNestaMaquina and ServidorDoLocal start from that answer and then pull the host, and the
 * port, out with regular expressions. AvisoSenhaPadrao relies on LocalNestaMaquina, and no name is
 * resolved anywhere.
 */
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
    // A colon at index 1 right after a letter, as in C:\dados, marks a drive.
    if (doisPontos == 1 && local.at(0).isLetter())
        return true;
    // "host" or "host/port" before the colon; anything that looks like a path means the colon
    // belongs to the file name.
    const QString antes = local.left(doisPontos);
    // For example srv01 and srv01/3051 are hosts (false), while /dados, ./x, a\b and a/b/c show
    // that the colon belongs to a path (true).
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
    // Group 1 holds a bracketed IPv6 host, group 2 a plain name stopped by ':', '/' or '\'; a
    // location with neither yields an empty host, which none of the checks below accepts.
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

TServidorBanco TParametrosConexao::ServidorDoLocal(const QString& local) {
    constexpr int kPortaPadrao = 3050;
    if (local.startsWith(u':') || LocalEmbutido(local))
        return {};
    // "host/port:path" (the port after a slash), or a URL with "host:port/path".
    static const QRegularExpression classico(QStringLiteral(R"(^(?:\[([^\]]*)\]|([^:/\\]+))(?:/(\d+))?:)"));
    static const QRegularExpression url(
        QStringLiteral(R"(^(?:inet[46]?|wnet|xnet)://(?:\[([^\]]*)\]|([^:/\\]+))(?::(\d+))?)"),
        QRegularExpression::CaseInsensitiveOption);
    auto m = url.match(local);
    if (!m.hasMatch())
        m = classico.match(local);
    if (!m.hasMatch())
        return {local.left(local.indexOf(u':')), kPortaPadrao};
    const QString host = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    const int porta = m.captured(3).toInt();
    return {host, porta > 0 ? porta : kPortaPadrao};
}

QString TServidorBanco::Descricao() const {
    return Embutido() ? QStringLiteral("banco embutido")
                      : QStringLiteral("%1 porta: %2").arg(host).arg(porta);
}

QString TParametrosConexao::AvisoSenhaPadrao() const {
    // No warning for a database on this machine or when the password differs from the configured
    // default; the host shown is the text before the first colon.
    if (LocalNestaMaquina(local) || senha != Configuracao::SenhaBancoPadrao())
        return QString();
    return QStringLiteral("AVISO: conectando ao servidor %1 com a senha de demonstração do banco; "
                          "gere uma credencial para esta máquina com qir-admin machine LOCAL add no "
                          "servidor e grave-a com qir-admin setup-kiosk, setup-display ou setup-attendant")
        .arg(local.left(local.indexOf(u':')));
}
