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

    // The CUPS test queue's output folder; empty when the tests have no printer.
    static QString PastaImpressoes();
    // Remembers the printed files there so far; TextoImpresso looks only at later ones.
    void MarcaImpressoes();
    // The text of the first later printed ticket that contains `marca` (waits up to 20 s).
    QString TextoImpresso(const QString& marca);
    // That ticket's PDF file; empty when none came out.
    QString ArquivoImpresso(const QString& marca);

    BancoTeste banco;
    CapturaMensagens mensagens;
    std::unique_ptr<TFrmPrincipal> janela;

private:
    QStringList m_impressos;
};
