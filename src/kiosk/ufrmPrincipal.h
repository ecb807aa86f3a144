#pragma once

#include <QColor>
#include <QPointer>
#include <QSizeF>
#include <QWidget>
#include <memory>
#include <vector>

class QAction;
class QTimer;
class TAtend_parametroCTR;
class TAvisoCliente;
class TVigiaBanco;
class TVigiaImpressora;
class Exception;
struct TTextosSenha;
class TAtend_SenhaCTR;
class TClientDataSet;
class TDMClient;
class TDMServer;
class TExcecoes;
class TInfoConexao;
class TInfoEmpresa;
class TJvNavPanelButton;
class TfrxReport;
class QKeyEvent;
class QMenu;
class QPushButton;
class QLabel;
class TPageControl;
class TNotificacoesFila;

// Height of a generated button: the panel's free height shared by N buttons with 25-pixel gaps,
// at most 125 (smaller values, zero or negative included, stay).
int AlturaBotao(int alturaPainel, int alturaVoltar, int N);

// The kiosk window: full screen, no decorations, three customer pages chosen by code.
class TFrmPrincipal final : public QWidget {
    Q_OBJECT
public:
    // Tag of the controls that the re-layout and the removal of generated buttons leave alone.
    static constexpr int kTagFixo = 9999;

    // Starts the attach to the office's database in the background before the window is built,
    // so that the building overlaps it; the window's connection then takes that attachment.
    static void PreparaConexao();

    // The window's design: its widgets and menu under their design names, owned by the window.
    struct TDesenho {
        QWidget* pnlTitulo = nullptr;
        QLabel* LblTitulo = nullptr;
        QPushButton* BtnTesteImpressao1 = nullptr;
        QPushButton* BtnTesteImpressao2 = nullptr;
        TPageControl* PgCntrlSenhas = nullptr;
        QWidget* TbShtGrupo_Tipo = nullptr;
        QWidget* TabSheet_Pref_Normal = nullptr;
        QWidget* TbShtTipo_Atend = nullptr;
        QWidget* PnlGrupo_Tipo = nullptr;
        QWidget* Panel_Pref_Normal = nullptr;
        QWidget* PnlTipo_Atend = nullptr;
        TJvNavPanelButton* BtnNaoPreferencial = nullptr;
        TJvNavPanelButton* BtnPreferencial = nullptr;
        TJvNavPanelButton* BtnVoltar_Grupo_Tipo = nullptr;
        TJvNavPanelButton* BtnVoltarPref_Normal = nullptr;
        TJvNavPanelButton* BtnVoltarTipo_Atend = nullptr;
        QMenu* PopupMenuOpcoes = nullptr;
        QAction* ImprimirSenhadeTeste1 = nullptr;
        QAction* ImprimirSenhadeTeste2 = nullptr;
        QAction* Fecharesteprograma1 = nullptr;
        // Large-type notices to the customer and the out-of-service state, over the pages.
        TAvisoCliente* PnlAvisoCliente = nullptr;
    };

    explicit TFrmPrincipal(QWidget* parent = nullptr);
    ~TFrmPrincipal() override;

    // Runs the first activation unless the window system has delivered it already: a kiosk on a
    // bare X server has no window manager to activate the window.
    void ConcluiPrimeiraAtivacao();
    // Rebuilds the type buttons of one group (every type for 0 or less) at the window's current size.
    void CriaBotoesTipo(int p_IDGrupo);
    // Closes the program as Escape does; the reason goes into the log's closing line.
    void FechaPrograma(const QString& motivo);

    // Read-only views for the program and the tests: the design and the state the touches move.
    const TDesenho& Desenho() const { return m_desenho; }
    bool AtivaForm() const { return gv_AtivaForm; }
    bool FinalizarSistema() const { return gv_FinalizarSistema; }
    bool PodeFechar() const { return gv_PodeFechar; }
    int QtdeGrupos() const { return gv_QtdeGrupos; }
    // The start-up sequence or the first show failed (an update is not a failure).
    bool InicioFalhou() const { return m_inicioFalhou; }
    // Components listed for the proportional re-layout.
    int ComponentesRegistrados() const { return static_cast<int>(m_componentes.size()); }

protected:
    void showEvent(QShowEvent* evento) override;
    bool event(QEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    // How the proportional re-layout treats a component.
    enum class TipoComponente { Janelado, Rotulo, BotaoNavegacao, Outro };

    // One row of the group or type list, as its generated button shows it.
    struct TLinhaBotao {
        QString Caption{};
        QString Hint{};
        int Tag = 0;
        QColor CorBotao{};
        QColor CorFonte{};
        int TamanhoFonte = 0;
    };

    // Start-up sequence and first show.
    void FormCreate();
    void FormShow();
    void ConectaBanco();
    void CarregaModeloSenha();
    void VerificaVersao();
    void EscolhePrimeiraPagina();

    // Handlers.
    void FormActivate();
    bool FormCloseQuery() const;
    // True when the key was a service key (it is then not handled again on its way to the parents).
    bool FormKeyDown(QKeyEvent* evento);
    void FormResize();
    void RedimensionaControles();
    void BtnTesteImpressao1Click();
    void BtnTesteImpressao2Click();
    void ImprimirSenhadeTeste2Click();
    void Fecharesteprograma1Click();

    // Customer pages.
    void CarregaGruposTipos();
    void CriaBotoesGrupo();
    void RemoveBotoesGerados(QWidget* p_Painel);
    void CriaBotao(int i, int N, const TLinhaBotao& p_Linha, QWidget* p_Painel);
    TJvNavPanelButton* CriaBotaoDaLinha(QWidget* p_Painel, const TLinhaBotao& p_Linha, bool p_Preferencial,
                                        const QRect& p_Geometria, const QFont& p_Fonte);
    void BtnGrupoClick(TJvNavPanelButton* Sender);
    void BtnTipoClick(TJvNavPanelButton* Sender);
    void BtnPreferencialClick(TJvNavPanelButton* Sender);
    void BtnVoltar_Grupo_TipoClick();
    void BtnVoltarPref_NormalClick();
    void BtnVoltarTipo_AtendClick();
    void DesviaFoco();
    QString TelaPrefNormal() const;
    void MostraPagina(QWidget* pagina);
    QWidget* PrimeiraPagina() const;

    // The office's configuration: listened to from the first show; a change rebuilds the pages
    // once the window is on its first page.
    void OuveConfiguracao();
    void AplicaConfiguracaoPendente();
    void RecarregaConfiguracao();
    // Held by the handlers of the generated buttons while they run (they may wait in a nested
    // event loop, printing or showing a notice): no rebuild meanwhile.
    class TToqueEmCurso final {
    public:
        explicit TToqueEmCurso(TFrmPrincipal& janela);
        ~TToqueEmCurso();
        Q_DISABLE_COPY_MOVE(TToqueEmCurso)

    private:
        TFrmPrincipal& m_janela;
    };

    // Between customers: back to the first page, with no choice kept, after a while untouched.
    void ReiniciaOcioso();
    void RetornaAoInicio();

    // Tickets: issue the customer's ticket; print a ticket by key (-1: the test ticket).
    void EmiteSenha(TJvNavPanelButton* Sender);
    void ImprimeSenha(int p_IDSenha);
    TTextosSenha TextosDaSenha(int p_IDSenha);
    // p_Impressora: the queue of the printer check just made for this ticket (empty: none made).
    void ImprimeTextos(int p_IDSenha, TTextosSenha senha, const QString& p_Impressora = QString());
    // Prints a recorded ticket and tells the customer to take it, or that it did not print.
    void ImprimeSenhaDoCliente(int p_IDSenha, const QString& p_Impressora);
    void RetiraSenhaNaoImpressa(int p_IDSenha, const TTextosSenha& senha, const Exception& erro);
    void MostraEstadoImpressora(bool podeImprimir);
    void MostraEstadoBanco(bool disponivel);
    // The out-of-service notice for what is away now (the database first), or none.
    void AtualizaForaDeServico();

    // The design.
    void CriaDesenho();
    void CriaTitulo();
    void CriaPaginas();
    void CriaMenuOpcoes();
    void CriaVigias();
    void CriaBotoesEstaticos();
    TJvNavPanelButton* CriaBotaoEstatico(QWidget* painel, const char* nome, int tag, const QRect& geometria,
                                         const QString& legenda, const QString& fonte, int corDe, int corAte);
    void AncoraBotoesPreferencia();
    void DefineBotoesOpacos(bool opacos);
    // What a notice over the window must leave visible: the page's buttons and the two of the
    // options menu, in screen coordinates.
    QRect BotoesVisiveis() const;

    // Components owned by the window, in creation order, for the re-layout.
    void RegistraComponente(QObject* componente, TipoComponente tipo);
    void RedimensionaComponente(QObject* componente, TipoComponente tipo, double rw, double rh);

    // Window state (see the start-up sequence and the first activation).
    bool gv_IniciandoSistema = true;
    bool gv_FinalizarSistema = false;
    bool gv_AtivaForm = true;
    int gv_ContadorTesteImpressao = 0;
    int gv_Width = 800;
    int gv_Height = 600;
    bool gv_Redimensionar = false;
    bool gv_PodeFechar = false;
    int gv_QtdeGrupos = 0;
    QString gv_DescricaoSenha;
    TInfoConexao* gv_oInfoConexao = nullptr;
    TInfoEmpresa* gv_oInfoEmpresa = nullptr;
    std::unique_ptr<TAtend_parametroCTR> gv_oAtend_Parametro;
    std::unique_ptr<TAtend_SenhaCTR> gv_oAtend_Senha;

    // Process-wide data modules, owned by the window.
    TDMServer* DMServerJanela = nullptr;
    TDMClient* DMClientJanela = nullptr;

    TDesenho m_desenho;
    std::unique_ptr<TfrxReport> frxReportSenha;
    std::unique_ptr<TClientDataSet> CDSConsultaGrupo_Tipo;
    std::unique_ptr<TClientDataSet> CDSConsultaAtend_Tipo;

    struct Componente {
        QPointer<QObject> objeto;
        TipoComponente tipo;
    };
    std::vector<Componente> m_componentes;
    std::unique_ptr<TExcecoes> m_excecoes;

    bool m_inicioFalhou = false;
    QString m_motivoFechamento;
    TVigiaImpressora* m_vigia = nullptr;
    TVigiaBanco* m_vigiaBanco = nullptr;
    bool m_impressoraPode = true;
    QTimer* m_tmrOcioso = nullptr;
    std::unique_ptr<TNotificacoesFila> m_avisos;
    bool m_configuracaoPendente = false;
    bool m_ignoraAvisoConfiguracao = false;
    QSizeF m_escalaBotoes{1, 1}; // window size over the size the generated buttons are laid out for
    int m_toquesEmCurso = 0;
};
