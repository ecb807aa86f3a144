#include "untLib_Arquivos.h"

#include "platform/Excecoes.h"
#include "services/untLib_Funcoes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QScopeGuard>
#include <QTemporaryFile>

namespace {
// Qt's PNG writer maps quality 100 to no compression.
constexpr int kPngSemCompressao = 100;
} // namespace

QString RetornaArquivoTemporario(const QString& p_Extensao) {
    const QString pasta = PastaAplicacao() + QStringLiteral("TEMP/");
    if (!QDir(pasta).exists() && !QDir().mkdir(pasta))
        return QString();
    QTemporaryFile arquivo(pasta + QStringLiteral("XXXXXX.tmp"));
    arquivo.setAutoRemove(true); // the name is what we want; the file itself goes at once
    if (!arquivo.open())
        return QString();
    const QFileInfo info(arquivo.fileName());
    return info.absolutePath() + u'/' + info.completeBaseName() + p_Extensao;
}

void CopiaImagem(QImage& p_Destino, const QImage* p_Origem) {
    if (p_Origem == nullptr)
        return;
    const QString caminho = RetornaArquivoTemporario(QStringLiteral(".JPG"));
    if (caminho.isEmpty())
        return;
    if (p_Origem->isNull()) {
        p_Destino = QImage();
        return;
    }
    const auto remove = qScopeGuard([&caminho] { QFile::remove(caminho); });
    // Written losslessly (transparency kept) whatever the name says, and uncompressed: the file
    // is read back at once and removed. Read by content.
    if (!p_Origem->save(caminho, "PNG", kPngSemCompressao))
        throw EInOutError(QStringLiteral("Não foi possível gravar a imagem em %1").arg(caminho));
    p_Destino = QImage();
    QImageReader leitor(caminho);
    leitor.setDecideFormatFromContent(true);
    p_Destino = leitor.read();
    if (p_Destino.isNull())
        throw EInOutError(
            QStringLiteral("Não foi possível ler a imagem de %1: %2").arg(caminho, leitor.errorString()));
}
