#pragma once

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
// starts once this process has ended. The work starts 15 s after the window is shown, or when the
// start button is pressed, whichever comes first. Created by name ("TFrmAtualizaModulo") through the
// form registry and shown modally by the version check; however it closes, that run of the program
// ends.
class TFrmAtualizaModulo final : public QDialog {
    Q_OBJECT
public:
    static constexpr int LarguraCliente = 473;
    static constexpr int AlturaCliente = 218;
    static constexpr int IntervaloAtualizacaoMs = 15000;
    static constexpr int EsperaMensagemFinalMs = 3000;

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
    };

    explicit TFrmAtualizaModulo(QWidget* dono = nullptr);
    ~TFrmAtualizaModulo() override;
    Q_DISABLE_COPY_MOVE(TFrmAtualizaModulo)

    // Read-only views for the tests.
    const TDesenho& Desenho() const { return m_desenho; }
    const QString& PastaTemp() const { return gv_PastaTemp; }
    const QString& AtualizarArquivo() const { return gv_Atualizar_Arquivo; }
    const QString& ArquivoZip() const { return gv_ArquivoZip; }

    // The query that reads the archive of the program file `p_NomeArquivo` (upper-cased name).
    static QString SqlArquivo(const QString& p_NomeArquivo);

protected:
    void showEvent(QShowEvent* evento) override;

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

    // Steps.
    bool CriaPastaTemp() const;
    void BaixaAtualizacao();
    void GravaArquivoZip(const QByteArray& p_Bytes) const;
    bool DescompactaArquivo();
    QString LocalizaNovoPrograma() const;
    void VerificaVersaoDoNovo(const QString& p_NovoPrograma) const;
    void SubstituiExecutavel(const QString& p_NovoPrograma);

    // The window's states: downloading, and at rest with the start button gone.
    void MostraBaixando();
    void MostraParado();
    // A failure the user must hear of: box, status box, log. Nothing of the running version changed.
    void InformaFalha(const QString& p_Situacao, const QString& p_Detalhe);

    TDesenho m_desenho;
    QString gv_PastaTemp;
    QString gv_Atualizar_Arquivo;
    QString gv_ArquivoZip;
    QStringList m_extraidos; // the files the last extraction wrote into the TEMP folder
};

// Makes sure the window is registered (static libraries may drop the unit's own registration).
void RegistraFrmAtualizaModulo();
