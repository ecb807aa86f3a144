// The customer pages of the kiosk window: static buttons, the buttons built from the service
// groups and types, and the page flow.
#include "data/Provedores.h"
#include "data/ufrmDMServer.h"
#include "platform/BotaoNavegacao.h"
#include "platform/Componentes.h"
#include "platform/ControlePaginas.h"
#include "platform/Cores.h"
#include "queue/untAtend_SenhaCTR.h"
#include "queue/untAtend_parametroCTR.h"
#include "services/untLib_Funcoes.h"
#include "ufrmPrincipal.h"

#include <QScopeGuard>

namespace {

constexpr int kTagFixo = 9999;
constexpr int kAlturaMaxima = 125;
constexpr int kCorSelecionado = 4227327; // orange: red 255, green 128, blue 64
const char* const kSufixoPreferencial = "  -  PREFERENCIAL";

} // namespace

int AlturaBotao(int alturaPainel, int alturaVoltar, int N) {
    const int H = ArredondaPar(static_cast<double>(alturaPainel - alturaVoltar - 25 * (N + 1)) / N);
    return H >= kAlturaMaxima ? kAlturaMaxima : H;
}

TJvNavPanelButton* TFrmPrincipal::CriaBotaoEstatico(QWidget* painel, const char* nome, int tag,
                                                    const QRect& geometria, const QString& legenda,
                                                    const QString& fonte, int corDe, int corAte) {
    auto* botao = new TJvNavPanelButton(painel);
    botao->setObjectName(QString::fromLatin1(nome));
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

void TFrmPrincipal::CriaBotoesEstaticos() {
    const QString verdana = QStringLiteral("Verdana");
    BtnNaoPreferencial =
        CriaBotaoEstatico(Panel_Pref_Normal, "BtnNaoPreferencial", 0, QRect(237, 130, 312, 100),
                          QStringLiteral("ATENDIMENTO   NORMAL"), verdana, 13201219, 9452297);
    BtnPreferencial =
        CriaBotaoEstatico(Panel_Pref_Normal, "BtnPreferencial", 1, QRect(237, 291, 312, 100),
                          QStringLiteral("ATENDIMENTO  PREFERENCIAL"), verdana, 13201219, 9452297);
    for (TJvNavPanelButton* botao : {BtnNaoPreferencial, BtnPreferencial})
        connect(botao, &TJvNavPanelButton::clicked, this, [this, botao] { BtnPreferencialClick(botao); });

    const QRect voltar(13, 0, 150, 50);
    const QString arial = QStringLiteral("Arial");
    BtnVoltar_Grupo_Tipo = CriaBotaoEstatico(PnlGrupo_Tipo, "BtnVoltar_Grupo_Tipo", kTagFixo, voltar,
                                             QStringLiteral("VOLTAR"), arial, 13665116, 9452297);
    BtnVoltarPref_Normal = CriaBotaoEstatico(Panel_Pref_Normal, "BtnVoltarPref_Normal", kTagFixo, voltar,
                                             QStringLiteral("VOLTAR"), arial, 13665116, 9452297);
    BtnVoltarTipo_Atend = CriaBotaoEstatico(PnlTipo_Atend, "BtnVoltarTipo_Atend", kTagFixo, voltar,
                                            QStringLiteral("VOLTAR"), arial, 13665116, 9452297);
    for (TJvNavPanelButton* botao : {BtnVoltar_Grupo_Tipo, BtnVoltarPref_Normal, BtnVoltarTipo_Atend})
        botao->hide();
    connect(BtnVoltar_Grupo_Tipo, &TJvNavPanelButton::clicked, this,
            &TFrmPrincipal::BtnVoltar_Grupo_TipoClick);
    connect(BtnVoltarPref_Normal, &TJvNavPanelButton::clicked, this,
            &TFrmPrincipal::BtnVoltarPref_NormalClick);
    connect(BtnVoltarTipo_Atend, &TJvNavPanelButton::clicked, this, &TFrmPrincipal::BtnVoltarTipo_AtendClick);
}

// The normal and preferential buttons keep their left edge and their distance from the right
// edge of the page: they stretch with it.
void TFrmPrincipal::AncoraBotoesPreferencia() {
    constexpr int kEsquerda = 237;
    constexpr int kDireita = 237;
    for (TJvNavPanelButton* botao : {BtnNaoPreferencial, BtnPreferencial})
        botao->setGeometry(kEsquerda, botao->y(), qMax(0, Panel_Pref_Normal->width() - kEsquerda - kDireita),
                           botao->height());
}

QString TFrmPrincipal::TelaPrefNormal() const {
    return gv_oAtend_Parametro ? gv_oAtend_Parametro->TELA_PREF_NORMAL : QString();
}

void TFrmPrincipal::MostraPagina(QWidget* pagina) {
    PgCntrlSenhas->SetActivePage(pagina);
}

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

    if (gv_QtdeGrupos > 1)
        CriaBotoesGrupo();
    // The current group row after building: none (0: every type), the only one, or the last.
    CriaBotoesTipo(CDSConsultaGrupo_Tipo->IsEmpty()
                       ? 0
                       : CDSConsultaGrupo_Tipo->FieldByName(QStringLiteral("ID_GRUPO_TIPO")).AsInteger());
}

void TFrmPrincipal::CriaBotoesGrupo() {
    TClientDataSet& grupos = *CDSConsultaGrupo_Tipo;
    const int N = grupos.RecordCount();
    int i = 1;
    for (grupos.First(); !grupos.Eof(); grupos.Next(), ++i)
        CriaBotao(i, N, Trim(grupos.FieldByName(QStringLiteral("TITULO")).AsString()), QString(),
                  grupos.FieldByName(QStringLiteral("ID_GRUPO_TIPO")).AsInteger(), PnlGrupo_Tipo,
                  Trim(grupos.FieldByName(QStringLiteral("COR_BOTAO")).AsString()), QStringLiteral("clWhite"),
                  22);
}

void TFrmPrincipal::CriaBotoesTipo(int p_IDGrupo) {
    TClientDataSet& tipos = *CDSConsultaAtend_Tipo;
    tipos.SetFiltered(false);
    tipos.SetFilter(QString());
    if (p_IDGrupo > 0) {
        tipos.SetFilter(QStringLiteral("ID_GRUPO_TIPO = ") + QString::number(p_IDGrupo));
        tipos.SetFiltered(true);
    }
    const int N = tipos.RecordCount();
    RemoveBotoesTipo();
    int i = 1;
    for (tipos.First(); !tipos.Eof(); tipos.Next(), ++i)
        CriaBotao(i, N, Trim(tipos.FieldByName(QStringLiteral("TITULO")).AsString()),
                  tipos.FieldByName(QStringLiteral("SIGLA")).AsString(),
                  tipos.FieldByName(QStringLiteral("ID_ATEND_TIPO")).AsInteger(), PnlTipo_Atend,
                  Trim(tipos.FieldByName(QStringLiteral("COR_BOTAO")).AsString()),
                  Trim(tipos.FieldByName(QStringLiteral("COR_FONTE")).AsString()),
                  tipos.FieldByName(QStringLiteral("TAMANHO_FONTE")).AsInteger());
}

void TFrmPrincipal::RemoveBotoesTipo() {
    const QObjectList filhos = PnlTipo_Atend->children();
    for (auto it = filhos.rbegin(); it != filhos.rend(); ++it) {
        auto* botao = qobject_cast<TJvNavPanelButton*>(*it);
        if (botao != nullptr && Tag(botao) != kTagFixo)
            delete botao;
    }
}

void TFrmPrincipal::CriaBotao(int i, int N, const QString& p_Caption, const QString& p_Hint, int p_Tag,
                              QWidget* p_Painel, const QString& p_CorBotao, const QString& p_CorFonte,
                              int p_TamanhoFonte) {
    const int FW = width();
    const QString T = TelaPrefNormal();
    const bool painelTipo = p_Painel == PnlTipo_Atend;
    const bool escalado = gv_QtdeGrupos > 1 && painelTipo;
    const bool comGemeo = T == QLatin1String("N") && painelTipo;

    const int H = AlturaBotao(p_Painel->height(), BtnVoltarTipo_Atend->height(), N);
    const QColor corBotao = StringToColor(p_CorBotao);
    const QColor corFonte = StringToColor(p_CorFonte);

    auto* botao = new TJvNavPanelButton(p_Painel);
    botao->SetCaption(p_Caption);
    botao->SetHint(p_Hint);
    DefineTag(botao, p_Tag);
    botao->SetHelpContext(0);
    const int largura = escalado ? ArredondaPar(380.0 * FW / 800) : 380;
    botao->SetButtonColorFrom(corBotao);
    botao->SetButtonColorTo(corBotao);
    botao->SetHotColorFrom(corBotao);
    botao->SetHotColorTo(corBotao);
    botao->SetSelectedColorFrom(ColorToQColor(TColor(kCorSelecionado)));
    botao->SetSelectedColorTo(ColorToQColor(TColor(kCorSelecionado)));
    botao->SetFontColor(corFonte);
    botao->SetHotTrackFontColor(corFonte);
    botao->SetAlignment(Qt::AlignCenter);
    if (painelTipo)
        connect(botao, &TJvNavPanelButton::clicked, this, [this, botao] { BtnTipoClick(botao); });
    else
        connect(botao, &TJvNavPanelButton::clicked, this, [this, botao] { BtnGrupoClick(botao); });
    const int esquerda = escalado
                             ? (T == QLatin1String("N") ? ArredondaPar(FW / 4.0) : ArredondaPar(FW / 2.0)) -
                                   ArredondaPar(largura / 2.0)
                             : (comGemeo ? ArredondaPar(FW / 4.0) : ArredondaPar(FW / 2.0)) - 170;
    const int topo = (i - 1) * (H + 30) + pnlTitulo->height() + 25;
    botao->setGeometry(esquerda, topo, largura, H);
    QFont fonte(QStringLiteral("VERDANA"));
    if (const int tamanho = painelTipo ? p_TamanhoFonte : 22; tamanho > 0)
        fonte.setPointSize(tamanho);
    fonte.setBold(true);
    botao->setFont(fonte);
    botao->show();
    RegistraComponente(botao, TipoComponente::BotaoNavegacao);

    if (!comGemeo)
        return;
    auto* gemeo = new TJvNavPanelButton(p_Painel);
    gemeo->SetCaption(p_Caption + QLatin1String(kSufixoPreferencial));
    gemeo->SetHint(p_Hint);
    DefineTag(gemeo, p_Tag);
    gemeo->SetHelpContext(1);
    connect(gemeo, &TJvNavPanelButton::clicked, this, [this, gemeo] { BtnTipoClick(gemeo); });
    const int larguraGemeo = escalado ? ArredondaPar(340.0 * FW / 800) : 340;
    gemeo->SetButtonColorFrom(corBotao);
    gemeo->SetButtonColorTo(corBotao);
    gemeo->SetHotColorFrom(botao->HotColorFrom());
    gemeo->SetHotColorTo(botao->HotColorTo());
    gemeo->SetFontColor(QColor(255, 255, 255));
    gemeo->SetHotTrackFontColor(botao->HotTrackFontColor());
    gemeo->SetAlignment(Qt::AlignCenter);
    gemeo->setGeometry(ArredondaPar(FW / 4.0) * 3 - ArredondaPar(larguraGemeo / 2.0), botao->y(),
                       larguraGemeo, H);
    QFont fonteGemeo = botao->font();
    fonteGemeo.setBold(true);
    gemeo->setFont(fonteGemeo);
    gemeo->show();
    RegistraComponente(gemeo, TipoComponente::BotaoNavegacao);
}

void TFrmPrincipal::BtnGrupoClick(TJvNavPanelButton* Sender) {
    LimpaFilaTeclado();
    LimpaFilaMouse();
    CriaBotoesTipo(Tag(Sender));
    LimpaFilaTeclado();
    LimpaFilaMouse();
    MostraPagina(TbShtTipo_Atend);
    DesviaFoco();
}

void TFrmPrincipal::BtnTipoClick(TJvNavPanelButton* Sender) {
    LimpaFilaTeclado();
    LimpaFilaMouse();
    const auto focoNoFim = qScopeGuard([this] { DesviaFoco(); });
    gv_DescricaoSenha = Trim(Sender->Caption().left(50));
    gv_oAtend_Senha->SIGLA_SENHA = Sender->Hint();
    gv_oAtend_Senha->ID_ATEND_TIPO = Tag(Sender);
    const QString T = TelaPrefNormal();
    if (T == QLatin1String("N")) {
        gv_oAtend_Senha->PREFERENCIAL = Sender->HelpContext();
        const auto depois = qScopeGuard([this] {
            if (gv_QtdeGrupos > 1)
                MostraPagina(TbShtGrupo_Tipo);
        });
        EmiteSenha(Sender);
    } else if (T == QLatin1String("S")) {
        const auto depois = qScopeGuard([this] { MostraPagina(TabSheet_Pref_Normal); });
        EmiteSenha(Sender);
    } else if (T == QLatin1String("F")) {
        MostraPagina(TabSheet_Pref_Normal);
        LimpaFilaTeclado();
        LimpaFilaMouse();
    }
}

void TFrmPrincipal::BtnPreferencialClick(TJvNavPanelButton* Sender) {
    LimpaFilaTeclado();
    LimpaFilaMouse();
    const auto focoNoFim = qScopeGuard([this] { DesviaFoco(); });
    gv_oAtend_Senha->PREFERENCIAL = Tag(Sender);
    auto paginaSeguinte = [this] { MostraPagina(gv_QtdeGrupos > 1 ? TbShtGrupo_Tipo : TbShtTipo_Atend); };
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

void TFrmPrincipal::BtnVoltar_Grupo_TipoClick() {
    MostraPagina(TabSheet_Pref_Normal);
    DesviaFoco();
}

void TFrmPrincipal::BtnVoltarPref_NormalClick() {
    MostraPagina(TbShtTipo_Atend);
    DesviaFoco();
}

void TFrmPrincipal::BtnVoltarTipo_AtendClick() {
    MostraPagina(gv_QtdeGrupos > 1 ? TbShtGrupo_Tipo : TabSheet_Pref_Normal);
    DesviaFoco();
}

void TFrmPrincipal::DesviaFoco() {
    if (pnlTitulo->isVisible() && pnlTitulo->isEnabled() && pnlTitulo->focusPolicy() != Qt::NoFocus)
        pnlTitulo->setFocus();
}
