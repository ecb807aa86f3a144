// The customer pages of the kiosk window: static buttons, the buttons built from the service
// groups and types, and the page flow.
#include "data/Provedores.h"
#include "data/ufrmDMServer.h"
#include "platform/gui/BotaoNavegacao.h"
#include "platform/gui/Componentes.h"
#include "platform/gui/ControlePaginas.h"
#include "platform/gui/Cores.h"
#include "queue/untAtend_SenhaCTR.h"
#include "queue/untAtend_parametroCTR.h"
#include "services/untLib_Funcoes.h"
#include "ufrmPrincipal.h"

#include <QScopeGuard>
#include <QTimer>

namespace {

// Upper bound in pixels for a generated button's height. AlturaBotao caps its result at this
// value.
constexpr int kAlturaMaxima = 125;
constexpr int kCorSelecionado = 4227327; // orange: red 255, green 128, blue 64
// The suffix adds 17 characters to a twin's caption. BtnTipoClick keeps only the first 50
// characters of a caption, so a 40-character title plus the suffix is cut to 50 before it becomes
// gv_DescricaoSenha.
const char* const kSufixoPreferencial = "  -  PREFERENCIAL";

// Texto and Inteiro read a named field of the dataset's current row. The caller must position the
// cursor first.
QString Texto(TClientDataSet& dados, const char* campo) {
    return dados.FieldByName(QString::fromLatin1(campo)).AsString();
}

int Inteiro(TClientDataSet& dados, const char* campo) {
    return dados.FieldByName(QString::fromLatin1(campo)).AsInteger();
}

} // namespace

// Takes the panel height, less the back button's height and 25 pixels for each of the N+1 gaps,
// and shares it evenly among N buttons. ArredondaPar rounds the share, and the result is capped at
// 125. For example, a panel of 700 and a back button of 50 give (700-50-100)/3 ≈ 183 for N=3,
// which is capped to 125; N=6 gives (700-50-175)/6 ≈ 79.2 before rounding. Callers pass N from
// inside a loop over N rows, so N is at least 1 whenever this runs.
int AlturaBotao(int alturaPainel, int alturaVoltar, int N) {
    const int H = ArredondaPar(static_cast<double>(alturaPainel - alturaVoltar - 25 * (N + 1)) / N);
    return H >= kAlturaMaxima ? kAlturaMaxima : H;
}

// Builds a fixed button with a bold 27-pixel font and yellow text in both the normal and hot
// states. The same corDe→corAte gradient is used for the normal, hot and selected states, so
// hovering or selecting does not change its look. The button is registered like the generated
// ones.
TJvNavPanelButton* TFrmPrincipal::CriaBotaoEstatico(QWidget* painel, const char* nome, int tag,
                                                    const QRect& geometria, const QString& legenda,
                                                    const QString& fonte, int corDe, int corAte) {
    auto* botao = new TJvNavPanelButton(painel);
    botao->setObjectName(QString::fromLatin1(nome));
    // Click handlers read the tag. On the two preference buttons it becomes PREFERENCIAL, and
    // kTagFixo is what RemoveBotoesGerados spares.
    DefineTag(botao, tag);
    botao->setGeometry(geometria);
    botao->SetCaption(legenda);
    QFont f(fonte);
    f.setPixelSize(27);
    f.setBold(true);
    botao->setFont(f);
    botao->SetFontColor(QColor(Qt::yellow));
    botao->SetHotTrackFontColor(QColor(Qt::yellow));
    const QColor de = ColorToQColor(TColor(corDe));
    const QColor ate = ColorToQColor(TColor(corAte));
    botao->SetButtonColorFrom(de);
    botao->SetButtonColorTo(ate);
    botao->SetHotColorFrom(de);
    botao->SetHotColorTo(ate);
    botao->SetSelectedColorFrom(de);
    botao->SetSelectedColorTo(ate);
    RegistraComponente(botao, TipoComponente::BotaoNavegacao);
    return botao;
}

// Must run before any CriaBotoesTipo, because CriaBotao measures BtnVoltarTipo_Atend's height. The
// normal and preferential buttons get tags 0 and 1 and share BtnPreferencialClick. The three back
// buttons get kTagFixo and start hidden.
void TFrmPrincipal::CriaBotoesEstaticos() {
    const QString verdana = QStringLiteral("Verdana");
    m_desenho.BtnNaoPreferencial =
        CriaBotaoEstatico(m_desenho.Panel_Pref_Normal, "BtnNaoPreferencial", 0, QRect(237, 130, 312, 100),
                          QStringLiteral("ATENDIMENTO   NORMAL"), verdana, 13201219, 9452297);
    m_desenho.BtnPreferencial =
        CriaBotaoEstatico(m_desenho.Panel_Pref_Normal, "BtnPreferencial", 1, QRect(237, 291, 312, 100),
                          QStringLiteral("ATENDIMENTO  PREFERENCIAL"), verdana, 13201219, 9452297);
    // The lambda captures which button was touched, so the shared handler can read that button's
    // tag.
    for (TJvNavPanelButton* botao : {m_desenho.BtnNaoPreferencial, m_desenho.BtnPreferencial})
        connect(botao, &TJvNavPanelButton::clicked, this, [this, botao] { BtnPreferencialClick(botao); });

    const QRect voltar(13, 0, 150, 50);
    const QString arial = QStringLiteral("Arial");
    m_desenho.BtnVoltar_Grupo_Tipo =
        CriaBotaoEstatico(m_desenho.PnlGrupo_Tipo, "BtnVoltar_Grupo_Tipo", kTagFixo, voltar,
                          QStringLiteral("VOLTAR"), arial, 13665116, 9452297);
    m_desenho.BtnVoltarPref_Normal =
        CriaBotaoEstatico(m_desenho.Panel_Pref_Normal, "BtnVoltarPref_Normal", kTagFixo, voltar,
                          QStringLiteral("VOLTAR"), arial, 13665116, 9452297);
    // BtnVoltarTipo_Atend lives on PnlTipo_Atend, the panel RemoveBotoesGerados clears before each
    // rebuild; kTagFixo is what keeps it alive there.
    m_desenho.BtnVoltarTipo_Atend =
        CriaBotaoEstatico(m_desenho.PnlTipo_Atend, "BtnVoltarTipo_Atend", kTagFixo, voltar,
                          QStringLiteral("VOLTAR"), arial, 13665116, 9452297);
    for (TJvNavPanelButton* botao :
         {m_desenho.BtnVoltar_Grupo_Tipo, m_desenho.BtnVoltarPref_Normal, m_desenho.BtnVoltarTipo_Atend})
        botao->hide();
    connect(m_desenho.BtnVoltar_Grupo_Tipo, &TJvNavPanelButton::clicked, this,
            &TFrmPrincipal::BtnVoltar_Grupo_TipoClick);
    connect(m_desenho.BtnVoltarPref_Normal, &TJvNavPanelButton::clicked, this,
            &TFrmPrincipal::BtnVoltarPref_NormalClick);
    connect(m_desenho.BtnVoltarTipo_Atend, &TJvNavPanelButton::clicked, this,
            &TFrmPrincipal::BtnVoltarTipo_AtendClick);
}

// The normal and preferential buttons keep their left edge and their distance from the right
// edge of the page: they stretch with it.
void TFrmPrincipal::AncoraBotoesPreferencia() {
    // The width is the panel width minus 474, never below 0. A panel 1024 wide gives 550, and a
    // panel 400 wide gives 0. The y position and height are left as they were.
    constexpr int kEsquerda = 237;
    constexpr int kDireita = 237;
    for (TJvNavPanelButton* botao : {m_desenho.BtnNaoPreferencial, m_desenho.BtnPreferencial})
        botao->setGeometry(kEsquerda, botao->y(),
                           qMax(0, m_desenho.Panel_Pref_Normal->width() - kEsquerda - kDireita),
                           botao->height());
}

// Without loaded parameters this is empty. Then no "S", "N" or "F" branch in the click handlers
// runs, and PrimeiraPagina decides by group count alone.
QString TFrmPrincipal::TelaPrefNormal() const {
    return gv_oAtend_Parametro ? gv_oAtend_Parametro->TELA_PREF_NORMAL : QString();
}

// Every page change restarts the idle countdown. Idle time is therefore counted from the last page
// shown.
void TFrmPrincipal::MostraPagina(QWidget* pagina) {
    m_desenho.PgCntrlSenhas->SetActivePage(pagina);
    ReiniciaOcioso();
    // Back where the next customer starts: a change of the configuration that waited applies now,
    // after the touch that led here has been handled.
    if (m_configuracaoPendente && pagina == PrimeiraPagina())
        QTimer::singleShot(0, this, &TFrmPrincipal::AplicaConfiguracaoPendente);
}

// "S" starts at the preference page. Otherwise the start is the group page when there are two or
// more active groups, or the type page when there are fewer. gv_QtdeGrupos comes from
// CarregaGruposTipos.
QWidget* TFrmPrincipal::PrimeiraPagina() const {
    if (TelaPrefNormal() == QLatin1String("S"))
        return m_desenho.TabSheet_Pref_Normal;
    return gv_QtdeGrupos > 1 ? m_desenho.TbShtGrupo_Tipo : m_desenho.TbShtTipo_Atend;
}

// A zero interval means the idle return is switched off. start() restarts the countdown from the
// full interval.
void TFrmPrincipal::ReiniciaOcioso() {
    if (m_tmrOcioso->interval() > 0)
        m_tmrOcioso->start();
}

// A customer who walked away leaves no choice behind for the next one.
void TFrmPrincipal::RetornaAoInicio() {
    // There is nothing to undo with no ticket object, or when the customer is already on the first
    // page.
    if (!gv_oAtend_Senha || m_desenho.PgCntrlSenhas->ActivePage() == PrimeiraPagina())
        return;
    // These are exactly the fields the preference and type handlers set.
    gv_oAtend_Senha->PREFERENCIAL = 0;
    gv_oAtend_Senha->ID_ATEND_TIPO = 0;
    gv_oAtend_Senha->SIGLA_SENHA.clear();
    gv_DescricaoSenha.clear();
    MostraPagina(PrimeiraPagina());
    DesviaFoco();
}

// Each call builds fresh datasets, and the unique_ptr frees the previous ones. Only active rows
// are loaded, ordered by ORDEM. gv_QtdeGrupos must be set before the buttons are built, because
// CriaBotao reads it to choose the scaled layout.
void TFrmPrincipal::CarregaGruposTipos() {
    CDSConsultaGrupo_Tipo = std::make_unique<TClientDataSet>();
    CDSConsultaGrupo_Tipo->RemoteServer = DMServer->LocalConnectionCS;
    CDSConsultaGrupo_Tipo->ProviderName = QStringLiteral("DSPConsulta3");
    CDSConsultaGrupo_Tipo->CommandText = QStringLiteral(
        "SELECT ID_GRUPO_TIPO, TITULO, ORDEM, COR_BOTAO FROM ATEND_GRUPO_TIPO WHERE SITUACAO = 'A' "
        "ORDER BY ORDEM");
    CDSConsultaGrupo_Tipo->Open();
    gv_QtdeGrupos = CDSConsultaGrupo_Tipo->RecordCount();

    CDSConsultaAtend_Tipo = std::make_unique<TClientDataSet>();
    CDSConsultaAtend_Tipo->RemoteServer = DMServer->LocalConnectionCS;
    CDSConsultaAtend_Tipo->ProviderName = QStringLiteral("DSPConsulta4");
    CDSConsultaAtend_Tipo->CommandText = QStringLiteral(
        "SELECT ID_ATEND_TIPO, TITULO, SIGLA, ORDEM, COR_BOTAO, COR_FONTE, TAMANHO_FONTE, ID_GRUPO_TIPO "
        "FROM ATEND_TIPO WHERE SITUACAO = 'A' ORDER BY ORDEM");
    CDSConsultaAtend_Tipo->Open();

    // Group buttons exist only with two or more groups. With one group or none, there is no group
    // page.
    if (gv_QtdeGrupos > 1)
        CriaBotoesGrupo();
    // The current group row after building: none (0: every type), the only one, or the last.
    CriaBotoesTipo(CDSConsultaGrupo_Tipo->IsEmpty() ? 0 : Inteiro(*CDSConsultaGrupo_Tipo, "ID_GRUPO_TIPO"));
}

// Creates one button per active group, in ORDEM order, with white text. The tag is ID_GRUPO_TIPO,
// which BtnGrupoClick hands to CriaBotoesTipo. The loop leaves the cursor past the last group row.
void TFrmPrincipal::CriaBotoesGrupo() {
    TClientDataSet& grupos = *CDSConsultaGrupo_Tipo;
    const int N = grupos.RecordCount();
    // Counting from 1 puts the first button's top right under the title, since topo uses i-1.
    int i = 1;
    for (grupos.First(); !grupos.Eof(); grupos.Next(), ++i)
        CriaBotao(i, N,
                  {.Caption = Trim(Texto(grupos, "TITULO")),
                   .Tag = Inteiro(grupos, "ID_GRUPO_TIPO"),
                   .CorBotao = StringToColor(Trim(Texto(grupos, "COR_BOTAO"))),
                   .CorFonte = StringToColor(QStringLiteral("clWhite"))},
                  m_desenho.PnlGrupo_Tipo);
}

// Clears any earlier group's filter before counting, so N counts exactly the rows about to be
// drawn. For example, group 7 filters on "ID_GRUPO_TIPO = 7", while 0 shows every active type.
void TFrmPrincipal::CriaBotoesTipo(int p_IDGrupo) {
    TClientDataSet& tipos = *CDSConsultaAtend_Tipo;
    tipos.SetFiltered(false);
    tipos.SetFilter(QString());
    if (p_IDGrupo > 0) {
        tipos.SetFilter(QStringLiteral("ID_GRUPO_TIPO = ") + QString::number(p_IDGrupo));
        tipos.SetFiltered(true);
    }
    const int N = tipos.RecordCount();
    // Removes the previous group's type buttons before the new ones are placed on the same panel.
    // Otherwise the old buttons would stay under the new ones.
    RemoveBotoesGerados(m_desenho.PnlTipo_Atend);
    int i = 1;
    for (tipos.First(); !tipos.Eof(); tipos.Next(), ++i)
        CriaBotao(i, N,
                  {.Caption = Trim(Texto(tipos, "TITULO")),
                   .Hint = Texto(tipos, "SIGLA"),
                   .Tag = Inteiro(tipos, "ID_ATEND_TIPO"),
                   .CorBotao = StringToColor(Trim(Texto(tipos, "COR_BOTAO"))),
                   .CorFonte = StringToColor(Trim(Texto(tipos, "COR_FONTE"))),
                   .TamanhoFonte = Inteiro(tipos, "TAMANHO_FONTE")},
                  m_desenho.PnlTipo_Atend);
}

// Iterates over a copy of the children list, since deleting a child removes it from the parent's
// live list. Only navigation buttons without kTagFixo are deleted; other widgets and the back
// button remain. Registry entries whose objeto has become null are then dropped, so the registry
// lists no deleted button.
void TFrmPrincipal::RemoveBotoesGerados(QWidget* p_Painel) {
    const QObjectList filhos = p_Painel->children();
    for (auto it = filhos.rbegin(); it != filhos.rend(); ++it) {
        auto* botao = qobject_cast<TJvNavPanelButton*>(*it);
        if (botao != nullptr && Tag(botao) != kTagFixo)
            delete botao;
    }
    std::erase_if(m_componentes, [](const Componente& c) { return c.objeto.isNull(); });
}

// Places one row's button on its panel; with twin buttons ("N") a type also gets its preferential
// twin at the right quarter, level with it.
void TFrmPrincipal::CriaBotao(int i, int N, const TLinhaBotao& p_Linha, QWidget* p_Painel) {
    // In the measures of the window the buttons were first built on (m_escalaBotoes: 1 but for a
    // rebuild on a resized window, whose buttons then scale as the start's re-layout scaled those).
    const auto desenho = [this](int medida, double escala) { return ArredondaPar(medida / escala); };
    // FW is the window width in design measures. For example, a width of 1600 at scale 2.0 gives
    // about 800. All layout below is computed in these measures, and CriaBotaoDaLinha scales the
    // result back.
    const int FW = desenho(width(), m_escalaBotoes.width());
    const QString T = TelaPrefNormal();
    const bool painelTipo = p_Painel == m_desenho.PnlTipo_Atend;
    // Type buttons on a window that also has a group page take widths proportional to FW.
    const bool escalado = gv_QtdeGrupos > 1 && painelTipo;
    // Twins appear only on the type panel in mode "N".
    const bool comGemeo = T == QLatin1String("N") && painelTipo;

    // Uses the back button on the type panel even for group buttons. Both are converted to design
    // measures first.
    const int H = AlturaBotao(desenho(p_Painel->height(), m_escalaBotoes.height()),
                              desenho(m_desenho.BtnVoltarTipo_Atend->height(), m_escalaBotoes.height()), N);
    // At FW 1024 a scaled width is 380·1024/800 = 486.4 before rounding; at FW 800 it is 380. The
    // left edge is the centre point (FW/2, or FW/4 with twins) minus half the width when scaled,
    // or minus a fixed 170 otherwise. For example, unscaled at FW 800 without a twin, it is
    // 400-170 = 230.
    const int largura = escalado ? ArredondaPar(380.0 * FW / 800) : 380;
    // The 170 is not half the width of 380.
    const int esquerda = escalado
                             ? (T == QLatin1String("N") ? ArredondaPar(FW / 4.0) : ArredondaPar(FW / 2.0)) -
                                   ArredondaPar(largura / 2.0)
                             : (comGemeo ? ArredondaPar(FW / 4.0) : ArredondaPar(FW / 2.0)) - 170;
    // With H 125 and a title 80 high, the tops are 105, 260 and 415. Each step is H+30.
    const int topo =
        (i - 1) * (H + 30) + desenho(m_desenho.pnlTitulo->height(), m_escalaBotoes.height()) + 25;
    QFont fonte(QStringLiteral("VERDANA"));
    // Type buttons take TAMANHO_FONTE and group buttons take 22. A value of 0 or less keeps the
    // font's default size.
    if (const int tamanho = painelTipo ? p_Linha.TamanhoFonte : 22; tamanho > 0)
        fonte.setPointSize(tamanho);
    TJvNavPanelButton* botao =
        CriaBotaoDaLinha(p_Painel, p_Linha, false, QRect(esquerda, topo, largura, H), fonte);
    if (!comGemeo)
        return;
    // The twin is centred on three quarters of FW. At FW 800 unscaled, that centre is 600 and the
    // twin is 340 wide. It reuses the main button's font, which CriaBotaoDaLinha has already made
    // bold.
    const int larguraGemeo = escalado ? ArredondaPar(340.0 * FW / 800) : 340;
    CriaBotaoDaLinha(
        p_Painel, p_Linha, true,
        QRect(ArredondaPar(FW / 4.0) * 3 - ArredondaPar(larguraGemeo / 2.0), topo, larguraGemeo, H),
        botao->font());
}

// A generated button, or its preferential twin: the twin's caption carries the suffix, its text is
// white, it issues preferential tickets and keeps the component's selected colours.
TJvNavPanelButton* TFrmPrincipal::CriaBotaoDaLinha(QWidget* p_Painel, const TLinhaBotao& p_Linha,
                                                   bool p_Preferencial, const QRect& p_Geometria,
                                                   const QFont& p_Fonte) {
    auto* botao = new TJvNavPanelButton(p_Painel);
    botao->SetCaption(p_Preferencial ? p_Linha.Caption + QLatin1String(kSufixoPreferencial)
                                     : p_Linha.Caption);
    // The hint carries SIGLA for types, which BtnTipoClick copies into SIGLA_SENHA. For groups it
    // stays empty.
    botao->SetHint(p_Linha.Hint);
    // The tag is the row's id: the group id for group buttons, the type id for type buttons.
    DefineTag(botao, p_Linha.Tag);
    // HelpContext holds the preferential flag. BtnTipoClick copies it into PREFERENCIAL in mode
    // "N".
    botao->SetHelpContext(p_Preferencial ? 1 : 0);
    botao->SetButtonColorFrom(p_Linha.CorBotao);
    botao->SetButtonColorTo(p_Linha.CorBotao);
    botao->SetHotColorFrom(p_Linha.CorBotao);
    botao->SetHotColorTo(p_Linha.CorBotao);
    if (!p_Preferencial) {
        botao->SetSelectedColorFrom(ColorToQColor(TColor(kCorSelecionado)));
        botao->SetSelectedColorTo(ColorToQColor(TColor(kCorSelecionado)));
    }
    botao->SetFontColor(p_Preferencial ? QColor(255, 255, 255) : p_Linha.CorFonte);
    // The hot-track colour is the row's font colour on twins too. A twin's white text therefore
    // changes to that colour while hot.
    botao->SetHotTrackFontColor(p_Linha.CorFonte);
    botao->SetAlignment(Qt::AlignCenter);
    // The panel decides the handler: PnlTipo_Atend buttons issue tickets, and all others open a
    // group.
    if (p_Painel == m_desenho.PnlTipo_Atend)
        connect(botao, &TJvNavPanelButton::clicked, this, [this, botao] { BtnTipoClick(botao); });
    else
        connect(botao, &TJvNavPanelButton::clicked, this, [this, botao] { BtnGrupoClick(botao); });
    // Converts design measures to window measures. For example, x 230 at scale 1.5 becomes
    // ArredondaPar(345).
    const double rw = m_escalaBotoes.width();
    const double rh = m_escalaBotoes.height();
    botao->setGeometry(ArredondaPar(p_Geometria.x() * rw), ArredondaPar(p_Geometria.y() * rh),
                       ArredondaPar(p_Geometria.width() * rw), ArredondaPar(p_Geometria.height() * rh));
    // Works on a copy, so the caller's font is not changed.
    QFont fonte = p_Fonte;
    fonte.setBold(true);
    botao->setFont(fonte);
    botao->show();
    // Registered so that RemoveBotoesGerados can later prune the entry once the button is deleted.
    RegistraComponente(botao, TipoComponente::BotaoNavegacao);
    return botao;
}

// The TToqueEmCurso guard lives for the whole handler. LimpaFilaTeclado and LimpaFilaMouse run
// both before and after the rebuild, and the page changes only after the new type buttons exist.
void TFrmPrincipal::BtnGrupoClick(TJvNavPanelButton* Sender) {
    const TToqueEmCurso toque(*this);
    LimpaFilaTeclado();
    LimpaFilaMouse();
    CriaBotoesTipo(Tag(Sender));
    LimpaFilaTeclado();
    LimpaFilaMouse();
    MostraPagina(m_desenho.TbShtTipo_Atend);
    DesviaFoco();
}

// Records the description, prefix and type from the touched button, then follows the mode. "N"
// issues the ticket with the button's own preference. "S" issues it with the preference chosen
// earlier. "F" moves on to the preference page, where the ticket is issued. Scope guards are
// destroyed in reverse order, so the page change in depois runs before the focus move, even when
// EmiteSenha throws.
void TFrmPrincipal::BtnTipoClick(TJvNavPanelButton* Sender) {
    const TToqueEmCurso toque(*this);
    LimpaFilaTeclado();
    LimpaFilaMouse();
    const auto focoNoFim = qScopeGuard([this] { DesviaFoco(); });
    // On a twin, the caption includes the preferential suffix unless the 50-character cut removes
    // it.
    gv_DescricaoSenha = Trim(Sender->Caption().left(50));
    gv_oAtend_Senha->SIGLA_SENHA = Sender->Hint();
    gv_oAtend_Senha->ID_ATEND_TIPO = Tag(Sender);
    const QString T = TelaPrefNormal();
    if (T == QLatin1String("N")) {
        gv_oAtend_Senha->PREFERENCIAL = Sender->HelpContext();
        // With a single group, "N" stays on the type page, which is then the first page.
        const auto depois = qScopeGuard([this] {
            if (gv_QtdeGrupos > 1)
                MostraPagina(m_desenho.TbShtGrupo_Tipo);
        });
        EmiteSenha(Sender);
    } else if (T == QLatin1String("S")) {
        // The preference page is PrimeiraPagina in mode "S", so a pending configuration change is
        // applied here.
        const auto depois = qScopeGuard([this] { MostraPagina(m_desenho.TabSheet_Pref_Normal); });
        EmiteSenha(Sender);
    } else if (T == QLatin1String("F")) {
        // No ticket is issued yet in mode "F"; the customer picks the preference next.
        MostraPagina(m_desenho.TabSheet_Pref_Normal);
        LimpaFilaTeclado();
        LimpaFilaMouse();
    }
}

// The tag (0 or 1) becomes PREFERENCIAL. In "S" this page comes first and leads to the group or
// type page without issuing a ticket. In "F" the type was chosen earlier, so this button issues
// the ticket and then returns to the group or type page, which is "F"'s first page.
void TFrmPrincipal::BtnPreferencialClick(TJvNavPanelButton* Sender) {
    LimpaFilaTeclado();
    LimpaFilaMouse();
    const auto focoNoFim = qScopeGuard([this] { DesviaFoco(); });
    gv_oAtend_Senha->PREFERENCIAL = Tag(Sender);
    auto paginaSeguinte = [this] {
        MostraPagina(gv_QtdeGrupos > 1 ? m_desenho.TbShtGrupo_Tipo : m_desenho.TbShtTipo_Atend);
    };
    const QString T = TelaPrefNormal();
    if (T == QLatin1String("S")) {
        paginaSeguinte();
        LimpaFilaTeclado();
        LimpaFilaMouse();
    } else if (T == QLatin1String("F")) {
        const auto depois = qScopeGuard(paginaSeguinte);
        EmiteSenha(Sender);
    }
}

// Goes back from the group page to the preference page.
void TFrmPrincipal::BtnVoltar_Grupo_TipoClick() {
    MostraPagina(m_desenho.TabSheet_Pref_Normal);
    DesviaFoco();
}

// Goes back from the preference page to the type page, the order used by mode "F".
void TFrmPrincipal::BtnVoltarPref_NormalClick() {
    MostraPagina(m_desenho.TbShtTipo_Atend);
    DesviaFoco();
}

// Goes back from the type page to the group page when there are several groups, otherwise to the
// preference page.
void TFrmPrincipal::BtnVoltarTipo_AtendClick() {
    MostraPagina(gv_QtdeGrupos > 1 ? m_desenho.TbShtGrupo_Tipo : m_desenho.TabSheet_Pref_Normal);
    DesviaFoco();
}

// Moves focus to the title panel only when it is visible, enabled and accepts focus. Otherwise the
// focus stays where it is.
void TFrmPrincipal::DesviaFoco() {
    if (m_desenho.pnlTitulo->isVisible() && m_desenho.pnlTitulo->isEnabled() &&
        m_desenho.pnlTitulo->focusPolicy() != Qt::NoFocus)
        m_desenho.pnlTitulo->setFocus();
}
