// Script splitting. Any text: the pieces put back together with their separators give the text
// again (up to a blank end), and without quotes the executor's split is SeparaScript's. Values
// quoted with QuotedStr read back as the values, and statements holding them come apart whole,
// whatever separator or terminator the values contain. Input: lines; the first is also taken as
// a whole script.
#include "Fuzz.h"
#include "platform/Texto.h"
#include "services/untLib_Funcoes.h"
#include "tools/AdminBanco.h"

namespace {

// The pieces and their separators give the script back; what follows the last piece is empty
// or a separator and blanks.
void VoltaAoScript(const QStringList& partes, const QString& script) {
    const QString juntas = partes.join(SeparadorScript());
    QIR_EXIGE(script.startsWith(juntas), script);
    const QString resto = script.mid(juntas.size());
    QIR_EXIGE(resto.isEmpty() || (resto.startsWith(SeparadorScript()) &&
                                  Trim(resto.mid(SeparadorScript().size())).isEmpty()),
              script);
}

// The value of a quoted text as the engine reads it: quoted parts one after another, each doubled
// quote between them standing for one quote.
QString LeTextoCitado(const QString& literal) {
    QStringList partes;
    for (qsizetype i = 0; i < literal.size();) {
        QIR_EXIGE(literal[i] == u'\'', literal);
        const qsizetype fim = FimDoTextoCitadoSql(literal, i);
        QIR_EXIGE(fim > i + 1 && literal[fim - 1] == u'\'', literal);
        partes << literal.mid(i + 1, fim - i - 2);
        i = fim;
    }
    return partes.join(u'\'');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QString script = QString::fromUtf8(Bytes(dados, tamanho));
    VoltaAoScript(SeparaScript(script), script);
    const QStringList comandos = SeparaComandosScript(script);
    VoltaAoScript(comandos, script);
    if (!script.contains(u'\'') && !script.contains(u'"'))
        QIR_EXIGE(comandos == SeparaScript(script), script);
    TAdminBanco::SeparaComandos(script);

    const QStringList valores = script.split(u'\n');
    QStringList insercoes;
    QStringList selecoes;
    for (const QString& valor : valores) {
        const QString citado = QuotedStr(valor);
        QIR_EXIGE(LeTextoCitado(citado) == valor, valor);
        insercoes << QStringLiteral("INSERT INTO T (V) VALUES (%1)").arg(citado);
        selecoes << QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(citado);
    }
    const QString separador = SeparadorScript();
    QIR_EXIGE(SeparaComandosScript(insercoes.join(separador) + separador) == insercoes, script);

    static const QStringList terminadores = {QStringLiteral(";"), QStringLiteral("^"), QStringLiteral("^^"),
                                             QStringLiteral("!!"), QStringLiteral("@@@")};
    const QString terminador = terminadores[valores.size() % terminadores.size()];
    QString isql;
    if (terminador != QLatin1String(";"))
        isql += QStringLiteral("SET TERM %1 ;\n").arg(terminador);
    for (const QString& selecao : selecoes)
        isql += selecao + terminador + u'\n';
    if (terminador != QLatin1String(";"))
        isql += QStringLiteral("SET TERM ; %1\n").arg(terminador);
    QIR_EXIGE(TAdminBanco::SeparaComandos(isql) == selecoes, isql);
    return 0;
}
