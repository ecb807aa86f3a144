#pragma once

#include "kiosk/ufrmPrincipal.h"
#include "support/BancoTeste.h"
#include "support/CapturaMensagens.h"

#include <QList>
#include <QString>
#include <memory>

class TJvNavPanelButton;

// The kiosk window on its own copy of the demo database, with the ticket template beside it,
// messages captured and the clock never touched.
class QuiosqueTeste {
public:
    QuiosqueTeste();
    ~QuiosqueTeste();

    // Sets the queue parameter and how many groups stay active (0, 1 or 2) before the window starts.
    void Configura(const QString& telaPrefNormal, int gruposAtivos = 2);
    // Creates, shows and activates the window as the program does.
    TFrmPrincipal& Inicia();
    TFrmPrincipal& Janela() { return *janela; }

    // The generated buttons of a panel, in creation order.
    QList<TJvNavPanelButton*> Botoes(QWidget* painel) const;
    TJvNavPanelButton* Botao(QWidget* painel, const QString& legenda) const;
    void Toca(QWidget* botao);
    int Senhas() const; // ticket rows in the database

    // Today's log of the kiosk's program folder.
    QString Log() const;

    BancoTeste banco;
    CapturaMensagens mensagens;
    std::unique_ptr<TFrmPrincipal> janela;
};
