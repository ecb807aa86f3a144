/*
 * Shows message and input boxes unless a test has installed an interceptor, which then receives
 * the call instead. The interceptors live in function-local statics. The time bound is a
 * file-global, applied to each message box as it opens.
 */
#include "CaixaMensagem.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

namespace {
int gPrazoCaixasMs = 0;

InterceptadorCaixa& Interceptador() {
    static InterceptadorCaixa i;
    return i;
}
InterceptadorPedeTexto& InterceptadorTexto() {
    static InterceptadorPedeTexto i;
    return i;
}

QMessageBox::Icon IconeQt(IconeCaixa icone) {
    switch (icone) {
    case IconeCaixa::Informacao:
        return QMessageBox::Information;
    case IconeCaixa::Aviso:
        return QMessageBox::Warning;
    case IconeCaixa::Erro:
        return QMessageBox::Critical;
    case IconeCaixa::Pergunta:
        return QMessageBox::Question;
    case IconeCaixa::Nenhum:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

void MostraCaixaMensagem(const QString& texto, const QString& titulo, IconeCaixa icone) {
    if (Interceptador()) {
        Interceptador()(texto, titulo, icone);
        return;
    }
    QMessageBox caixa(IconeQt(icone), titulo, texto, QMessageBox::Ok);
    // The timer is tied to the box, so it never fires after the box is gone. When it fires, it
    // closes the box as if Ok were clicked.
    if (gPrazoCaixasMs > 0)
        QTimer::singleShot(gPrazoCaixasMs, &caixa, [&caixa] { caixa.done(QMessageBox::Ok); });
    caixa.exec();
}

void DefinePrazoCaixas(int ms) {
    // A negative value counts as 0, which waits for the click.
    gPrazoCaixasMs = std::max(0, ms);
}

int PrazoCaixas() {
    return gPrazoCaixasMs;
}

QString PedeTexto(const QString& titulo, const QString& rotulo, const QString& padrao) {
    if (InterceptadorTexto())
        return InterceptadorTexto()(titulo, rotulo, padrao);
    bool ok = false;
    const QString resposta = QInputDialog::getText(nullptr, titulo, rotulo, QLineEdit::Normal, padrao, &ok);
    // A cancel returns padrao, so a cancel and an unchanged answer look the same.
    return ok ? resposta : padrao;
}

void DefineInterceptadorCaixa(InterceptadorCaixa interceptador) {
    Interceptador() = std::move(interceptador);
}

void DefineInterceptadorPedeTexto(InterceptadorPedeTexto interceptador) {
    InterceptadorTexto() = std::move(interceptador);
}
