/*
 * Gathers shared helpers: a daily log writer, the application-wide exception handler, date text
 * for SQL, INI reading, script splitting, and a few input and printer utilities. Logging runs
 * through three functions. GravaLog picks the failure policy, EscreveLinhaLog creates the folder,
 * file and line, and ContinuaEmLatin1 decides the encoding per day file. ManipulaExcecoes logs
 * refused and lost connections through GravaLog and hands them to the failure destination or a
 * message box. It ends the process when gv_EncerraNaFalhaConexao is set.
 */
#include "untLib_Funcoes.h"

#include "platform/ArquivoIni.h"
#include "platform/Texto.h"
#include "platform/gui/Aplicacao.h"
#include "platform/gui/CaixaMensagem.h"
#include "platform/gui/ControlePaginas.h"
#include "platform/gui/FilaEntrada.h"
#include "untLib_Mensagem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPrinterInfo>
#include <QStringDecoder>
#include <cstdio>

// Read only by ManipulaExcecoes. While it is false, a connection failure is reported and logged
// but does not trigger the EncerraProcesso(1) call.
bool gv_EncerraNaFalhaConexao = false;

QString PastaAplicacao() {
    return PastaExecutavel();
}

// The date text loses the locale's date separator and any '/'. A date shown as dd/MM/yyyy becomes
// ddMMyyyy, giving LOG/Log_ddMMyyyy.txt, or LOG/Log_SrvddMMyyyy.txt for the server.
QString ArquivoLogDoDia(bool servidor) {
    QString data = DateToStr(Hoje());
    data.remove(FormatSettings().DateSeparator);
    data.remove(u'/');
    return PastaAplicacao() + QStringLiteral("LOG") +
           (servidor ? QStringLiteral("/Log_Srv") : QStringLiteral("/Log_")) + data + QStringLiteral(".txt");
}

namespace {

// Set after a failed write has been reported on standard error; cleared by the next good one.
bool gFalhaLogAvisada = false;

// Log files are UTF-8. A day file that an older version began in Latin-1 (its bytes are not valid
// UTF-8) goes on in Latin-1 until the day changes, so no file mixes the two. Decided once per file.
bool ContinuaEmLatin1(const QString& caminho) {
    // Statics shared by every caller and guarded by the mutex. The remembered file and its
    // decision survive between lines, and concurrent writers see one consistent decision.
    static QMutex trava;
    static QString arquivoVisto;
    static bool latin1 = false;
    const QMutexLocker guarda(&trava);
    QFile existente(caminho);
    // A missing or empty file (size 0) starts in UTF-8 and becomes the remembered file. A
    // non-empty file is read only when it differs from the remembered one, so later lines reuse
    // the decision. If that open fails, the previous decision stays.
    if (existente.size() == 0) {
        arquivoVisto = caminho;
        latin1 = false;
    } else if (caminho != arquivoVisto && existente.open(QIODevice::ReadOnly)) {
        arquivoVisto = caminho;
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString texto = utf8.decode(existente.readAll()); // decoding happens on conversion
        Q_UNUSED(texto);
        // hasError is set when any byte sequence in the file was not valid UTF-8.
        latin1 = utf8.hasError();
    }
    return latin1;
}

void EscreveLinhaLog(const QString& texto, bool servidor) {
    const QString pasta = PastaAplicacao() + QStringLiteral("LOG");
    // mkpath also succeeds when the folder already exists, so this raises only when the folder
    // cannot be created.
    if (!QDir().mkpath(pasta))
        throw EInOutError(QStringLiteral("Não foi possível criar a pasta de log %1").arg(pasta));
    QFile arquivo(ArquivoLogDoDia(servidor));
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append))
        throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo de log %1: %2")
                              .arg(arquivo.fileName(), arquivo.errorString()));
    // Each line is the time, two spaces, the text and CR LF, whatever the platform.
    const QString textoLinha = TimeToStr(Agora()) + QStringLiteral("  ") + texto + QStringLiteral("\r\n");
    QByteArray linha = ContinuaEmLatin1(arquivo.fileName()) ? textoLinha.toLatin1() : textoLinha.toUtf8();
    // A line containing "SISTEMA FINALIZADO" is followed by an extra line of spaces.
    if (texto.contains(QStringLiteral("SISTEMA FINALIZADO")))
        linha += "   \r\n";
    // A full disk shows only when the buffer reaches the file.
    if (arquivo.write(linha) != linha.size() || !arquivo.flush())
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo de log %1: %2")
                              .arg(arquivo.fileName(), arquivo.errorString()));
}

} // namespace

// Only the exact text "S" enables logging, so "s" or "Sim" write nothing. Every EInOutError from
// EscreveLinhaLog is caught here, so GravaLog itself does not pass on a write failure.
void GravaLog(const QString& texto, const QString& ativo, bool servidor) {
    if (ativo != QStringLiteral("S"))
        return;
    // The log is a diagnostic record: it never stops the program. A failure is said once on
    // standard error (the journal, under a service manager) until the log works again.
    try {
        EscreveLinhaLog(texto, servidor);
        // A good write rearms the report, so the next failure is again printed once.
        gFalhaLogAvisada = false;
    } catch (const EInOutError& e) {
        // After the first report, each further failure is dropped silently, line included.
        if (gFalhaLogAvisada)
            return;
        gFalhaLogAvisada = true;
        std::fprintf(stderr,
                     "KORVA QIR: %s; o log fica sem as linhas seguintes até voltar a ser gravado. "
                     "Linha perdida: %s\n",
                     qUtf8Printable(e.Message()), qUtf8Printable(texto));
        std::fflush(stderr);
    }
}

// Any other exception is ignored; only a refused or lost connection, recognised by its text or by
// Falha(), is reported. The read-error text is checked first and only logged, so such a message
// never reaches the box, even if it also mentions a refused connection.
void TExcecoes::ManipulaExcecoes(QObject* /*Sender*/, const Exception& E) {
    const QString& mensagem = E.Message();
    if (mensagem.contains(QStringLiteral("Remote error: Error reading data from the connection"))) {
        GravaLog(QStringLiteral("Remote error: Error reading data from the connection"), QStringLiteral("S"));
        return;
    }
    QString aviso;
    if (mensagem.contains(QStringLiteral("Connection refused")) || E.Falha() == FalhaConexao::Recusada)
        aviso = QStringLiteral("Não foi possível se conectar com o servidor.\r\n"
                               "Verifique sua conexão de rede e se o servidor está em execução.\r\n\r\n");
    else if (E.Falha() == FalhaConexao::Perdida)
        aviso = QStringLiteral("A conexão com o Servidor foi perdida.\r\n"
                               "Verifique sua conexão de rede e tente novamente.\r\n\r\n");
    else
        return;
    // A destination set by the program replaces the box. The log line is written either way.
    if (!EntregaFalhaConexao(aviso + mensagem))
        MostraCaixaMensagem(aviso + mensagem, QStringLiteral("Erro"), IconeCaixa::Erro);
    GravaLog(QStringLiteral("Connection refused: ") + mensagem, QStringLiteral("S"));
    // Ending for a failure: a status a service manager can tell from a stop, and the reason in its
    // journal.
    if (gv_EncerraNaFalhaConexao) {
        // The reason goes to standard error, prefixed with the program file's name, before
        // EncerraProcesso(1).
        std::fprintf(stderr, "%s: %s\n",
                     qUtf8Printable(QFileInfo(QCoreApplication::applicationFilePath()).fileName()),
                     qUtf8Printable(UmaLinha(aviso + mensagem)));
        EncerraProcesso(1);
    }
    Abort();
}

void OcultaAbas(TPageControl* paginas) {
    for (int i = 0; i < paginas->PageCount(); ++i)
        paginas->SetTabVisible(i, false);
}

void LimpaFilaTeclado() {
    DescartaTecladoPendente();
}

void LimpaFilaMouse() {
    DescartaMousePendente();
}

// The date is always year first with '/' separators, yyyy/MM/dd, whatever the locale. DataHoraSQL
// appends a space and TimeToStr's time.
QString DataSQL(TDateTime data) {
    return ParaQDate(data).toString(QStringLiteral("yyyy/MM/dd"));
}

QString DataHoraSQL(TDateTime dataHora) {
    return DataSQL(dataHora) + u' ' + TimeToStr(dataHora);
}

QString LeIni(const QString& arquivo, const QString& secao, const QString& chave, const QString& padrao) {
    return TIniFile(arquivo).ReadString(secao, chave, padrao);
}

// Empty text is not numeric. Only ASCII 0 to 9 count, so "12a" and "-5" fail while "007" passes.
bool SomenteNumeros(const QString& texto) {
    if (texto.isEmpty())
        return false;
    for (const QChar c : texto)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString SeparadorScript() {
    return QStringLiteral(" |#|@|*|");
}

// Without a separator, the whole script is one part, blank or not. Otherwise parts are cut at each
// separator until the rest is blank. "A |#|@|*|B |#|@|*|  " gives {"A", "B"}: the blank tail is
// dropped, but a blank part between two separators is kept.
QStringList SeparaScript(const QString& script) {
    const QString kSeparador = SeparadorScript();
    if (!script.contains(kSeparador))
        return {script};
    QStringList partes;
    QString resto = script;
    while (!Trim(resto).isEmpty()) {
        const auto pos = resto.indexOf(kSeparador);
        if (pos < 0) {
            partes << resto;
            break;
        }
        partes << resto.left(pos);
        resto = resto.mid(pos + kSeparador.size());
    }
    return partes;
}

// Walks the script once. When FimDoTextoCitadoSql reports an end beyond i, the scan jumps there,
// so a separator inside that span is not cut.
QStringList SeparaComandosScript(const QString& script) {
    const QString kSeparador = SeparadorScript();
    QStringList partes;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < script.size();) {
        if (const qsizetype fimCitado = FimDoTextoCitadoSql(script, i); fimCitado > i)
            i = fimCitado;
        else if (QStringView(script).sliced(i).startsWith(kSeparador)) {
            partes << script.mid(inicio, i - inicio);
            i += kSeparador.size();
            inicio = i;
        } else
            ++i;
    }
    // The tail after the last separator is kept only when it is not blank. A script with no
    // separator still yields one part, even an empty one.
    const QString resto = script.mid(inicio);
    if (partes.isEmpty() || !Trim(resto).isEmpty())
        partes << resto;
    return partes;
}

// Falls back to the first installed printer when the system names no default.
QString ImpressoraPadrao() {
    const QString padrao = QPrinterInfo::defaultPrinterName();
    if (!padrao.isEmpty())
        return padrao;
    const QStringList impressoras = QPrinterInfo::availablePrinterNames();
    if (impressoras.isEmpty())
        throw EPrinter(QStringLiteral("Nenhuma impressora instalada"));
    return impressoras.front();
}

QStringList SeparaTexto(const QString& texto, QChar delimitador) {
    // One pass: a terminal's queue text can hold many thousand pieces.
    QStringList partes;
    qsizetype inicio = 0;
    qsizetype pos;
    // Text after the last delimiter is not returned. "a;;b;" gives {"a", "", "b"}, "a;b;c" gives
    // {"a", "b"}, and text without a delimiter gives an empty list.
    while ((pos = texto.indexOf(delimitador, inicio)) >= 0) {
        partes << texto.mid(inicio, pos - inicio);
        inicio = pos + 1;
    }
    return partes;
}
