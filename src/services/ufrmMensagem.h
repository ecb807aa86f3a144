#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>

class QCheckBox;
class QCloseEvent;
class QFrame;
class QKeyEvent;
class QLabel;
class QPushButton;
class QShowEvent;
class QTextEdit;
class QTimer;
class QToolButton;

// What the caller of ExibeMensagem asked for.
struct ParametrosMensagem {
    int numero = 0;
    QString texto{};
    int tipo = 0;
    QString textoConfirmacao{};
    QString caminhoArquivo{};
    int tempoEsperaMs = 0;
    QStringList legendas{}; // empty: no custom captions
    int botaoPadrao = 0;
    // What the box must leave visible (screen coordinates), e.g. the buttons a customer touches;
    // empty: centred on the screen.
    QRect evitar{};
};

// Result codes of the option buttons.
namespace RespostaMensagem {
constexpr int Ok = 1;
constexpr int Cancelar = 2;
constexpr int Repetir = 4;
constexpr int Sim = 6;
constexpr int Nao = 7;
constexpr int Confirmado = 10; // the confirmation box was ticked
} // namespace RespostaMensagem

// Button sets selected by the remainder of `tipo`.
enum class ConjuntoBotoes { Ok = 0, OkCancelar = 1, SimNaoCancelar = 3, SimNao = 4, RepetirCancelar = 5 };

struct TipoDecodificado {
    int indiceImagem; // into ImgLstMensagem
    ConjuntoBotoes conjunto;
};

// `tipo` = icon value (0/16 error, 32 question, 48/64 information) + button set. Sets that have no
// buttons of ours (abort/retry/ignore and remainders 6 to 15) get the OK set: a dialog without
// buttons could never be closed.
TipoDecodificado DecodificaTipo(int tipo);

// The common message dialog. Created by name through the form registry, configured, shown modally
// and destroyed by ExibeMensagem. Not final: tests register stand-ins derived from it.
class TFrmMensagem : public QDialog {
    Q_OBJECT
public:
    static constexpr int LarguraCliente = 504;
    static constexpr int AlturaCliente = 156;
    static constexpr int LinhasSemAumento = 5;
    static constexpr int AlturaLinha = 16;
    static constexpr int AlturaFaixa = 22;

    explicit TFrmMensagem(QWidget* dono = nullptr);
    ~TFrmMensagem() override;
    Q_DISABLE_COPY_MOVE(TFrmMensagem)

    // Icon, buttons, timer, text, number, check box and link target from the caller's arguments.
    void Configura(const ParametrosMensagem& parametros);
    const ParametrosMensagem& Parametros() const { return m_parametros; }

    // Code of the button that closed the dialog (10 when the box was ticked); -1 until then.
    int Resposta = -1;

    // Design.
    QFrame* Panel1 = nullptr;
    QLabel* ImgMensagem = nullptr;
    QTextEdit* MmMensagem = nullptr;
    QFrame* PnlMensagemChkBx = nullptr;
    QCheckBox* ChkBxConfirmacao = nullptr;
    QLabel* LblAbrirLocalArquivo = nullptr;
    QFrame* PnlBotoes = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* LblNumeroMensagem = nullptr;
    QToolButton* SpdBtnAjuda = nullptr;
    QToolButton* SpdBtnCopiarMensagem = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QPushButton* BtnOpcao1 = nullptr;
    QPushButton* BtnOpcao2 = nullptr;
    QPushButton* BtnOpcao3 = nullptr;
    QList<QPixmap> ImgLstMensagem;
    QTimer* TmrTempoEspera = nullptr;

    // Handlers.
    void FormCreate();
    void FormShow();
    // True when the key was consumed.
    bool FormKeyDown(QKeyEvent* evento);
    bool FormCloseQuery() const;
    void BtnOkCancelar_OkClick(QPushButton* Sender);
    void ChkBxConfirmacaoClick();
    void TmrTempoEsperaTimer();
    void SpdBtnAjudaClick();
    void SpdBtnCopiarMensagemClick();
    void LblAbrirLocalArquivoClick();
    void LblAbrirLocalArquivoMouseEnter();
    void LblAbrirLocalArquivoMouseLeave();

    // Lines the text box shows at its current width, wrapped lines included.
    int LinhasExibidas() const;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void CriaDesenho();
    void CriaPainelMensagem();
    void CriaFaixaConfirmacao();
    void CriaPainelBotoes();
    void CriaImagens();
    void ConfiguraBotoes(ConjuntoBotoes conjunto, const QStringList& legendas, int botaoPadrao);
    void AjustaAltura();
    void Centraliza();
    QList<QPushButton*> BotoesOpcao() const;
    QPushButton* BotaoPadrao() const;

    ParametrosMensagem m_parametros;
};

// Where a box at `caixa` goes so that it leaves `evitar` visible, inside `tela`: where it is when
// they do not meet, else in the roomiest strip of the screen beside the area that holds it.
QRect ForaDe(QRect caixa, const QRect& evitar, const QRect& tela);

// Makes sure the real dialog is registered under "TFrmMensagem"; a registration already there (a
// test's stand-in) is left alone.
void RegistraFrmMensagem();
