#pragma once

#include <QString>
#include <QStringList>
#include <functional>

struct ParametrosMensagem;

// Shows the common message dialog modally and returns the code of the button that closed it
// (1 OK, 2 Cancel, 4 Retry, 6 Yes, 7 No), or 10 when the confirmation box was ticked.
// tipo: icon value (0/16 error, 32 question, 48/64 information) plus button set (0 OK, 1 OK/Cancel,
// 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel). An empty `legendas` means no custom captions.
// botaoPadrao: 0 the first button shown, 256 the second, 512 the third.
int ExibeMensagem(int numero, const QString& texto, int tipo, const QString& textoConfirmacao = QString(),
                  const QString& caminhoArquivo = QString(), int tempoEsperaMs = 0,
                  const QStringList& legendas = QStringList(), int botaoPadrao = 0);

// The same with every setting, among them the area the box must leave visible.
int ExibeMensagem(const ParametrosMensagem& parametros);

// A failure to reach the database, in the message box (error icon, OK) unless the program has a
// destination for such failures: a program that nobody at the machine may answer (the kiosk) says it
// its own way and keeps the details for the log. Returns what ExibeMensagem returns, 0 when the
// destination took it.
int AvisaFalhaConexao(int numero, const QString& texto);
// Hands such a failure to the program's destination; false when it has none.
bool EntregaFalhaConexao(const QString& texto);
// An empty destination brings the box back.
void DefineDestinoFalhaConexao(std::function<void(const QString& detalhes)> destino);

// Text put in front of the caller's text for some message numbers; empty for the others.
QString TextoMensagemPadrao(int numero);
