#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QKeyEvent;
class QMenu;
class QPushButton;
class QLabel;
class QTabWidget;

// The kiosk window: full screen, no decorations, three customer pages chosen by code.
class TFrmPrincipal : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPrincipal(QWidget* parent = nullptr);
    ~TFrmPrincipal() override;

    // How the proportional re-layout treats a component.
    enum class TipoComponente { Janelado, Rotulo, BotaoNavegacao, Outro };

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

    // Design.
    QWidget* pnlTitulo = nullptr;
    QLabel* LblTitulo = nullptr;
    QPushButton* BtnTesteImpressao1 = nullptr;
    QPushButton* BtnTesteImpressao2 = nullptr;
    QTabWidget* PgCntrlSenhas = nullptr;
    QWidget* TbShtGrupo_Tipo = nullptr;
    QWidget* TabSheet_Pref_Normal = nullptr;
    QWidget* TbShtTipo_Atend = nullptr;
    QWidget* PnlGrupo_Tipo = nullptr;
    QWidget* Panel_Pref_Normal = nullptr;
    QWidget* PnlTipo_Atend = nullptr;
    QMenu* PopupMenuOpcoes = nullptr;
    QAction* ImprimirSenhadeTeste1 = nullptr;
    QAction* ImprimirSenhadeTeste2 = nullptr;
    QAction* Fecharesteprograma1 = nullptr;

    // Handlers.
    void FormActivate();
    bool FormCloseQuery() const;
    void FormKeyDown(QKeyEvent* evento);
    void FormResize();
    void RedimensionaControles();
    void BtnTesteImpressao1Click();
    void BtnTesteImpressao2Click();
    void ImprimirSenhadeTeste2Click();
    void Fecharesteprograma1Click();

    // Test ticket (Alt+F1 and the options menu).
    void ImprimeSenha(int idSenha);

    // Components owned by the window, in creation order, for the re-layout.
    void RegistraComponente(QObject* componente, TipoComponente tipo);

protected:
    bool event(QEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void CriaDesenho();
    void CriaTitulo();
    void CriaPaginas();
    void CriaMenuOpcoes();
    void DefineBotoesOpacos(bool opacos);
    void RedimensionaComponente(QObject* componente, TipoComponente tipo, double rw, double rh);

    struct Componente {
        QPointer<QObject> objeto;
        TipoComponente tipo;
    };
    std::vector<Componente> m_componentes;
};
