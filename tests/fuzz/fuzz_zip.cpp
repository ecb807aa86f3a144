// Update archives: extraction into the TEMP folder writes nothing outside it, never more than the
// limits, and a refused archive leaves nothing behind. Input: the archive's bytes.
#include "Fuzz.h"
#include "update/DescompactacaoZip.h"
#include "update/ErroAtualizacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <unistd.h>

namespace {

// Small limits, so that the fuzzer reaches them with short inputs.
TLimitesArquivo Limites() {
    TLimitesArquivo limites;
    limites.extraido = 64 * 1024;
    limites.razaoAPartirDe = 4 * 1024;
    limites.entradas = 64;
    return limites;
}

QString Base() {
    static const QString base = QDir::temp().filePath(QStringLiteral("qir-fuzz-%1-zip/").arg(getpid()));
    return base;
}

QStringList Conteudo(const QString& pasta) {
    return QDir(pasta).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                 QDir::Name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QString temp = Base() + QStringLiteral("TEMP/");
    const QString arquivo = Base() + QStringLiteral("zip/senhas.ZIP");
    QDir(Base()).removeRecursively();
    QIR_EXIGE(QDir().mkpath(temp) && QDir().mkpath(Base() + QStringLiteral("zip")), Base());
    QFile zip(arquivo);
    QIR_EXIGE(zip.open(QIODevice::WriteOnly) && zip.write(Bytes(dados, tamanho)) == qint64(tamanho), arquivo);
    zip.close();

    const TLimitesArquivo limites = Limites();
    QStringList extraidos;
    bool falhou = false;
    try {
        extraidos = ExtraiZipPlano(arquivo, temp, limites).extraidos;
    } catch (const EAtualizacao& e) {
        QIR_EXIGE(!e.Message().isEmpty(), arquivo);
        falhou = true;
    }

    // Nothing outside TEMP: the program folder holds what it held.
    QIR_EXIGE(Conteudo(Base()) == QStringList({QStringLiteral("TEMP"), QStringLiteral("zip")}),
              Conteudo(Base()).join(QStringLiteral(", ")));
    QIR_EXIGE(Conteudo(Base() + QStringLiteral("zip")) == QStringList(QStringLiteral("senhas.ZIP")),
              Conteudo(Base() + QStringLiteral("zip")).join(QStringLiteral(", ")));
    const QStringList escritos = Conteudo(temp);
    qint64 total = 0;
    for (const QString& nome : escritos) {
        const QFileInfo info(temp + nome);
        QIR_EXIGE(info.isFile() && !info.isSymLink(), nome);
        total += info.size();
    }
    // Never more than the limit, and a refused archive leaves nothing, half-written or whole.
    QIR_EXIGE(total <= limites.extraido, QString::number(total));
    if (falhou)
        QIR_EXIGE(escritos.isEmpty(), escritos.join(QStringLiteral(", ")));
    else
        QIR_EXIGE(QSet<QString>(escritos.begin(), escritos.end()) ==
                      QSet<QString>(extraidos.begin(), extraidos.end()),
                  escritos.join(QStringLiteral(", ")) + QStringLiteral(" / ") + extraidos.join(QStringLiteral(", ")));
    QDir(Base()).removeRecursively();
    return 0;
}
