#include "Fuzz.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

QByteArray Bytes(const uint8_t* dados, size_t tamanho) {
    return QByteArray(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
}

QStringList Linhas(const uint8_t* dados, size_t tamanho) {
    return QString::fromUtf8(Bytes(dados, tamanho)).split(u'\n');
}

QString ArquivoTemporario(const char* nome, const QByteArray& conteudo) {
    const QString caminho =
        QDir::temp().filePath(QStringLiteral("qir-fuzz-%1-%2").arg(getpid()).arg(QString::fromLatin1(nome)));
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        arquivo.write(conteudo) != conteudo.size())
        Falha("temporary file written", caminho);
    return caminho;
}

namespace {
void CriaAplicacao() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "fuzz";
    static char* argv[] = {nome, nullptr};
    static QApplication* aplicacao = new QApplication(argc, argv); // lives as long as the process
    Q_UNUSED(aplicacao);
}
} // namespace

// libFuzzer calls this once before the first input: every target gets the application (some
// units read the program's folder or draw) and Qt's warnings stay out of the fuzzer's output.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext&, const QString& texto) {
        if (tipo == QtFatalMsg)
            Falha("no fatal Qt message", texto);
    });
    CriaAplicacao();
    return 0;
}

void Falha(const char* propriedade, const QString& detalhe) {
    std::fprintf(stderr, "\nproperty broken: %s\n%s\n", propriedade, detalhe.toUtf8().constData());
    std::abort();
}
