#include "ParametrosConexao.h"

#include <QRegularExpression>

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
