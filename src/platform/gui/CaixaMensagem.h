#pragma once

#include <QString>
#include <functional>

// The platform's standard message box and input box, each behind one function so that tests
// can capture them instead of waiting for a click.
enum class IconeCaixa { Nenhum, Informacao, Aviso, Erro, Pergunta };

void MostraCaixaMensagem(const QString& texto, const QString& titulo, IconeCaixa icone);

// While a program starts unattended (a kiosk under a service manager), a box that waits for a
// click would keep it from ending: with a bound set, every box without a time of its own closes by
// itself after that many milliseconds. 0 (the default) waits for the click.
void DefinePrazoCaixas(int ms);
int PrazoCaixas();

// Returns the answer, or the pre-filled text when the box is cancelled.
QString PedeTexto(const QString& titulo, const QString& rotulo, const QString& padrao);

using InterceptadorCaixa = std::function<void(const QString& texto, const QString& titulo, IconeCaixa icone)>;
using InterceptadorPedeTexto =
    std::function<QString(const QString& titulo, const QString& rotulo, const QString& padrao)>;

// An empty function restores the real boxes.
void DefineInterceptadorCaixa(InterceptadorCaixa interceptador);
void DefineInterceptadorPedeTexto(InterceptadorPedeTexto interceptador);
