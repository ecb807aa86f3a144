#pragma once

#include "platform/DataHora.h"
#include "platform/Excecoes.h"
#include "platform/Texto.h"

#include <QString>
#include <QStringList>

class QObject;
class TPageControl;

// Writes one line to the day's log file when `ativo` is exactly "S". A line that cannot be written
// is lost; the first failure after a good write is reported on standard error. Never raises.
void GravaLog(const QString& texto, const QString& ativo, bool servidor = false);
// The log file a call made now would write to.
QString ArquivoLogDoDia(bool servidor = false);

// Set once by the kiosk when its first connection attempt fails; from then on a recognised
// connection failure ends the process.
extern bool gv_EncerraNaFalhaConexao;

// The application-wide exception handler: reports refused and lost connections (in a box, or to the
// program's destination for connection failures), drops the rest.
class TExcecoes final {
public:
    void ManipulaExcecoes(QObject* Sender, const Exception& E);
};

void OcultaAbas(TPageControl* paginas);
void LimpaFilaTeclado();
void LimpaFilaMouse();
QString DataSQL(TDateTime data);
QString DataHoraSQL(TDateTime dataHora);
// The program file's folder, ending in a separator.
QString PastaAplicacao();
QString LeIni(const QString& arquivo, const QString& secao, const QString& chave, const QString& padrao);
bool SomenteNumeros(const QString& texto);
QString SeparadorScript();
QStringList SeparaScript(const QString& script);
// The statements of a script as the executor runs them: SeparaScript's rules, except that a
// separator inside a quoted text or quoted name belongs to it (values may hold the separator).
QStringList SeparaComandosScript(const QString& script);
// Raises EPrinter when no printer is installed.
QString ImpressoraPadrao();
QStringList SeparaTexto(const QString& texto, QChar delimitador);
