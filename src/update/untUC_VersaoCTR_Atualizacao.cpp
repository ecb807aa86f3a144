// The hand-over from the version check to the update window.
#include "environment/untInfoConexao.h"
#include "platform/gui/RegistroFormularios.h"
#include "services/untLib_Funcoes.h"
#include "services/untLib_Mensagem.h"
#include "untUC_VersaoCTR.h"

#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <memory>

namespace {
void DefineLegenda(QWidget* janela, const char* nome, const QString& texto) {
    if (auto* caixa = janela->findChild<QLabel*>(QString::fromLatin1(nome)))
        caixa->setText(texto);
}
} // namespace

void TUC_VersaoCTR::AtualizaVersao(const QString& p_NomeExecutavel, const QString& p_VersaoAtual,
                                   const QString& p_NovaVersao) {
    ExibeMensagem(0, QStringLiteral("Existe uma atualização disponível para este módulo."), 64, QString(),
                  QString(), 5000);
    const QString classe = QStringLiteral("TFrmAtualizaModulo");
    if (!RegistroFormularios::Registrado(classe)) {
        // This build carries no update window: the run still ends, and the log says why.
        GravaLog(
            QStringLiteral("Atualização para a versão %1 não instalada: janela de atualização indisponível.")
                .arg(p_NovaVersao),
            QStringLiteral("S"));
        return;
    }
    std::unique_ptr<QWidget> janela(RegistroFormularios::Cria(classe, nullptr));
    DefineLegenda(janela.get(), "PnlModulo", QFileInfo(p_NomeExecutavel).fileName());
    DefineLegenda(janela.get(), "PnlVersaoAtual", p_VersaoAtual);
    DefineLegenda(janela.get(), "PnlNovaVersao", p_NovaVersao);
    if (auto* dialogo = qobject_cast<QDialog*>(janela.get()))
        dialogo->exec();
}
