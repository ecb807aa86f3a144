// The version check at start and the hand-over to the update window.
#include "LimitesAtualizacao.h"
#include "SubstituicaoExecutavel.h"
#include "VersaoRecusada.h"
#include "data/ConexaoSQL.h"
#include "data/udmDMClient.h"
#include "data/ufrmDMServer.h"
#include "environment/VersaoECifra.h"
#include "environment/untInfoConexao.h"
#include "platform/Processo.h"
#include "platform/gui/RegistroFormularios.h"
#include "services/untLib_Funcoes.h"
#include "services/untLib_Mensagem.h"
#include "ufrmAtualizaModulo.h"
#include "untUC_VersaoCTR.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>

namespace {
// The check runs from the kiosk window's first show, before that window is on the screen: the notice
// and the update window stand on this backdrop instead of a bare (black) screen.
std::unique_ptr<QWidget> MostraFundo() {
    auto fundo = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    fundo->setObjectName(QStringLiteral("FundoAtualizacao"));
    QPalette paleta = fundo->palette();
    paleta.setColor(QPalette::Window, QColor(0, 45, 90)); // darker than the window's title strip
    paleta.setColor(QPalette::WindowText, Qt::white);
    fundo->setPalette(paleta);
    fundo->setAutoFillBackground(true);
    auto* texto = new QLabel(QStringLiteral("Atualizando o sistema…"), fundo.get());
    QFont fonte(QStringLiteral("Arial"));
    fonte.setPixelSize(28);
    texto->setFont(fonte);
    texto->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    auto* disposicao = new QVBoxLayout(fundo.get());
    disposicao->setContentsMargins(0, 0, 0, 80);
    disposicao->addWidget(texto);
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        fundo->setGeometry(tela->geometry());
    fundo->show();
    QElapsedTimer espera;
    espera.start();
    while (fundo->windowHandle() != nullptr && !fundo->windowHandle()->isExposed() && espera.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    fundo->repaint();
    return fundo;
}

void DefineLegenda(QWidget* janela, const char* nome, const QString& texto) {
    if (auto* caixa = janela->findChild<QLabel*>(QString::fromLatin1(nome)))
        caixa->setText(texto);
}

// Whether `nova` is newer than `atual`; a registered text the comparison cannot read is logged and
// counts as no update, so that the kiosk still serves tickets.
bool VersaoMaisNova(const QString& programa, const QString& atual, const QString& nova) {
    try {
        return ExisteVersaoNova(atual, nova);
    } catch (const EConvertError& e) {
        GravaLog(QStringLiteral("Verificação de atualização ignorada: a versão registrada \"%1\" de %2 não "
                                "pode ser comparada com a versão atual %3 (%4).")
                     .arg(nova, programa, atual, e.Message()),
                 QStringLiteral("S"));
        return false;
    }
}

// Whether `nova`, with the archive registered now, is the one refused at the last attempt in the
// program's folder. The same number with another archive (a mended one), or a refusal that names no
// archive (recorded before archives were told apart), is tried once more.
bool RecusadaComEsteArquivo(const QString& programa, const QString& caminho, const QString& nova) {
    const QString pasta = QFileInfo(caminho).absolutePath() + u'/';
    const TVersaoRecusada recusada = LeVersaoRecusada(pasta);
    if (recusada.versao != nova)
        return false;
    QString registrado;
    try {
        if (!recusada.arquivo.isEmpty() && DMServer != nullptr)
            registrado = IdentidadeArquivoRegistrado(DMServer->SQLConnectionServer->Parametros,
                                                     QFileInfo(caminho).fileName().toUpper(),
                                                     LimitesArquivoConfigurados().arquivo);
    } catch (const Exception& e) {
        // Unread, the archive is taken as the refused one: the kiosk serves on with its version.
        GravaLog(
            QStringLiteral("Verificação de atualização ignorada: o arquivo da versão %1, recusada antes, "
                           "não pôde ser lido (%2).")
                .arg(nova, e.Message()),
            QStringLiteral("S"));
        return true;
    }
    if (!registrado.isEmpty() && registrado == recusada.arquivo) {
        GravaLog(
            QStringLiteral("Verificação de atualização ignorada: a versão %1 de %2 foi recusada na última "
                           "tentativa com este arquivo (não se instalou ou não iniciou). Registre outra "
                           "versão ou outro arquivo, ou apague %3.")
                .arg(nova, programa, ArquivoVersaoRecusada(pasta)),
            QStringLiteral("S"));
        return true;
    }
    GravaLog(QStringLiteral("Atualização: a versão %1 de %2 foi recusada antes, %3; será tentada de novo.")
                 .arg(nova, programa,
                      recusada.arquivo.isEmpty() ? QStringLiteral("sem registro do arquivo")
                                                 : QStringLiteral("com outro arquivo")),
             QStringLiteral("S"));
    return false;
}
} // namespace

bool TUC_VersaoCTR::VerificaVersaoModulo(TDMClient& p_Cliente, const QString& p_NomeExecutavel,
                                         const QString& p_CaminhoExecutavel, const QString& p_VersaoAtual) {
    const QString nova = p_Cliente.RetornaUltimaVersaoModulo(p_NomeExecutavel);
    if (!VersaoMaisNova(p_NomeExecutavel, p_VersaoAtual, nova))
        return false;
    if (RecusadaComEsteArquivo(p_NomeExecutavel, p_CaminhoExecutavel, nova))
        return false;
    GravaLog(QStringLiteral("Acesso ao sistema: FrmPrincipal.FormShow (Existe atualização de versão)"),
             TInfoConexao::GeraLog);
    TUC_VersaoCTR versao;
    versao.AtualizaVersao(p_CaminhoExecutavel, p_VersaoAtual, nova);
    if (ProgramaSubstituido())
        return true;
    if (!ProcessoPrincipalDeServico()) {
        // Run by hand: the run ends, with a status that says the update did not happen.
        EncerraSemAtualizacao();
        GravaLog(QStringLiteral("Atualização: a versão %1 não foi instalada; o programa termina com o código %2.")
                     .arg(nova)
                     .arg(CodigoSaidaNormal()),
                 QStringLiteral("S"));
        return true;
    }
    // Ended as a service without a new version, the kiosk would not be started again: it serves on.
    GravaLog(QStringLiteral("Atualização: a versão %1 não foi instalada; o serviço continua com a versão %2.")
                 .arg(nova, p_VersaoAtual),
             QStringLiteral("S"));
    return false;
}

void TUC_VersaoCTR::AtualizaVersao(const QString& p_NomeExecutavel, const QString& p_VersaoAtual,
                                   const QString& p_NovaVersao) {
    const std::unique_ptr<QWidget> fundo = MostraFundo();
    ExibeMensagem(0, QStringLiteral("Existe uma atualização disponível para este módulo."), 64, QString(),
                  QString(), EsperasConfiguradas().aviso);
    RegistraFrmAtualizaModulo();
    // Over the backdrop (a window manager keeps a window above its owner).
    std::unique_ptr<QWidget> janela(
        RegistroFormularios::Cria(QStringLiteral("TFrmAtualizaModulo"), fundo.get()));
    DefineLegenda(janela.get(), "PnlModulo", QFileInfo(p_NomeExecutavel).fileName());
    DefineLegenda(janela.get(), "PnlVersaoAtual", p_VersaoAtual);
    DefineLegenda(janela.get(), "PnlNovaVersao", p_NovaVersao);
    if (auto* dialogo = qobject_cast<QDialog*>(janela.get()))
        dialogo->exec();
}
