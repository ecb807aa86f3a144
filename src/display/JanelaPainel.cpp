/*
 * Builds and drives the full-screen call display: a header with the name and the clock, the
 * current-ticket panel, a history column, and a footer with the waiting count, per-service wait
 * lines and a connection notice. Acompanha connects a TPainelChamadas so that Mostra receives each
 * screen state and MostraConexao each connection change, and both end in AjustaFontes. Every font
 * is a fraction of the window height: AjustaFontes applies them, flushes the layout requests and
 * scales them down until the layout's minimum height fits, then shrinks any label still too wide.
 * One timer flashes the panel on a new call, and another keeps the clock on the minute.
 */
#include "JanelaPainel.h"

#include "queue/untAtend_SenhaCTR.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Colours: normal tickets blue, preferential ones orange, on a dark room-friendly background.
const QString kFundo = QStringLiteral("#0b1622");
const QString kFundoFaixas = QStringLiteral("#12263a");
const QString kCorNormal = QStringLiteral("#1565c0");
const QString kCorPreferencial = QStringLiteral("#d84315");
const QString kCorAviso = QStringLiteral("#b71c1c");

// Font sizes as fractions of the screen's height.
constexpr double kFonteEmpresa = 0.045;
constexpr double kFonteHora = 0.055;
constexpr double kFonteRotulo = 0.045;
constexpr double kFonteSenha = 0.25;
constexpr double kFonteSelo = 0.045;
constexpr double kFonteTerminal = 0.10;
constexpr double kFonteTituloHistorico = 0.038;
constexpr double kFonteHistoricoSenha = 0.062;
constexpr double kFonteHistoricoSelo = 0.026;
constexpr double kFonteHistoricoTerminal = 0.045;
constexpr double kFonteRodape = 0.042;
constexpr double kFonteAviso = 0.032;
constexpr double kFonteEspera = kFonteRodape * 0.8;

// The lines per service take at most this share of the height, in up to four columns.
constexpr double kAlturaEsperas = 0.24;
constexpr int kColunasEspera = 4;
constexpr int kEntreColunas = 28;
constexpr int kEntreLinhas = 2;
constexpr int kMargemRodape = 8;

// The layout gives each label its share of the screen; a text too wide for it gets a smaller font
// (ReduzAteCaber) instead of pushing the columns apart.
QLabel* Rotulo(const char* nome, const QString& texto = QString()) {
    auto* rotulo = new QLabel(texto);
    rotulo->setObjectName(QString::fromLatin1(nome));
    // Only the width is Ignored; vertically the label still asks for the height of its text.
    rotulo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return rotulo;
}

QWidget* Faixa(const char* nome) {
    auto* faixa = new QWidget;
    faixa->setObjectName(QString::fromLatin1(nome));
    // Without this attribute a plain QWidget does not paint the background its style sheet gives
    // it.
    faixa->setAttribute(Qt::WA_StyledBackground);
    return faixa;
}

void Fonte(QLabel* rotulo, int altura, double fracao, bool negrito = true) {
    QFont fonte = rotulo->font();
    // At a height of 720 the ticket gets 720 × 0.25 = 180 px; no font goes below 8 px, however
    // small the window.
    fonte.setPixelSize(qMax(8, qRound(altura * fracao)));
    fonte.setBold(negrito);
    rotulo->setFont(fonte);
}

// A font change reaches the window's layout through posted requests, one level of panels at a
// time: they are delivered now, so that the window's layout measures the new fonts.
void AtualizaLayouts(QWidget& janela) {
    for (int nivel = 0; nivel < 4; ++nivel)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Once the posted requests are handled, activating the top layout recomputes it from the
    // labels' new size hints, so minimumSize reflects the fonts just set.
    janela.layout()->activate();
}

QString Cor(bool preferencial) {
    return preferencial ? kCorPreferencial : kCorNormal;
}

} // namespace

TJanelaPainel::TJanelaPainel(QWidget* dono) : QWidget(dono) {
    setObjectName(QStringLiteral("TJanelaPainel"));
    setWindowTitle(QStringLiteral("KORVA QIR - Painel de Chamadas"));
    setAttribute(Qt::WA_StyledBackground);
    setFont(QFont(QStringLiteral("Liberation Sans")));
    setCursor(Qt::BlankCursor); // a TV: nobody points at it
    // The ids select the named panels and labels; %1, %2 and %3 receive the window background, the
    // strip colour and the notice colour.
    setStyleSheet(QStringLiteral("#TJanelaPainel { background: %1; } QLabel { color: white; }"
                                 "#PnlCabecalho, #PnlHistorico { background: %2; border-radius: 10px; }"
                                 "#LblRotulo, #LblRotuloTerminal, #LblTituloHistorico { color: #b0bec5; }"
                                 "#LblAviso { background: %3; border-radius: 8px; padding: 4px 14px; }")
                      .arg(kFundo, kFundoFaixas, kCorAviso));
    // Only a starting size for windowed use; MostraTelaCheia replaces it, and every resize
    // recomputes the fonts.
    resize(1280, 720);

    auto* corpo = new QHBoxLayout;
    corpo->setSpacing(18);
    // Stretch factors 60 and 40 give the current ticket three fifths of the body's width and the
    // history two fifths.
    corpo->addWidget(CriaPainelAtual(), 60);
    corpo->addWidget(CriaHistorico(), 40);
    auto* layout = new QVBoxLayout(this);
    // The window keeps the screen's (or the asked) size; the fonts adapt to it, never the reverse.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->setContentsMargins(18, 18, 18, 12);
    layout->setSpacing(14);
    layout->addWidget(CriaCabecalho());
    layout->addLayout(corpo, 1);
    layout->addWidget(CriaRodape());

    // Repeats every kIntervaloPiscaMs while Pisca counts m_piscadasRestantes down.
    TmrPisca = new QTimer(this);
    TmrPisca->setObjectName(QStringLiteral("TmrPisca"));
    TmrPisca->setInterval(kIntervaloPiscaMs);
    connect(TmrPisca, &QTimer::timeout, this, &TJanelaPainel::Pisca);
    TmrRelogio = new QTimer(this);
    TmrRelogio->setObjectName(QStringLiteral("TmrRelogio"));
    // Single-shot, because MostraHora restarts it each time with the delay to the next minute.
    TmrRelogio->setSingleShot(true);
    connect(TmrRelogio, &QTimer::timeout, this, &TJanelaPainel::MostraHora);
    MostraHora();
    // Paints the empty state ("—" and the waiting text) without flashing; Mostra also sets
    // m_ultimaLeitura and m_aguardando from the empty screen, hence the two clears after it.
    Mostra(TTelaPainel(), false);
    m_ultimaLeitura.clear(); // nothing read yet: no count to claim
    m_aguardando.clear();
    // Starts connected, so the notice is hidden and the footer shows the (empty) count.
    MostraConexao(true, QString());
}

TJanelaPainel::~TJanelaPainel() = default;

QWidget* TJanelaPainel::CriaCabecalho() {
    QWidget* cabecalho = Faixa("PnlCabecalho");
    LblEmpresa = Rotulo("LblEmpresa", QStringLiteral("KORVA QIR"));
    LblHora = Rotulo("LblHora");
    // The clock keeps its natural width; the name takes the rest through its stretch of 1.
    LblHora->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(cabecalho);
    layout->setContentsMargins(24, 8, 24, 8);
    layout->addWidget(LblEmpresa, 1);
    layout->addWidget(LblHora);
    return cabecalho;
}

QWidget* TJanelaPainel::CriaPainelAtual() {
    PnlAtual = Faixa("PnlAtual");
    LblRotulo = Rotulo("LblRotulo");
    LblSenha = Rotulo("LblSenha");
    LblPreferencial = Rotulo("LblPreferencial", QStringLiteral("PREFERENCIAL"));
    LblRotuloTerminal = Rotulo("LblRotuloTerminal", QStringLiteral("LOCAL DE ATENDIMENTO"));
    LblTerminal = Rotulo("LblTerminal");
    for (QLabel* rotulo : {LblRotulo, LblSenha, LblRotuloTerminal, LblTerminal})
        rotulo->setAlignment(Qt::AlignCenter);
    LblPreferencial->setAlignment(Qt::AlignCenter);
    // The badge keeps its text width, and the stretches on either side centre it.
    LblPreferencial->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* selo = new QHBoxLayout;
    selo->addStretch(1);
    selo->addWidget(LblPreferencial);
    selo->addStretch(1);
    auto* layout = new QVBoxLayout(PnlAtual);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->setSpacing(6);
    layout->addWidget(LblRotulo);
    // The two stretches split the free height above and below the ticket and its badge.
    layout->addStretch(1);
    layout->addWidget(LblSenha);
    layout->addLayout(selo);
    layout->addStretch(1);
    layout->addWidget(LblRotuloTerminal);
    layout->addWidget(LblTerminal);
    return PnlAtual;
}

QWidget* TJanelaPainel::CriaHistorico() {
    QWidget* historico = Faixa("PnlHistorico");
    LblTituloHistorico = Rotulo("LblTituloHistorico", QStringLiteral("ÚLTIMAS CHAMADAS"));
    auto* layout = new QVBoxLayout(historico);
    layout->setContentsMargins(18, 12, 18, 12);
    layout->setSpacing(8);
    layout->addWidget(LblTituloHistorico);
    // A fixed number of rows, one per history slot; Mostra fills the used ones and blanks the
    // rest.
    for (int i = 0; i < TPainelChamadas::kHistorico; ++i) {
        PnlHistorico[i] = Faixa("PnlLinhaHistorico");
        LblHistoricoSenha[i] = Rotulo("LblHistoricoSenha");
        LblHistoricoPreferencial[i] = Rotulo("LblHistoricoPreferencial", QStringLiteral("PREF"));
        // Fixed size, so the PREF badge is never squeezed by the two labels beside it.
        LblHistoricoPreferencial[i]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        LblHistoricoTerminal[i] = Rotulo("LblHistoricoTerminal");
        LblHistoricoTerminal[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* linha = new QHBoxLayout(PnlHistorico[i]);
        linha->setContentsMargins(22, 2, 14, 2);
        linha->setSpacing(10);
        linha->addWidget(LblHistoricoSenha[i], 9);
        linha->addWidget(LblHistoricoPreferencial[i], 0, Qt::AlignVCenter);
        // Stretches 9 and 8 split the row between the ticket and the counter name.
        linha->addWidget(LblHistoricoTerminal[i], 8);
        layout->addWidget(PnlHistorico[i], 1);
    }
    return historico;
}

QWidget* TJanelaPainel::CriaRodape() {
    auto* rodape = new QWidget;
    LblAguardando = Rotulo("LblAguardando");
    PnlEspera = new QWidget;
    PnlEspera->setObjectName(QStringLiteral("PnlEspera"));
    // Stays hidden until MostraEsperas has at least one line to show.
    PnlEspera->setVisible(false);
    m_gradeEspera = new QGridLayout(PnlEspera);
    m_gradeEspera->setContentsMargins(0, 0, 0, 0);
    m_gradeEspera->setHorizontalSpacing(kEntreColunas);
    m_gradeEspera->setVerticalSpacing(kEntreLinhas);
    LblAviso = Rotulo("LblAviso");
    LblAviso->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The notice has a line of its own: beside the count, a long one squeezed the count away.
    auto* layout = new QVBoxLayout(rodape);
    layout->setContentsMargins(kMargemRodape, 0, 0, 0);
    layout->setSpacing(6);
    // Right-aligned on its own row; with no text and hidden while connected, it takes no room.
    layout->addWidget(LblAviso, 0, Qt::AlignRight);
    layout->addWidget(LblAguardando);
    layout->addWidget(PnlEspera);
    return rodape;
}

void TJanelaPainel::Acompanha(TPainelChamadas& painel) {
    connect(&painel, &TPainelChamadas::Mudou, this, &TJanelaPainel::Mostra);
    connect(&painel, &TPainelChamadas::Conexao, this, &TJanelaPainel::MostraConexao);
}

void TJanelaPainel::Mostra(const TTelaPainel& tela, bool novaChamada) {
    // An empty name keeps the one already shown, at first "KORVA QIR".
    if (!tela.empresa.isEmpty())
        LblEmpresa->setText(tela.empresa);
    m_atual = tela.atual;
    // A repeated call changes only the caption above the ticket; the ticket and counter are shown
    // as for a new call.
    LblRotulo->setText(m_atual && m_atual->rechamada ? QStringLiteral("SENHA CHAMADA NOVAMENTE")
                                                     : QStringLiteral("SENHA"));
    LblSenha->setText(m_atual ? m_atual->Senha() : QStringLiteral("—"));
    LblPreferencial->setVisible(m_atual && m_atual->preferencial);
    LblRotuloTerminal->setVisible(m_atual.has_value());
    LblTerminal->setText(m_atual ? m_atual->terminal : QStringLiteral("Aguardando a primeira chamada"));
    for (int i = 0; i < TPainelChamadas::kHistorico; ++i) {
        // Slots past the history's length use a default TChamadaPainel, so their texts are empty
        // and their row style is transparent.
        const bool tem = i < static_cast<int>(tela.historico.size());
        const TChamadaPainel chamada = tem ? tela.historico[static_cast<size_t>(i)] : TChamadaPainel();
        LblHistoricoSenha[i]->setText(tem ? chamada.Senha() : QString());
        LblHistoricoTerminal[i]->setText(chamada.terminal);
        LblHistoricoPreferencial[i]->setVisible(tem && chamada.preferencial);
        // A coloured edge tells normal from preferential, as the big panel does.
        PnlHistorico[i]->setStyleSheet(
            tem ? QStringLiteral("#PnlLinhaHistorico { background: #0f1e2e; border-left: 12px solid %1; "
                                 "border-radius: 6px; } #LblHistoricoPreferencial { background: %2; "
                                 "border-radius: 5px; padding: 2px 8px; }")
                      .arg(Cor(chamada.preferencial), kCorPreferencial)
                : QStringLiteral("#PnlLinhaHistorico { background: transparent; }"));
    }
    // Kept so that MostraConexao can restore the count after a disconnection has cleared it.
    m_aguardando = TAtend_SenhaCTR::TextoAguardando(tela.aguardando);
    LblAguardando->setText(m_aguardando);
    QStringList esperas;
    for (const TEsperaServico& e : tela.esperas)
        esperas << (e.espera.semGuiche
                        ? QStringLiteral("%1: %2 · sem guichê atendendo").arg(e.nome, QString::number(e.aguardando))
                        : QStringLiteral("%1: %2 · espera %3")
                              .arg(e.nome, QString::number(e.aguardando), TextoEspera(e.espera)));
    MostraEsperas(esperas);
    // The time of this read; if the connection drops later, the notice quotes it.
    m_ultimaLeitura = QTime::currentTime().toString(QStringLiteral("HH:mm"));
    // Only a new call restarts the flashing, and a second new call during a flash starts the count
    // over.
    if (novaChamada) {
        m_piscadasRestantes = kPiscadas;
        TmrPisca->start();
    }
    // Colours first, then fonts, because the new texts change the widths that AjustaFontes
    // measures.
    PintaAtual();
    AjustaFontes();
}

void TJanelaPainel::MostraConexao(bool conectado, const QString& motivo) {
    // Before any successful read there is no time to quote, so only the reason is shown.
    LblAviso->setText(m_ultimaLeitura.isEmpty()
                          ? motivo
                          : motivo + QStringLiteral(" · última leitura às %1").arg(m_ultimaLeitura));
    LblAviso->setVisible(!conectado);
    // Without the database the count is not known: the notice says when it was last read.
    LblAguardando->setText(conectado ? m_aguardando : QString());
    // Wait lines appear only while connected and when the last read produced some.
    PnlEspera->setVisible(conectado && !m_esperas.isEmpty());
    AjustaFontes();
}

void TJanelaPainel::MostraTelaCheia() {
    // When the window has no screen yet, it goes full screen at its current geometry.
    if (QScreen* tela = screen())
        setGeometry(tela->geometry());
    showFullScreen();
}

QStringList TJanelaPainel::LinhasEspera() const {
    QStringList linhas;
    // Hidden labels are pool slots that the last MostraEsperas did not use.
    for (const QLabel* linha : LblEspera)
        if (!linha->isHidden())
            linhas << linha->text();
    return linhas;
}

bool TJanelaPainel::Piscando() const {
    return m_piscadasRestantes > 0;
}

void TJanelaPainel::Pisca() {
    // At zero the timer stops, and this last PintaAtual paints the normal colours.
    if (--m_piscadasRestantes <= 0)
        TmrPisca->stop();
    PintaAtual();
}

void TJanelaPainel::PintaAtual() {
    // With no current call the panel takes the strip colour, as the history and the header do.
    const QString cor = m_atual ? Cor(m_atual->preferencial) : kFundoFaixas;
    // While flashing, every other beat inverts the panel: white with the ticket's colour.
    const bool invertido = m_piscadasRestantes > 0 && m_piscadasRestantes % 2 == 0;
    const QString fundo = invertido ? QStringLiteral("white") : cor;
    const QString texto = invertido ? cor : QStringLiteral("white");
    // %1 is the background and %2 the text colour; the PREFERENCIAL badge swaps the two, so it
    // stands out in both phases.
    PnlAtual->setStyleSheet(QStringLiteral("#PnlAtual { background: %1; border-radius: 14px; } "
                                           "#PnlAtual QLabel { color: %2; } "
                                           "#PnlAtual #LblPreferencial { background: %2; color: %1; "
                                           "border-radius: 8px; padding: 4px 24px; }")
                                .arg(fundo, texto));
}

void TJanelaPainel::MostraHora() {
    const QDateTime agora = QDateTime::currentDateTime();
    LblHora->setText(agora.toString(QStringLiteral("HH:mm")));
    // Woken once a minute, at the turn of the minute: an idle screen does no other work.
    TmrRelogio->start(60000 - agora.time().second() * 1000 - agora.time().msec() + 50);
}

void TJanelaPainel::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    AjustaFontes();
}

void TJanelaPainel::keyPressEvent(QKeyEvent* evento) {
    // Escape closes the display; every other key goes to the default handling.
    if (evento->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(evento);
}

void TJanelaPainel::MostraEsperas(const QStringList& linhas) {
    m_esperas = linhas;
    // Labels are only ever added: a shorter list hides the extra ones and reuses them later.
    while (LblEspera.size() < static_cast<size_t>(linhas.size())) {
        QLabel* linha = Rotulo("LblEspera");
        // Owned by PnlEspera; DistribuiEsperas places each one in the grid.
        linha->setParent(PnlEspera);
        LblEspera.push_back(linha);
    }
    for (size_t i = 0; i < LblEspera.size(); ++i) {
        const bool usada = i < static_cast<size_t>(linhas.size());
        LblEspera[i]->setText(usada ? linhas[static_cast<qsizetype>(i)] : QString());
        LblEspera[i]->setVisible(usada);
    }
    PnlEspera->setVisible(!linhas.isEmpty());
}

void TJanelaPainel::DistribuiEsperas(int altura) {
    const int n = static_cast<int>(m_esperas.size());
    // With no lines there is nothing to place, and LblEspera may still be empty.
    if (n == 0)
        return;
    // n > 0 means MostraEsperas has created at least n labels, so front() and the first n indices
    // exist.
    QFont fonte = LblEspera.front()->font();
    fonte.setBold(true);
    fonte.setPixelSize(qMax(8, qRound(altura * kFonteEspera)));
    const QFontMetrics medida(fonte);
    // Starts at 1 so that lines with no width never make pelaLargura divide by zero.
    int maisLarga = 1;
    for (const QString& linha : m_esperas)
        maisLarga = qMax(maisLarga, medida.horizontalAdvance(linha));
    const QMargins margens = layout()->contentsMargins();
    // The footer's usable width: the window minus the outer layout's margins and the footer's own
    // left margin.
    const int largura = width() - margens.left() - margens.right() - kMargemRodape;
    // The column count whose font comes out largest; at a tie, fewer columns.
    int colunas = 1;
    double maior = 0;
    for (int c = 1; c <= qMin(n, kColunasEspera); ++c) {
        // Rows needed, rounding up: 5 lines in 2 columns take 3 rows.
        const int linhas = (n + c - 1) / c;
        // The scale at which that many rows, with their gaps, fit in 24% of the window height.
        const double pelaAltura =
            (altura * kAlturaEsperas - (linhas - 1) * kEntreLinhas) / (linhas * medida.height());
        const double pelaLargura = (largura - (c - 1) * kEntreColunas) / static_cast<double>(c * maisLarga);
        // Capped at 1, so the wait lines never grow beyond kFonteEspera, even when there is room.
        const double fator = std::min({1.0, pelaAltura, pelaLargura});
        // More columns win only when their factor is over 2% larger: 0.505 against 0.50 keeps the
        // fewer columns.
        if (fator > maior * 1.02) {
            maior = fator;
            colunas = c;
        }
    }
    // A 24 px base font with a factor of 0.5 becomes 12 px; never below 8.
    fonte.setPixelSize(qMax(8, static_cast<int>(fonte.pixelSize() * maior)));
    const int linhas = (n + colunas - 1) / colunas;
    for (int i = 0; i < n; ++i) {
        QLabel* rotulo = LblEspera[static_cast<size_t>(i)];
        rotulo->setFont(fonte);
        // Taken out first so that a label changing cell is placed afresh rather than added a
        // second time.
        m_gradeEspera->removeWidget(rotulo);
        m_gradeEspera->addWidget(rotulo, i % linhas, i / linhas); // down the first column, then the next
    }
    // Columns left from an earlier, wider arrangement get stretch 0 so they take no width.
    for (int c = 0; c < m_gradeEspera->columnCount(); ++c)
        m_gradeEspera->setColumnStretch(c, c < colunas ? 1 : 0);
}

void TJanelaPainel::AjustaFontes() {
    const int h = height();
    // The wait lines get their font first, so the minimum height measured below already counts
    // them.
    DistribuiEsperas(h);
    // Margins and spacings do not shrink with the fonts, hence a few rounds until all of it fits.
    double escala = 1.0;
    // At most six rounds; if the layout still does not fit, the last scale stays.
    for (int volta = 0; volta < 6; ++volta) {
        AplicaFontes(qRound(h * escala));
        AtualizaLayouts(*this);
        const int minimo = layout()->minimumSize().height();
        if (minimo <= h)
            break;
        // With h = 720 and a minimum of 800, the scale becomes 720 / 800 × 0.98 ≈ 0.882, so the
        // next round applies fonts for 635 px.
        escala *= static_cast<double>(h) / minimo * 0.98;
    }
    // Runs after the layout has settled, so contentsRect gives each label's final width.
    for (QLabel* rotulo : {LblSenha, LblTerminal, LblEmpresa})
        ReduzAteCaber(rotulo, rotulo->contentsRect().width());
    for (int i = 0; i < TPainelChamadas::kHistorico; ++i) {
        ReduzAteCaber(LblHistoricoSenha[i], LblHistoricoSenha[i]->contentsRect().width());
        ReduzAteCaber(LblHistoricoTerminal[i], LblHistoricoTerminal[i]->contentsRect().width());
    }
    for (QLabel* linha : LblEspera)
        ReduzAteCaber(linha, linha->contentsRect().width());
}

void TJanelaPainel::AplicaFontes(int h) {
    Fonte(LblEmpresa, h, kFonteEmpresa);
    Fonte(LblHora, h, kFonteHora);
    Fonte(LblRotulo, h, kFonteRotulo);
    Fonte(LblSenha, h, kFonteSenha);
    Fonte(LblPreferencial, h, kFonteSelo);
    // The caption above the counter is 80% of the ticket caption's size.
    Fonte(LblRotuloTerminal, h, kFonteRotulo * 0.8);
    Fonte(LblTerminal, h, kFonteTerminal);
    Fonte(LblTituloHistorico, h, kFonteTituloHistorico);
    for (int i = 0; i < TPainelChamadas::kHistorico; ++i) {
        Fonte(LblHistoricoSenha[i], h, kFonteHistoricoSenha);
        Fonte(LblHistoricoPreferencial[i], h, kFonteHistoricoSelo);
        // The counter name in the history is the only regular-weight text, so the ticket beside it
        // stands out.
        Fonte(LblHistoricoTerminal[i], h, kFonteHistoricoTerminal, false);
    }
    // The notice is sized here too, although its text only shows while disconnected.
    Fonte(LblAguardando, h, kFonteRodape);
    Fonte(LblAviso, h, kFonteAviso);
}

void TJanelaPainel::ReduzAteCaber(QLabel* rotulo, int largura) {
    // A long ticket or counter name shrinks instead of being cut.
    QFont fonte = rotulo->font();
    const int medida = QFontMetrics(fonte).horizontalAdvance(rotulo->text());
    // The check for medida > 0 guards the division; a 180 px font whose text measures 1200 px in a
    // 900 px label drops to 180 × 900 / 1200 = 135 px.
    if (medida > largura && medida > 0) {
        fonte.setPixelSize(qMax(8, fonte.pixelSize() * largura / medida));
        rotulo->setFont(fonte);
    }
}
