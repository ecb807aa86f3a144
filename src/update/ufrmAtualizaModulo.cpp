/*
 * A modal update window built in code: once shown, it counts down, and at the deadline or on the
 * start button it streams the program's archive from the database into a TEMP folder beside the
 * executable. It then extracts the archive, finds the program, checks its version stamp and hands
 * the replacement to SubstituiPrograma before closing. Two timers share the deadline m_prazo:
 * TimerAtualiza starts the work and is stopped on its first tick, and TmrContagem refreshes the
 * countdown. The flags m_falhou and m_concluida keep the work from running twice and choose what
 * the countdown means. Every std::exception raised in the steps ends in InformaFalha, which
 * deletes the extracted files, records the version as refused and arms the closing countdown.
 */
#include "ufrmAtualizaModulo.h"

#include "AnimacaoEspera.h"
#include "DescompactacaoZip.h"
#include "ErroAtualizacao.h"
#include "SubstituicaoExecutavel.h"
#include "VersaoRecusada.h"
#include "data/ConexaoSQL.h"
#include "data/firebird/Anexo.h"
#include "data/firebird/LeituraBlob.h"
#include "data/firebird/Transacao.h"
#include "data/ufrmDMServer.h"
#include "environment/VersaoECifra.h"
#include "environment/untInfoConexao.h"
#include "platform/Processo.h"
#include "platform/Texto.h"
#include "platform/VersaoArquivo.h"
#include "platform/gui/InstanciaUnica.h"
#include "platform/gui/RegistroFormularios.h"
#include "services/untLib_Funcoes.h"
#include "services/untLib_Mensagem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTimer>
#include <cmath>
#include <new>

namespace {

// Serves both as the window's object name and as the registry key, so anything that creates the
// window by name must use this exact text.
const QString kNomeClasse = QStringLiteral("TFrmAtualizaModulo");
const QColor kCorFundo(242, 242, 242);
const QColor kCorTitulo(0, 75, 139);
const QColor kCorLegenda(71, 127, 147);
const QColor kCorValor(140, 184, 200);
// Shared by each row frame and each box inside it, so the boxes fill their row exactly; the rows
// sit at 146, 170 and 194, which is 24 apart.
constexpr int kAlturaLinha = 24;
// The countdown is refreshed five times a second, but the ceil in AtualizaContagem makes the shown
// number change only once per second.
constexpr int kPassoContagemMs = 200;
// MostraServidor subtracts this from the port box's x to find where the port caption begins: 393 -
// 80 = 313, where the server box must end.
constexpr int kLarguraLegendaPorta = 80;

// Handed to the form registry; the new window belongs to dono through Qt's parent link, or to the
// caller when dono is null.
QWidget* CriaFrmAtualizaModulo(QWidget* dono) {
    return new TFrmAtualizaModulo(dono);
}

// Registration at static initialisation; RegistraFrmAtualizaModulo repeats it for builds where
// this object is dropped.
const RegistroAutomatico kRegistro(kNomeClasse, CriaFrmAtualizaModulo);

// Passes the connection's GeraLog setting to GravaLog; LogSempre passes a fixed "S" for entries
// that must not depend on that setting.
void Log(const QString& texto) {
    GravaLog(QStringLiteral("Atualização: ") + texto, TInfoConexao::GeraLog);
}

void LogSempre(const QString& texto) {
    GravaLog(QStringLiteral("Atualização: ") + texto, QStringLiteral("S"));
}

// An invalid fundo, such as a default QColor, leaves the background and its auto-fill untouched,
// so NovoRotulo's labels stay transparent and only their text colour changes.
void DefineCores(QWidget* componente, const QColor& fundo, const QColor& texto) {
    QPalette paleta = componente->palette();
    if (fundo.isValid()) {
        paleta.setColor(QPalette::Window, fundo);
        componente->setAutoFillBackground(true);
    }
    paleta.setColor(QPalette::WindowText, texto);
    componente->setPalette(paleta);
}

QFont Fonte(const QString& familia, int pixels, bool negrito = false) {
    QFont fonte(familia);
    fonte.setPixelSize(pixels);
    fonte.setBold(negrito);
    return fonte;
}

QLabel* NovoRotulo(QWidget* pai, const char* nome, const QString& texto, const QFont& fonte,
                   const QRect& geometria, const QColor& cor) {
    auto* rotulo = new QLabel(texto, pai);
    rotulo->setObjectName(QString::fromLatin1(nome));
    rotulo->setFont(fonte);
    rotulo->setGeometry(geometria);
    DefineCores(rotulo, QColor(), cor);
    return rotulo;
}

// A box of a row: a caption (white on blue-grey) or a value (black on light blue).
QLabel* NovaCaixa(QWidget* linha, const char* nome, const QString& texto, int esquerda, int largura,
                  bool legenda) {
    const QColor corTexto = legenda ? Qt::white : Qt::black;
    QLabel* caixa = NovoRotulo(linha, nome, texto, Fonte(QStringLiteral("Arial"), 12, legenda),
                               QRect(esquerda, 0, largura, kAlturaLinha), corTexto);
    // Captions are left-aligned and values centred; CriaLinhas later sets the status box back to
    // left alignment so that long messages fit.
    caixa->setAlignment(Qt::AlignVCenter | (legenda ? Qt::AlignLeft : Qt::AlignHCenter));
    caixa->setFrameShape(QFrame::Panel);
    caixa->setFrameShadow(QFrame::Raised);
    DefineCores(caixa, legenda ? kCorLegenda : kCorValor, corTexto);
    return caixa;
}

// The window's buttons: a light face that turns orange under the pointer. White text on that face
// reads as a disabled button, so an enabled one writes dark blue on it (clear on both faces) and
// only a disabled one is drawn grey.
class TBotaoIniciar final : public QPushButton {
public:
    static inline const QColor kFace{211, 228, 223};
    static inline const QColor kSobOPonteiro{254, 153, 0};
    static inline const QColor kTexto{0, 45, 90};
    static inline const QColor kFaceInativa{228, 228, 228};
    static inline const QColor kTextoInativo{150, 150, 150};

    TBotaoIniciar(const QString& texto, QWidget* pai) : QPushButton(texto, pai) {
        // Without WA_Hover, entering or leaving the button would not repaint it, and the hover
        // face chosen from underMouse would not show.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setFont(Fonte(QStringLiteral("Tahoma"), 16));
    }

protected:
    void paintEvent(QPaintEvent* /*evento*/) override {
        QPainter pintor(this);
        pintor.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the one-pixel antialiased border inside the widget, so its
        // edges are not clipped.
        const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool ativo = isEnabled();
        pintor.setPen(ativo ? kCorTitulo : kTextoInativo);
        // The disabled state is checked first, so a disabled button under the pointer stays grey
        // instead of turning orange.
        pintor.setBrush(!ativo ? kFaceInativa : underMouse() ? kSobOPonteiro : kFace);
        pintor.drawRoundedRect(area, 3, 3);
        pintor.setPen(ativo ? kTexto : kTextoInativo);
        pintor.drawText(rect(), Qt::AlignCenter, text());
    }
};

QFrame* NovaLinha(QWidget* janela, const char* nome, int topo) {
    auto* linha = new QFrame(janela);
    linha->setObjectName(QString::fromLatin1(nome));
    // Every row spans the whole client width; its six boxes add up to 473, which is
    // LarguraCliente.
    linha->setGeometry(0, topo, TFrmAtualizaModulo::LarguraCliente, kAlturaLinha);
    return linha;
}

// The title strip's picture: a white arrow into a tray, the sign of a download.
QPixmap DesenhoAtualizacao() {
    // 32 by 32 pixels, the same as the ImgCadastro label that shows it.
    QPixmap desenho(32, 32);
    desenho.fill(Qt::transparent);
    QPainter pintor(&desenho);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    pintor.drawLine(QPointF(16, 4), QPointF(16, 20));
    QPainterPath ponta;
    ponta.moveTo(9, 14);
    ponta.lineTo(16, 21);
    ponta.lineTo(23, 14);
    pintor.drawPath(ponta);
    QPainterPath bandeja;
    bandeja.moveTo(5, 21);
    bandeja.lineTo(5, 28);
    bandeja.lineTo(27, 28);
    bandeja.lineTo(27, 21);
    pintor.drawPath(bandeja);
    return desenho;
}

// Builds the message from the file name and Qt's own error string; GravaArquivoZip throws it when
// opening, writing or flushing fails.
EInOutError ErroGravacao(const QFile& arquivo) {
    return EInOutError(
        QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo.fileName(), arquivo.errorString()));
}

} // namespace

// Checks first so that calling it after the static registration has already run does not register
// the name twice.
void RegistraFrmAtualizaModulo() {
    if (!RegistroFormularios::Registrado(kNomeClasse))
        RegistroFormularios::Registra(kNomeClasse, CriaFrmAtualizaModulo);
}

// The members are initialised in their declared order, so m_esperas is set before CriaDesenho uses
// it for the timer interval. CriaDesenho must also run before FormCreate, because FormCreate
// clears PnlStatus.
TFrmAtualizaModulo::TFrmAtualizaModulo(QWidget* dono)
    : QDialog(dono, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                        Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_esperas(EsperasConfiguradas()), m_limites(LimitesArquivoConfigurados()) {
    CriaDesenho();
    FormCreate();
}

TFrmAtualizaModulo::~TFrmAtualizaModulo() = default;

// The name is quoted by QuotedStr; FormShow passes it upper-cased. The join links each version row
// to its module through UC_IDMODULO.
QString TFrmAtualizaModulo::SqlArquivo(const QString& p_NomeArquivo) {
    return QStringLiteral("SELECT ARQUIVO FROM UC_VERSAO V JOIN UC_MODULOS M  ON (V.UC_IDMODULO = "
                          "M.UC_IDMODULO) WHERE M.NOMEEXECUTAVEL = ") +
           QuotedStr(p_NomeArquivo);
}

// --- Design --------------------------------------------------------------------------------------

void TFrmAtualizaModulo::CriaDesenho() {
    setObjectName(kNomeClasse);
    setWindowTitle(QStringLiteral("KORVA Update"));
    // The size is fixed because every child below is placed at absolute coordinates that assume
    // 473 by 218.
    setFixedSize(LarguraCliente, AlturaCliente);
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPointSize(8);
    setFont(fonte);
    DefineCores(this, kCorFundo, Qt::black);
    CriaTitulo();

    auto* botao = new TBotaoIniciar(QStringLiteral("Iniciar atualização"), this);
    botao->setObjectName(QStringLiteral("BtBtnIniciarAtualizacao"));
    // PnlAguarde, at (152, 54) with size 169 by 73, covers this button's area, so the two
    // alternate in the same place while downloading.
    botao->setGeometry(153, 75, 167, 28);
    botao->setToolTip(QStringLiteral("Clique aqui para iniciar a atualização do sistema"));
    connect(botao, &QPushButton::clicked, this, &TFrmAtualizaModulo::BtBtnIniciarAtualizacaoClick);
    m_desenho.BtBtnIniciarAtualizacao = botao;

    CriaEspera();
    CriaLinhas();

    auto* barra = new QProgressBar(this);
    barra->setObjectName(QStringLiteral("ProgressBarUpdate"));
    barra->setGeometry(142, 196, 330, 20);
    barra->setTextVisible(false);
    // Starts at 0 to 100; MostraBaixando switches it to 0 to 0, a busy indicator, and MostraParado
    // restores it.
    barra->setRange(0, 100);
    barra->setValue(0);
    m_desenho.ProgressBarUpdate = barra;

    m_desenho.TimerAtualiza = new QTimer(this);
    m_desenho.TimerAtualiza->setObjectName(QStringLiteral("TimerAtualiza"));
    // The interval comes from the configured waits; the timer behaves as a one-shot only because
    // its handler stops it on the first tick.
    m_desenho.TimerAtualiza->setInterval(m_esperas.inicio);
    connect(m_desenho.TimerAtualiza, &QTimer::timeout, this, &TFrmAtualizaModulo::TimerAtualizaTimer);

    m_desenho.LblContagem = NovoRotulo(this, "LblContagem", QString(), Fonte(QStringLiteral("Tahoma"), 12),
                                       QRect(0, 118, LarguraCliente, 18), kCorTitulo);
    m_desenho.LblContagem->setAlignment(Qt::AlignCenter);
    // Hidden until InformaFalha; it covers the band where the start button was and wraps long
    // failure details over two lines.
    m_desenho.LblFalha = NovoRotulo(this, "LblFalha", QString(), Fonte(QStringLiteral("Tahoma"), 12, true),
                                    QRect(10, 37, LarguraCliente - 20, 44), QColor(170, 0, 0));
    m_desenho.LblFalha->setAlignment(Qt::AlignCenter);
    m_desenho.LblFalha->setWordWrap(true);
    m_desenho.LblFalha->hide();
    auto* fechar = new TBotaoIniciar(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("BtBtnFechar"));
    fechar->setGeometry(153, 84, 167, 28);
    fechar->setToolTip(QStringLiteral("Fecha esta janela; a versão atual continua"));
    fechar->hide();
    // Closing goes through done, which stops both timers and writes the "closed before
    // installation" entry when that applies.
    connect(fechar, &QPushButton::clicked, this, &QDialog::close);
    m_desenho.BtBtnFechar = fechar;
    m_desenho.TmrContagem = new QTimer(this);
    m_desenho.TmrContagem->setObjectName(QStringLiteral("TmrContagem"));
    m_desenho.TmrContagem->setInterval(kPassoContagemMs);
    connect(m_desenho.TmrContagem, &QTimer::timeout, this, &TFrmAtualizaModulo::AtualizaContagem);
}

void TFrmAtualizaModulo::CriaTitulo() {
    auto* titulo = new QFrame(this);
    titulo->setObjectName(QStringLiteral("JvGHPnlTitulo"));
    titulo->setGeometry(0, 0, LarguraCliente, 34);
    DefineCores(titulo, kCorTitulo, Qt::white);
    m_desenho.JvGHPnlTitulo = titulo;

    m_desenho.ImgCadastro = new QLabel(titulo);
    m_desenho.ImgCadastro->setObjectName(QStringLiteral("ImgCadastro"));
    m_desenho.ImgCadastro->setGeometry(7, 2, 32, 32);
    m_desenho.ImgCadastro->setPixmap(DesenhoAtualizacao());

    m_desenho.LblTitulo = NovoRotulo(titulo, "LblTitulo", QStringLiteral("ATUALIZAÇÃO DE SISTEMAS - KORVA"),
                                     Fonte(QStringLiteral("Broadway BT"), 19, true),
                                     QRect(53, 7, LarguraCliente - 60, 22), Qt::white);
}

void TFrmAtualizaModulo::CriaEspera() {
    auto* painel = new QFrame(this);
    painel->setObjectName(QStringLiteral("PnlAguarde"));
    painel->setGeometry(152, 54, 169, 73);
    painel->hide();
    m_desenho.PnlAguarde = painel;

    m_desenho.GifProcessando = new TAnimacaoEspera(painel);
    m_desenho.GifProcessando->setObjectName(QStringLiteral("GifProcessando"));
    m_desenho.GifProcessando->setGeometry(0, 1, 70, 71);

    m_desenho.Label2 =
        NovoRotulo(painel, "Label2", QStringLiteral("Aguarde..."), Fonte(QStringLiteral("Tahoma"), 15, true),
                   QRect(74, 0, 95, 73), QColor(0, 97, 193));
}

void TFrmAtualizaModulo::CriaLinhas() {
    // Column edges: 0, 56, 156, 238, 313, 393, 473. The second row uses the same 313 and 393, so
    // its port columns line up with the versions above.
    QFrame* versoes = m_desenho.Panel6 = NovaLinha(this, "Panel6", 146);
    NovaCaixa(versoes, "LblModulo", QStringLiteral("Módulo"), 0, 56, true);
    m_desenho.PnlModulo = NovaCaixa(versoes, "PnlModulo", QString(), 56, 100, false);
    NovaCaixa(versoes, "LblVersaoAtual", QStringLiteral(" Versão atual"), 156, 82, true);
    m_desenho.PnlVersaoAtual = NovaCaixa(versoes, "PnlVersaoAtual", QString(), 238, 75, false);
    NovaCaixa(versoes, "LblNovaVersao", QStringLiteral(" Nova versão"), 313, 80, true);
    m_desenho.PnlNovaVersao = NovaCaixa(versoes, "PnlNovaVersao", QString(), 393, 80, false);

    QFrame* servidor = m_desenho.Panel2 = NovaLinha(this, "Panel2", 170);
    NovaCaixa(servidor, "LblServidor", QStringLiteral(" Servidor de Atualização"), 0, 156, true);
    m_desenho.PnlNomeServidorAtualizacao =
        NovaCaixa(servidor, "PnlNomeServidorAtualizacao", QString(), 156, 157, false);
    NovaCaixa(servidor, "LblPorta", QStringLiteral(" Porta"), 313, kLarguraLegendaPorta, true);
    m_desenho.PnlPortaSocket = NovaCaixa(servidor, "PnlPortaSocket", QString(), 393, 80, false);

    QFrame* situacao = m_desenho.Panel4 = NovaLinha(this, "Panel4", 194);
    NovaCaixa(situacao, "LblStatus", QStringLiteral(" Status"), 0, 56, true);
    // The status value takes the rest of the row: 473 - 56 = 417 pixels.
    m_desenho.PnlStatus = NovaCaixa(situacao, "PnlStatus", QString(), 56, LarguraCliente - 56, false);
    m_desenho.PnlStatus->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    m_desenho.PnlStatus->setIndent(4);
    // Set after NovaCaixa so the status keeps the value background but writes in red.
    DefineCores(m_desenho.PnlStatus, kCorValor, Qt::red);
}

// --- Handlers ------------------------------------------------------------------------------------

void TFrmAtualizaModulo::FormCreate() {
    // Every later path is built by appending a file name to this folder, so the trailing slash is
    // needed.
    gv_PastaTemp = PastaExecutavel() + QStringLiteral("TEMP/");
    m_desenho.PnlStatus->clear();
}

void TFrmAtualizaModulo::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Spontaneous show events come from the window system, for example a restore after minimising;
    // skipping them keeps FormShow, and so the countdown, to the first show only.
    if (!evento->spontaneous())
        FormShow();
}

// Where the archive comes from: the database's server and port (the design's update server is the
// database itself); a database file of this machine has neither.
void TFrmAtualizaModulo::MostraServidor() {
    // Without the data module, a default TServidorBanco is shown.
    const TServidorBanco servidor =
        DMServer == nullptr
            ? TServidorBanco{}
            : TParametrosConexao::ServidorDoLocal(DMServer->SQLConnectionServer->Parametros.local);
    m_desenho.PnlNomeServidorAtualizacao->setText(servidor.Embutido() ? QStringLiteral("este computador")
                                                                      : servidor.host);
    m_desenho.PnlPortaSocket->setText(servidor.Embutido() ? QString() : QString::number(servidor.porta));
    m_desenho.PnlPortaSocket->setVisible(!servidor.Embutido());
    m_desenho.Panel2->findChild<QLabel*>(QStringLiteral("LblPorta"))->setVisible(!servidor.Embutido());
    // Embedded: the server box stretches to the window edge, 473 - 156 = 317 wide. Otherwise it
    // ends at the port caption, 393 - 80 - 156 = 157 wide.
    const int esquerda = m_desenho.PnlNomeServidorAtualizacao->x();
    m_desenho.PnlNomeServidorAtualizacao->resize(
        (servidor.Embutido() ? LarguraCliente : m_desenho.PnlPortaSocket->x() - kLarguraLegendaPorta) -
            esquerda,
        kAlturaLinha);
}

void TFrmAtualizaModulo::FormShow() {
    MostraServidor();
    const QString nome = QFileInfo(CaminhoExecutavel()).fileName();
    // The upper-cased name feeds SqlArquivo. The archive's name is the program's name with its
    // extension changed to .ZIP.
    gv_Atualizar_Arquivo = nome.toUpper();
    gv_ArquivoZip = ChangeFileExt(nome, QStringLiteral(".ZIP"));
    if (!CriaPastaTemp()) {
        LogSempre(QStringLiteral("a pasta %1 não pôde ser criada; atualização cancelada.").arg(gv_PastaTemp));
        // Deferred to the event loop, so the show event finishes before the window closes.
        QTimer::singleShot(0, this, &QDialog::close);
        return;
    }
    m_desenho.TimerAtualiza->start();
    // The deadline equals TimerAtualiza's interval, so the countdown reaches 0 at the moment the
    // work starts.
    m_prazo.setRemainingTime(m_esperas.inicio);
    m_desenho.TmrContagem->start();
    // Called once right away so the label has text before the first 200 ms tick.
    AtualizaContagem();
}

// The seconds left: before the update starts by itself, or before a failure's window closes.
void TFrmAtualizaModulo::AtualizaContagem() {
    // Rounded up: 14 001 ms left shows 15 s, and an expired deadline shows 0.
    const int segundos = static_cast<int>(std::ceil(static_cast<double>(m_prazo.remainingTime()) / 1000.0));
    // Before a failure, expiry does nothing here, because TimerAtualiza starts the work. After a
    // failure, expiry stops the refresh and closes the window.
    if (m_falhou && m_prazo.hasExpired()) {
        m_desenho.TmrContagem->stop();
        close();
        return;
    }
    m_desenho.LblContagem->setText(m_falhou ? QStringLiteral("Esta janela fecha em %1 s").arg(segundos)
                                            : QStringLiteral("A atualização começa em %1 s").arg(segundos));
}

// However the window closes without the new version in place, the log says so.
void TFrmAtualizaModulo::done(int resultado) {
    m_desenho.TimerAtualiza->stop();
    m_desenho.TmrContagem->stop();
    // Nothing is logged when the install finished, when InformaFalha already logged the failure,
    // or when the window was never shown.
    if (!m_concluida && !m_falhou && isVisible())
        LogSempre(QStringLiteral("janela fechada antes da instalação; a versão %1 não foi instalada.")
                      .arg(m_desenho.PnlNovaVersao->text()));
    QDialog::done(resultado);
}

void TFrmAtualizaModulo::TimerAtualizaTimer() {
    // Stopped before the work so it cannot tick again while the long steps keep the event loop
    // busy.
    m_desenho.TimerAtualiza->stop();
    BaixaAtualizacao();
}

void TFrmAtualizaModulo::BtBtnIniciarAtualizacaoClick() {
    // A click stops the automatic start; a later trigger would also be turned back by the guard in
    // BaixaAtualizacao.
    m_desenho.TimerAtualiza->stop();
    BaixaAtualizacao();
}

// --- Steps ---------------------------------------------------------------------------------------

bool TFrmAtualizaModulo::CriaPastaTemp() const {
    // QDir::mkdir creates only the last level of the path, so this fails when the folder above
    // TEMP does not exist.
    return QFileInfo(gv_PastaTemp).isDir() || QDir().mkdir(gv_PastaTemp);
}

// Runs once. Whatever fails (the database, the limits, the files, the memory) ends in the failure
// state, never in a window without a way out.
void TFrmAtualizaModulo::BaixaAtualizacao() {
    // MostraBaixando disables the start button, so a timer tick after a click, or a second click,
    // returns here. So does any call after success or failure.
    if (m_concluida || m_falhou || !m_desenho.BtBtnIniciarAtualizacao->isEnabled())
        return;
    m_desenho.TmrContagem->stop();
    m_desenho.LblContagem->clear();
    MostraBaixando();
    // situacao holds the status text for whichever step throws; only extraction has a message of
    // its own.
    QString situacao = QStringLiteral("Atualização não instalada");
    try {
        TInfoConexao::GetInstance(QStringLiteral("CLIENTE"), QString());
        Log(QStringLiteral("lendo o arquivo da versão %1 de %2.")
                .arg(m_desenho.PnlNovaVersao->text(), gv_Atualizar_Arquivo));
        if (!GravaArquivoZip()) {
            // With no archive in the database, the refusal record names this no-file identity.
            m_arquivoNovo = TIdentidadeArquivo::SemArquivo();
            InformaFalha(QStringLiteral("Nenhum arquivo de atualização no banco de dados"),
                         QStringLiteral("nenhum arquivo de atualização registrado para %1").arg(gv_Atualizar_Arquivo));
            return;
        }
        situacao = QStringLiteral("Falha na descompactação do arquivo");
        DescompactaArquivo();
        situacao = QStringLiteral("Atualização não instalada");
        InstalaAtualizacao();
    } catch (const std::bad_alloc&) {
        InformaFalha(situacao, QStringLiteral("memória insuficiente"));
    } catch (const std::exception& e) {
        InformaFalha(situacao, MensagemDe(e));
    }
}

void TFrmAtualizaModulo::InstalaAtualizacao() {
    // The program is located and its version checked before anything changes; m_concluida is set
    // before close so that done logs nothing.
    const QString novoPrograma = LocalizaNovoPrograma();
    VerificaVersaoDoNovo(novoPrograma);
    MostraParado();
    ExibeMensagem(0, QStringLiteral("Transferência completa. O sistema será reinicializado."), 64, QString(),
                  QString(), m_esperas.concluida);
    SubstituiExecutavel(novoPrograma);
    m_concluida = true;
    close();
}

// Streams the archive from the database into the TEMP folder, on an attachment of its own (a clone
// of the kiosk's connection). Its size is checked before a byte is written; whatever fails, no
// part of it stays. False when the database holds no archive for the program.
bool TFrmAtualizaModulo::GravaArquivoZip() {
    if (DMServer == nullptr)
        throw Exception(QStringLiteral("Módulo de dados do servidor não criado: consulta sem conexão com o banco"));
    const QString caminho = gv_PastaTemp + gv_ArquivoZip;
    // Whatever has that name (a file or a symbolic link) is replaced, never followed.
    QFile::remove(caminho);
    QFile arquivo(caminho);
    // Closes and deletes the partial file on every early exit: a return of false, a throw from a
    // callback or a later check. It is dismissed only after a complete write.
    auto apaga = qScopeGuard([&] {
        arquivo.close();
        QFile::remove(caminho);
    });
    // A separate attachment built from the kiosk connection's parameters, with a read-only
    // transaction for the blob read.
    TAnexo anexo(DMServer->SQLConnectionServer->Parametros);
    TTransacao transacao(anexo, TAcessoTransacao::SomenteLeitura);
    qint64 tamanho = 0;
    qint64 gravados = 0;
    TIdentidadeArquivo identidade;
    // The first callback gets the announced total before any data arrives; the second gets each
    // chunk. A false result means there is no row for this program.
    const bool achou = LeBlobEmPartes(
        transacao, SqlArquivo(gv_Atualizar_Arquivo),
        [&](qint64 total) {
            // Checked before the file is opened, so an archive over the limit writes nothing. Its
            // size is recorded as the identity that the refusal will name.
            if (total > m_limites.arquivo) {
                m_arquivoNovo = TIdentidadeArquivo::AcimaDoLimite(total);
                throw EAtualizacao(QStringLiteral("o arquivo de atualização tem %1, acima do limite de %2 "
                                                  "(UPDATE_MAX_ARCHIVE_MB)")
                                       .arg(TextoTamanho(total), TextoTamanho(m_limites.arquivo)));
            }
            tamanho = total;
            // NewOnly fails if a file appeared again after the removal above, instead of writing
            // through it.
            if (!arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                throw ErroGravacao(arquivo);
        },
        [&](const char* dados, qint64 n) {
            gravados += n;
            // Guards the running total: with 1000 announced and chunks of 600 and 600, the second
            // chunk raises the total to 1200 and throws before it is written.
            if (gravados > tamanho)
                throw EAtualizacao(QStringLiteral("o arquivo de atualização tem mais bytes que os %1 anunciados")
                                       .arg(tamanho));
            if (arquivo.write(dados, n) != n)
                throw ErroGravacao(arquivo);
            // The identity is fed the same bytes that reached the file.
            identidade.Acrescenta(dados, n);
        });
    if (!achou)
        return false;
    // A short read also fails: for example, 900 of 1000 bytes.
    if (gravados != tamanho)
        throw EAtualizacao(
            QStringLiteral("o arquivo de atualização veio com %1 de %2 bytes").arg(gravados).arg(tamanho));
    if (!arquivo.flush())
        throw ErroGravacao(arquivo);
    arquivo.close();
    // Dismissed only after the close, so the finished archive stays on disk for
    // DescompactaArquivo.
    apaga.dismiss();
    m_arquivoNovo = identidade.Resultado();
    Log(QStringLiteral("%1 gravado (%2 bytes).").arg(caminho).arg(gravados));
    return true;
}

void TFrmAtualizaModulo::DescompactaArquivo() {
    const QString arquivo = gv_PastaTemp + gv_ArquivoZip;
    // The archive is deleted after extraction, whether it succeeds or throws; the extracted files
    // stay.
    const auto apaga = qScopeGuard([&] { QFile::remove(arquivo); });
    // Cleared first, so that if extraction throws, InformaFalha is not left with a stale list of
    // files to delete.
    m_extraidos.clear();
    // Extraction follows m_limites; entries it skipped come back in ignorados and are logged one
    // by one.
    const TExtracaoZip extracao = ExtraiZipPlano(arquivo, gv_PastaTemp, m_limites);
    m_extraidos = extracao.extraidos;
    Log(QStringLiteral("%1 arquivo(s) extraído(s) em %2.").arg(m_extraidos.size()).arg(gv_PastaTemp));
    for (const QString& ignorado : extracao.ignorados)
        LogSempre(QStringLiteral("entrada do arquivo não extraída: ") + ignorado);
}

// The program's file among the extracted ones: its real name, else the same name in other letters.
QString TFrmAtualizaModulo::LocalizaNovoPrograma() const {
    const QString nome = QFileInfo(CaminhoExecutavel()).fileName();
    // An exact name wins. Otherwise, for a program "Prog.exe" and an entry "PROG.EXE", the loop
    // returns the TEMP path of "PROG.EXE".
    if (m_extraidos.contains(nome))
        return gv_PastaTemp + nome;
    for (const QString& extraido : m_extraidos)
        if (extraido.compare(nome, Qt::CaseInsensitive) == 0)
            return gv_PastaTemp + extraido;
    throw EAtualizacao(QStringLiteral("o arquivo de atualização não contém o programa %1").arg(nome));
}

// A program older than the registered version would find the same update at every start and never
// serve: it is refused. A program without our version stamp cannot be told and is taken as it is.
void TFrmAtualizaModulo::VerificaVersaoDoNovo(const QString& p_NovoPrograma) const {
    const std::optional<NumerosVersao> numeros = LeVersaoDoArquivo(p_NovoPrograma);
    // No version stamp in the file: the version check is skipped.
    if (!numeros)
        return;
    const QString registrada = m_desenho.PnlNovaVersao->text();
    const QString doArquivo = TextoVersao(*numeros);
    // Refused when the registered version counts as newer than the file's, for example a file at
    // 1.2 against a registered 1.3; equal versions pass.
    if (ExisteVersaoNova(doArquivo, registrada))
        throw EAtualizacao(
            QStringLiteral("o programa do arquivo é da versão %1, mais antiga que a registrada (%2), "
                           "e a atualização se repetiria a cada início")
                .arg(doArquivo, registrada));
}

void TFrmAtualizaModulo::SubstituiExecutavel(const QString& p_NovoPrograma) {
    const TSubstituicao substituicao{PastaExecutavel(),
                                     QFileInfo(CaminhoExecutavel()).fileName(),
                                     m_desenho.PnlNovaVersao->text(),
                                     TInstanciaUnica::CaminhoTravaAtual(),
                                     TInfoConexao::GeraLog,
                                     ProcessoPrincipalDeServico(),
                                     m_arquivoNovo};
    // This process's id goes with the request, so the replacement can wait for this process to end
    // before the new program starts.
    SubstituiPrograma(substituicao, p_NovoPrograma, QCoreApplication::applicationPid());
}

// --- States --------------------------------------------------------------------------------------

void TFrmAtualizaModulo::MostraBaixando() {
    // Disabled as well as hidden, because BaixaAtualizacao's guard checks isEnabled.
    m_desenho.BtBtnIniciarAtualizacao->setEnabled(false);
    m_desenho.BtBtnIniciarAtualizacao->hide();
    m_desenho.PnlAguarde->show();
    m_desenho.GifProcessando->DefineAnimado(true);
    // A range of 0 to 0 makes QProgressBar show a busy indicator instead of a percentage.
    m_desenho.ProgressBarUpdate->setRange(0, 0);
    // Repainted at once, because the steps that follow keep the event loop busy.
    repaint();
}

void TFrmAtualizaModulo::MostraParado() {
    m_desenho.BtBtnIniciarAtualizacao->setEnabled(false);
    m_desenho.BtBtnIniciarAtualizacao->hide();
    m_desenho.GifProcessando->DefineAnimado(false);
    m_desenho.PnlAguarde->hide();
    m_desenho.ProgressBarUpdate->setRange(0, 100);
    m_desenho.ProgressBarUpdate->setValue(0);
    // A status text needs the whole row; nothing is in progress any more.
    m_desenho.ProgressBarUpdate->setVisible(m_desenho.PnlStatus->text().isEmpty());
    repaint();
}

void TFrmAtualizaModulo::InformaFalha(const QString& p_Situacao, const QString& p_Detalhe) {
    // Set first, so that done and AtualizaContagem already see the failure state.
    m_falhou = true;
    // Nothing of a refused version stays in TEMP.
    for (const QString& extraido : std::as_const(m_extraidos))
        QFile::remove(gv_PastaTemp + extraido);
    m_extraidos.clear();
    m_desenho.PnlStatus->setText(p_Situacao);
    MostraParado();
    const QString versao = m_desenho.PnlNovaVersao->text();
    QString recusa;
    // With no registered version there is nothing to mark as refused; only the log and the window
    // report the failure.
    if (!versao.isEmpty()) {
        const QString pasta = PastaExecutavel();
        recusa =
            GravaVersaoRecusada(pasta, {versao, m_arquivoNovo})
                ? QStringLiteral(" A versão %1 não será instalada de novo com este arquivo; registre outra "
                                 "versão ou outro arquivo, ou apague %2.")
                      .arg(versao, ArquivoVersaoRecusada(pasta))
                : QStringLiteral(" A versão %1 não pôde ser marcada como recusada (%2).")
                      .arg(versao, ArquivoVersaoRecusada(pasta));
    }
    LogSempre(QStringLiteral("falha: %1; a versão atual continua.%2").arg(p_Detalhe, recusa));
    m_desenho.LblFalha->setText(QStringLiteral("Não foi possível instalar a atualização: %1.").arg(p_Detalhe));
    m_desenho.LblFalha->show();
    m_desenho.BtBtnFechar->show();
    m_desenho.BtBtnFechar->setFocus();
    m_desenho.LblContagem->show();
    // The same deadline is reused for the closing countdown; AtualizaContagem closes the window
    // when it expires.
    m_prazo.setRemainingTime(m_esperas.falha);
    m_desenho.TmrContagem->start();
    AtualizaContagem();
    repaint();
}
