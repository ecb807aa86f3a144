#include "Aplicacao.h"

#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {
TAplicacao::ManipuladorExcecao& Manipulador() {
    static TAplicacao::ManipuladorExcecao m;
    return m;
}
bool gTerminado = false;
QString& CaminhoDefinido() {
    static QString c;
    return c;
}
} // namespace

TAplicacao::TAplicacao(int& argc, char** argv) : QApplication(argc, argv) {}

bool TAplicacao::notify(QObject* receptor, QEvent* evento) {
    try {
        return QApplication::notify(receptor, evento);
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        TrataExcecao(receptor, e);
    } catch (const std::exception& e) {
        TrataExcecao(receptor, Exception(QString::fromLocal8Bit(e.what())));
    }
    return false;
}

void TAplicacao::DefineManipuladorExcecao(ManipuladorExcecao manipulador) {
    Manipulador() = std::move(manipulador);
}

void TAplicacao::TrataExcecao(QObject* sender, const Exception& e) {
    if (!Manipulador())
        return;
    try {
        Manipulador()(sender, e);
    } catch (const EAbort&) {
    }
}

void TAplicacao::Terminate() {
    gTerminado = true;
    if (QCoreApplication::instance() != nullptr)
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
}

bool TAplicacao::Terminado() { return gTerminado; }

void EncerraProcesso(int codigo) {
    std::fflush(nullptr);
    _exit(codigo);
}

QString CaminhoExecutavel() {
    if (!CaminhoDefinido().isEmpty())
        return CaminhoDefinido();
    return QCoreApplication::applicationFilePath();
}

void DefineCaminhoExecutavel(const QString& caminho) { CaminhoDefinido() = caminho; }
