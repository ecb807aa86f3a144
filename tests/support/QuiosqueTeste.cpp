/*
 * Fixture around the kiosk window. The constructor installs a clock adjuster that accepts every
 * change and copies the ticket template into the database's folder. Configura edits the parameters
 * and is meant for before Inicia, which builds and activates the window. The helpers then find
 * generated buttons, click only visible ones, and read back ticket rows and the day's log. The
 * destructor destroys the window while the database and captured messages still exist, and only
 * then clears the adjuster.
 */
#include "support/QuiosqueTeste.h"

#include "platform/Relogio.h"
#include "platform/gui/BotaoNavegacao.h"
#include "platform/gui/Componentes.h"
#include "services/untLib_Funcoes.h"
#include "support/Suporte.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <stdexcept>

QuiosqueTeste::QuiosqueTeste() {
    // The adjuster does nothing and returns true, so every clock change the kiosk asks for counts
    // as done.
    DefineAjustadorRelogio([](const QDateTime&) { return true; });
    // QFile::copy does not overwrite and returns false on any failure. The throw leaves no
    // fixture, so a test without the template fails at once.
    if (!QFile::copy(PastaFontes() + QStringLiteral("/templates/SENHA.FR3"),
                     banco.pasta.Caminho(QStringLiteral("SENHA.FR3"))))
        throw std::runtime_error("cannot copy the ticket template");
}

QuiosqueTeste::~QuiosqueTeste() {
    janela.reset();
    DefineAjustadorRelogio({});
}

void QuiosqueTeste::Configura(const QString& telaPrefNormal, int gruposAtivos) {
    banco.Executa(
        QStringLiteral("UPDATE ATEND_PARAMETRO SET TELA_PREF_NORMAL = '%1' WHERE ID_ATEND_PARAM = 1")
            .arg(telaPrefNormal));
    // IIF marks groups with an ID up to gruposAtivos as 'A' and the rest as 'I'. For example, 1
    // leaves only group 1 active and 0 leaves none.
    banco.Executa(QStringLiteral("UPDATE ATEND_GRUPO_TIPO SET SITUACAO = IIF(ID_GRUPO_TIPO <= %1, 'A', 'I')")
                      .arg(gruposAtivos));
}

TFrmPrincipal& QuiosqueTeste::Inicia() {
    janela = std::make_unique<TFrmPrincipal>();
    janela->show();
    janela->activateWindow();
    if (!QTest::qWaitForWindowActive(janela.get()))
        throw std::runtime_error("the kiosk window was not activated");
    // qWait runs the event loop for 10 ms, so events queued by showing the window are handled
    // before the test touches it.
    QTest::qWait(10);
    return *janela;
}

QList<TJvNavPanelButton*> QuiosqueTeste::Botoes(QWidget* painel) const {
    QList<TJvNavPanelButton*> botoes;
    // Only direct children count, and buttons tagged kTagFixo are left out. The list keeps the
    // order of children().
    for (QObject* filho : painel->children())
        if (auto* botao = qobject_cast<TJvNavPanelButton*>(filho);
            botao != nullptr && Tag(botao) != TFrmPrincipal::kTagFixo)
            botoes << botao;
    return botoes;
}

TJvNavPanelButton* QuiosqueTeste::Botao(QWidget* painel, const QString& legenda) const {
    for (TJvNavPanelButton* botao : Botoes(painel))
        if (botao->Caption() == legenda)
            return botao;
    // Reached only when no generated button has exactly this caption.
    throw std::runtime_error(("no button " + legenda).toStdString());
}

void QuiosqueTeste::Toca(QWidget* botao) {
    // A hidden widget would still take a synthetic click, which a user could never give it.
    if (!botao->isVisible())
        throw std::runtime_error(("touch on a hidden button: " + botao->objectName()).toStdString());
    QTest::mouseClick(botao, Qt::LeftButton);
}

int QuiosqueTeste::Senhas() const {
    return banco.Valor(QStringLiteral("SELECT COUNT(*) FROM ATEND_SENHA")).toInt();
}

QString QuiosqueTeste::Log() const {
    // Only the file name of the day's log is kept, and it is read under LOG/ in this fixture's
    // program folder.
    return banco.pasta.LeArquivo(QStringLiteral("LOG/") + QFileInfo(ArquivoLogDoDia()).fileName());
}
