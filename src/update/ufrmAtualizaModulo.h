#pragma once

#include "LimitesAtualizacao.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QStringList>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QShowEvent;
class QTimer;
class TAnimacaoEspera;

// The update window: reads the newer version's archive of the running program from the database,
// extracts it into the TEMP folder beside the program and replaces the program by the new one, which
// starts once this process has ended. The work starts 15 s after the window is shown (the seconds
// left are shown), or when the start button is pressed, whichever comes first. Created by name
// ("TFrmAtualizaModulo") through the form registry and shown modally by the version check.
// A failed installation (download, limits, extraction, no program in the archive) leaves the running
// version as it was, records the version and its archive as refused in this folder (not tried again
// until another version or archive is registered) and shows why, with a close button and the seconds until
// the window closes by itself.
class TFrmAtualizaModulo final : public QDialog {
    Q_OBJECT
public:
    static constexpr int LarguraCliente = 473;
    static constexpr int AlturaCliente = 218;

    // The window's design under its design names, owned by the window.
    struct TDesenho {
        QFrame* JvGHPnlTitulo = nullptr;
        QLabel* ImgCadastro = nullptr;
        QLabel* LblTitulo = nullptr;
        QPushButton* BtBtnIniciarAtualizacao = nullptr;
        QFrame* PnlAguarde = nullptr;
        TAnimacaoEspera* GifProcessando = nullptr;
        QLabel* Label2 = nullptr;
        QFrame* Panel6 = nullptr;
        QFrame* Panel2 = nullptr;
        QFrame* Panel4 = nullptr;
        QLabel* PnlModulo = nullptr;
        QLabel* PnlVersaoAtual = nullptr;
        QLabel* PnlNovaVersao = nullptr;
        QLabel* PnlNomeServidorAtualizacao = nullptr;
        QLabel* PnlPortaSocket = nullptr;
        QLabel* PnlStatus = nullptr;
        QProgressBar* ProgressBarUpdate = nullptr;
        QTimer* TimerAtualiza = nullptr;
        // Not in the original design: the seconds left, the failure's reason and a way out of it.
        QLabel* LblContagem = nullptr;
        QLabel* LblFalha = nullptr;
        QPushButton* BtBtnFechar = nullptr;
        QTimer* TmrContagem = nullptr;
    };

    explicit TFrmAtualizaModulo(QWidget* dono = nullptr);
    ~TFrmAtualizaModulo() override;
    Q_DISABLE_COPY_MOVE(TFrmAtualizaModulo)

    // Read-only views for the tests.
    const TDesenho& Desenho() const { return m_desenho; }
    const QString& PastaTemp() const { return gv_PastaTemp; }
    const QString& AtualizarArquivo() const { return gv_Atualizar_Arquivo; }
    const QString& ArquivoZip() const { return gv_ArquivoZip; }

    // Whether the installation failed (the failure state is shown or was).
    bool Falhou() const { return m_falhou; }

    // The query that reads the archive of the program file `p_NomeArquivo` (upper-cased name).
    static QString SqlArquivo(const QString& p_NomeArquivo);

protected:
    void showEvent(QShowEvent* evento) override;
    void done(int resultado) override;

private:
    void CriaDesenho();
    void CriaTitulo();
    void CriaEspera();
    void CriaLinhas();

    // Handlers.
    void FormCreate();
    void FormShow();
    void TimerAtualizaTimer();
    void BtBtnIniciarAtualizacaoClick();
    void MostraServidor();

    // Steps.
    bool CriaPastaTemp() const;
    void BaixaAtualizacao();
    void InstalaAtualizacao();
    bool GravaArquivoZip();
    void DescompactaArquivo();
    QString LocalizaNovoPrograma() const;
    void VerificaVersaoDoNovo(const QString& p_NovoPrograma) const;
    void SubstituiExecutavel(const QString& p_NovoPrograma);

    // The window's states: downloading, and at rest with the start button gone.
    void MostraBaixando();
    void MostraParado();
    // A failure the user must hear of: status box, reason, log, the version recorded as refused;
    // the window closes by itself after its bound. Nothing of the running version changed.
    void InformaFalha(const QString& p_Situacao, const QString& p_Detalhe);
    // The seconds left of the running wait (the start, or the close after a failure).
    void AtualizaContagem();

    TDesenho m_desenho;
    TEsperasAtualizacao m_esperas;
    TLimitesArquivo m_limites;
    QDeadlineTimer m_prazo;
    bool m_falhou = false;
    bool m_concluida = false;
    QString gv_PastaTemp;
    QString gv_Atualizar_Arquivo;
    QString gv_ArquivoZip;
    QStringList m_extraidos; // the files the last extraction wrote into the TEMP folder
    QString m_arquivoNovo;   // the archive's identity once known (TIdentidadeArquivo); a refusal names it
};

// Makes sure the window is registered (static libraries may drop the unit's own registration).
void RegistraFrmAtualizaModulo();
