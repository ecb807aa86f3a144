#include "DescompactacaoZip.h"

#include "ErroAtualizacao.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <array>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <zip.h>

namespace {

struct FechaZip {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
using TZip = std::unique_ptr<zip_t, FechaZip>;

QString TextoErroZip(int codigo) {
    zip_error_t erro;
    zip_error_init_with_code(&erro, codigo);
    const QString texto = QString::fromLocal8Bit(zip_error_strerror(&erro));
    zip_error_fini(&erro);
    return texto;
}

TZip AbreZip(const QString& arquivoZip) {
    int codigo = 0;
    zip_t* zip = zip_open(QFile::encodeName(arquivoZip).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &codigo);
    if (zip == nullptr)
        throw EAtualizacao(
            QStringLiteral("arquivo %1 não pôde ser aberto: %2").arg(arquivoZip, TextoErroZip(codigo)));
    return TZip(zip);
}

bool EhLinkSimbolico(zip_t* zip, zip_uint64_t indice) {
    zip_uint8_t sistema = 0;
    zip_uint32_t atributos = 0;
    if (zip_file_get_external_attributes(zip, indice, 0, &sistema, &atributos) != 0)
        return false;
    return sistema == ZIP_OPSYS_UNIX && ((atributos >> 16) & S_IFMT) == S_IFLNK;
}

// The last part of a stored path ("/" or "\" separated); empty for names that name no file here.
QString NomePlano(const QString& nome) {
    const qsizetype separador = qMax(nome.lastIndexOf(u'/'), nome.lastIndexOf(u'\\'));
    const QString base = nome.mid(separador + 1);
    if (base == QLatin1String(".") || base == QLatin1String(".."))
        return QString();
    return base;
}

// Why an entry is left out; empty when it is extracted.
QString MotivoIgnorada(zip_t* zip, zip_uint64_t indice, const QString& nome) {
    if (nome.endsWith(u'/'))
        return QStringLiteral("pasta");
    if (EhLinkSimbolico(zip, indice))
        return QStringLiteral("link simbólico");
    if (NomePlano(nome).isEmpty())
        return QStringLiteral("nome inválido");
    return QString();
}

// Reads one entry to its end into a new file beside the target, then renames it over the target:
// a damaged entry leaves the target as it was.
void ExtraiEntrada(zip_t* zip, zip_uint64_t indice, const QString& nome, const QString& destino) {
    zip_file_t* entrada = zip_fopen_index(zip, indice, 0);
    if (entrada == nullptr)
        throw EAtualizacao(
            QStringLiteral("entrada %1: %2").arg(nome, QString::fromLocal8Bit(zip_strerror(zip))));
    auto fecha = qScopeGuard([&] { zip_fclose(entrada); });
    QTemporaryFile arquivo(destino + QStringLiteral(".extraindo-XXXXXX"));
    if (!arquivo.open())
        throw EAtualizacao(QStringLiteral("%1: %2").arg(destino, arquivo.errorString()));
    std::array<char, 65536> bloco{};
    for (;;) {
        const zip_int64_t lidos = zip_fread(entrada, bloco.data(), bloco.size());
        if (lidos < 0)
            throw EAtualizacao(QStringLiteral("entrada %1: %2")
                                   .arg(nome, QString::fromLocal8Bit(zip_file_strerror(entrada))));
        if (lidos == 0)
            break;
        if (arquivo.write(bloco.data(), lidos) != lidos)
            throw EAtualizacao(QStringLiteral("%1: %2").arg(destino, arquivo.errorString()));
    }
    fecha.dismiss();
    if (const int codigo = zip_fclose(entrada); codigo != 0)
        throw EAtualizacao(QStringLiteral("entrada %1: %2").arg(nome, TextoErroZip(codigo)));
    arquivo.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (!arquivo.flush() || std::rename(QFile::encodeName(arquivo.fileName()).constData(),
                                        QFile::encodeName(destino).constData()) != 0)
        throw EAtualizacao(QStringLiteral("%1: não foi possível gravar").arg(destino));
    arquivo.setAutoRemove(false);
}

} // namespace

TExtracaoZip ExtraiZipPlano(const QString& arquivoZip, const QString& pasta) {
    const TZip zip = AbreZip(arquivoZip);
    const QString base = pasta.endsWith(u'/') ? pasta : pasta + u'/';
    TExtracaoZip resultado;
    const zip_int64_t total = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < total; ++i) {
        const auto indice = static_cast<zip_uint64_t>(i);
        const char* nomeBruto = zip_get_name(zip.get(), indice, ZIP_FL_ENC_GUESS);
        if (nomeBruto == nullptr)
            throw EAtualizacao(
                QStringLiteral("entrada %1: %2").arg(i).arg(QString::fromLocal8Bit(zip_strerror(zip.get()))));
        const QString nome = QString::fromUtf8(nomeBruto);
        if (const QString motivo = MotivoIgnorada(zip.get(), indice, nome); !motivo.isEmpty()) {
            resultado.ignorados << QStringLiteral("%1 (%2)").arg(nome, motivo);
            continue;
        }
        const QString plano = NomePlano(nome);
        ExtraiEntrada(zip.get(), indice, nome, base + plano);
        resultado.extraidos.removeAll(plano);
        resultado.extraidos << plano;
    }
    return resultado;
}
