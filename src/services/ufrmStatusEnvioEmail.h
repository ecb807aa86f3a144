#pragma once

#include <QWidget>

class QLabel;

// The small window that shows an e-mail being sent: recipient, subject and the client's progress.
// Created by name ("TFrmStatusEnvioEmail") through the form registry, without owner. Not final:
// tests may register stand-ins derived from it.
class TFrmStatusEnvioEmail : public QWidget {
    Q_OBJECT
public:
    explicit TFrmStatusEnvioEmail(QWidget* dono = nullptr);
    ~TFrmStatusEnvioEmail() override;
    Q_DISABLE_COPY_MOVE(TFrmStatusEnvioEmail)

    QLabel* LblStatus = nullptr;
    QLabel* StcTxtDestinatario = nullptr; // long texts are drawn elided; text() stays whole
    QLabel* StcTxtAssunto = nullptr;

    // Shows a failure: the band's caption changes and the status turns red.
    void MostraErro(const QString& mensagem);

private:
    void CriaDesenho();

    QLabel* m_titulo = nullptr;
};

// Makes sure the window is registered (static libraries may drop the unit's own registration).
void RegistraFrmStatusEnvioEmail();
