/*
 * Opens zip archives and checks them against size, count and expansion limits before using any
 * entry. Both entry points first open the archive read-only and run LeDiretorio, which rejects the
 * whole archive on the first breach. ExtraiZipPlano then writes each usable entry into one folder
 * under its bare file name and deletes what it wrote if any step fails. VerificaArquivoAtualizacao
 * also caps the archive's size, finds the program entry by name and reads every entry through
 * LeEntradaInteira. It checks the program's first bytes against this process's own ELF header and
 * returns its name, size, kind and version.
 */
#include "DescompactacaoZip.h"

#include "ErroAtualizacao.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <elf.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <type_traits>
#include <utility>
#include <vector>
#include <zip.h>

namespace {

// Lets unique_ptr discard an archive that was opened read-only, so no change is ever written back.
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
    // ZIP_CHECKCONS asks libzip for extra consistency checks at open time, so a malformed
    // directory fails here with a readable error.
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
    // For Unix-made entries, the upper 16 bits of the external attributes hold the file mode, and
    // its type bits are compared with the symbolic-link type.
    return sistema == ZIP_OPSYS_UNIX && ((atributos >> 16) & S_IFMT) == S_IFLNK;
}

// The last part of a stored path ("/" or "\" separated); empty for names that name no file here.
QString NomePlano(const QString& nome) {
    // Takes whichever separator comes last. For "dir\\sub/x.so" that gives "x.so", and for "a/.."
    // it gives an empty name.
    const qsizetype separador = qMax(nome.lastIndexOf(u'/'), nome.lastIndexOf(u'\\'));
    const QString base = nome.mid(separador + 1);
    if (base == QLatin1String(".") || base == QLatin1String(".."))
        return QString();
    return base;
}

// Why an entry is left out; empty when it is extracted.
QString MotivoIgnorada(zip_t* zip, zip_uint64_t indice, const QString& nome) {
    // A trailing slash marks a directory entry. This test runs before NomePlano, which would turn
    // "a/" into an empty name and report it as invalid.
    if (nome.endsWith(u'/'))
        return QStringLiteral("pasta");
    if (EhLinkSimbolico(zip, indice))
        return QStringLiteral("link simbólico");
    if (NomePlano(nome).isEmpty())
        return QStringLiteral("nome inválido");
    return QString();
}

// One entry of the archive's directory, as it declares itself.
struct TEntrada {
    zip_uint64_t indice = 0;
    QString nome;
    QString plano;  // the file name it is extracted under; empty when left out
    QString motivo; // why it is left out
    qint64 tamanho = 0;
    qint64 compactado = 0;
};

// The archive's entries, held to the limits before a byte of them is written.
std::vector<TEntrada> LeDiretorio(zip_t* zip, const TLimitesArquivo& limites) {
    const zip_int64_t total = zip_get_num_entries(zip, 0);
    if (total > limites.entradas)
        throw EAtualizacao(QStringLiteral("o arquivo tem %1 entradas, acima do limite de %2")
                               .arg(total)
                               .arg(limites.entradas));
    std::vector<TEntrada> entradas;
    qint64 soma = 0;
    for (zip_int64_t i = 0; i < total; ++i) {
        TEntrada e;
        e.indice = static_cast<zip_uint64_t>(i);
        // ZIP_FL_ENC_GUESS makes libzip return the name in UTF-8, which the next line decodes.
        const char* nomeBruto = zip_get_name(zip, e.indice, ZIP_FL_ENC_GUESS);
        if (nomeBruto == nullptr)
            throw EAtualizacao(
                QStringLiteral("entrada %1: %2").arg(i).arg(QString::fromLocal8Bit(zip_strerror(zip))));
        e.nome = QString::fromUtf8(nomeBruto);
        e.motivo = MotivoIgnorada(zip, e.indice, e.nome);
        if (!e.motivo.isEmpty()) {
            entradas.push_back(e);
            continue;
        }
        e.plano = NomePlano(e.nome);
        zip_stat_t dados;
        zip_stat_init(&dados);
        if (zip_stat_index(zip, e.indice, 0, &dados) != 0 || !(dados.valid & ZIP_STAT_SIZE) ||
            !(dados.valid & ZIP_STAT_COMP_SIZE))
            throw EAtualizacao(QStringLiteral("entrada %1: tamanho desconhecido").arg(e.nome));
        // A declared size above the total limit is replaced by the limit plus one. This keeps the
        // later sum from overflowing and makes it exceed the limit at once. With a 100 MB limit
        // and a declared 2^63 bytes, tamanho becomes 100 MB + 1 and the check below throws.
        e.tamanho = dados.size > static_cast<zip_uint64_t>(limites.extraido)
                        ? limites.extraido + 1
                        : static_cast<qint64>(dados.size);
        // Caps the compressed size at 2^62 so the cast to a signed type cannot turn negative.
        e.compactado = static_cast<qint64>(std::min<zip_uint64_t>(dados.comp_size, 1ULL << 62));
        soma += e.tamanho;
        if (soma > limites.extraido)
            throw EAtualizacao(QStringLiteral("o conteúdo do arquivo passa de %1 descompactado (limite "
                                              "UPDATE_MAX_EXTRACTED_MB), na entrada %2")
                                   .arg(TextoTamanho(limites.extraido), e.nome));
        // Integer ratio test, applied only above razaoAPartirDe. With razao 100, an entry of 50 MB
        // gives 524288 bytes; a compressed size of 200 KB is smaller, so the entry is refused.
        if (e.tamanho > limites.razaoAPartirDe && e.tamanho / limites.razao > e.compactado)
            throw EAtualizacao(QStringLiteral("a entrada %1 expande de %2 para %3, mais de %4 vezes (limite "
                                              "UPDATE_MAX_RATIO)")
                                   .arg(e.nome, TextoTamanho(e.compactado), TextoTamanho(e.tamanho))
                                   .arg(limites.razao));
        entradas.push_back(e);
    }
    return entradas;
}

// Reads one entry to its end, block by block: a damaged entry, or one that yields more than it
// declared, throws before the block past its size is handed on.
void LeEntradaInteira(zip_t* zip, const TEntrada& e,
                      const std::function<void(const char*, zip_int64_t)>& usa) {
    zip_file_t* entrada = zip_fopen_index(zip, e.indice, 0);
    if (entrada == nullptr)
        throw EAtualizacao(
            QStringLiteral("entrada %1: %2").arg(e.nome, QString::fromLocal8Bit(zip_strerror(zip))));
    // Closes the entry on every path that throws. The normal path dismisses the guard so that it
    // can read zip_fclose's own result.
    auto fecha = qScopeGuard([&] { zip_fclose(entrada); });
    std::array<char, 65536> bloco{};
    qint64 lidosTotal = 0;
    for (;;) {
        const zip_int64_t lidos = zip_fread(entrada, bloco.data(), bloco.size());
        if (lidos < 0)
            throw EAtualizacao(QStringLiteral("entrada %1: %2")
                                   .arg(e.nome, QString::fromLocal8Bit(zip_file_strerror(entrada))));
        if (lidos == 0)
            break;
        lidosTotal += lidos;
        // Because tamanho never exceeds the limit plus one, the consumer never receives more than
        // the declared, already-checked size.
        if (lidosTotal > e.tamanho)
            throw EAtualizacao(QStringLiteral("entrada %1: mais dados que os %2 declarados")
                                   .arg(e.nome, TextoTamanho(e.tamanho)));
        usa(bloco.data(), lidos);
    }
    fecha.dismiss();
    if (const int codigo = zip_fclose(entrada); codigo != 0)
        throw EAtualizacao(QStringLiteral("entrada %1: %2").arg(e.nome, TextoErroZip(codigo)));
}

// Reads one entry to its end into a new file beside the target, then renames it over the target:
// a damaged entry, or one that yields more than it declared, leaves the target as it was.
void ExtraiEntrada(zip_t* zip, const TEntrada& e, const QString& destino) {
    // The temporary file sits in the target's own folder, so the rename below replaces the target
    // in one step on the same file system. If anything throws first, QTemporaryFile removes the
    // file when it is destroyed.
    QTemporaryFile arquivo(destino + QStringLiteral(".extraindo-XXXXXX"));
    if (!arquivo.open())
        throw EAtualizacao(QStringLiteral("%1: %2").arg(destino, arquivo.errorString()));
    LeEntradaInteira(zip, e, [&](const char* bloco, zip_int64_t lidos) {
        if (arquivo.write(bloco, lidos) != lidos)
            throw EAtualizacao(QStringLiteral("%1: %2").arg(destino, arquivo.errorString()));
    });
    // Sets mode 0644 on the new file. No execute bit is granted here.
    arquivo.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // Flushing first pushes Qt's buffered bytes to the file before it takes the target's name.
    if (!arquivo.flush() || std::rename(QFile::encodeName(arquivo.fileName()).constData(),
                                        QFile::encodeName(destino).constData()) != 0)
        throw EAtualizacao(QStringLiteral("%1: não foi possível gravar").arg(destino));
    // After the rename, the temporary name no longer exists. Turning auto-remove off stops the
    // destructor from acting on it.
    arquivo.setAutoRemove(false);
}

using TCabecalhoElf = std::conditional_t<sizeof(void*) == 8, Elf64_Ehdr, Elf32_Ehdr>;

// The architecture this program was built for, from its own ELF header.
std::optional<QByteArray> CabecalhoElfProprio() {
    // Reads this process's own executable through /proc, so the comparison uses the binary that is
    // actually running.
    QFile proprio(QStringLiteral("/proc/self/exe"));
    if (!proprio.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Takes only as many bytes as the header type chosen by pointer size needs: 64 on a 64-bit
    // build, 52 on a 32-bit build.
    const QByteArray cabecalho = proprio.read(sizeof(TCabecalhoElf));
    if (cabecalho.size() < static_cast<qsizetype>(sizeof(TCabecalhoElf)))
        return std::nullopt;
    return cabecalho;
}

QString NomeArquitetura(quint16 maquina) {
    switch (maquina) {
    case EM_X86_64:
        return QStringLiteral("x86-64");
    case EM_386:
        return QStringLiteral("i386");
    case EM_AARCH64:
        return QStringLiteral("aarch64");
    case EM_ARM:
        return QStringLiteral("arm");
    case EM_RISCV:
        return QStringLiteral("riscv");
    default:
        return QStringLiteral("máquina %1").arg(maquina);
    }
}

// What kind of program the first bytes of a file are; raises when this machine cannot run it.
QString TipoExecutavel(const QByteArray& inicio, const QString& nome) {
    // A script's type text is its first line. For "#!/bin/sh\n…" that is "script (#!/bin/sh)".
    // With no newline, left(-1) returns the whole prefix.
    if (inicio.startsWith("#!"))
        return QStringLiteral("script (%1)")
            .arg(QString::fromUtf8(inicio.left(inicio.indexOf('\n'))).trimmed());
    if (!inicio.startsWith(ELFMAG))
        throw EAtualizacao(
            QStringLiteral("%1 não é um programa (nem ELF, nem um script que comece com #!)").arg(nome));
    const std::optional<QByteArray> proprio = CabecalhoElfProprio();
    if (!proprio || inicio.size() < static_cast<qsizetype>(sizeof(TCabecalhoElf)))
        throw EAtualizacao(QStringLiteral("%1: cabeçalho ELF incompleto").arg(nome));
    TCabecalhoElf dele{};
    TCabecalhoElf meu{};
    std::memcpy(&dele, inicio.constData(), sizeof dele);
    std::memcpy(&meu, proprio->constData(), sizeof meu);
    // Class and byte order must match before e_machine means the same thing in both headers.
    // Otherwise the message names the mismatch instead of an architecture.
    const bool mesmaForma =
        dele.e_ident[EI_CLASS] == meu.e_ident[EI_CLASS] && dele.e_ident[EI_DATA] == meu.e_ident[EI_DATA];
    if (!mesmaForma || dele.e_machine != meu.e_machine)
        throw EAtualizacao(QStringLiteral("%1 é um programa ELF de outra arquitetura (%2; esta máquina: %3)")
                               .arg(nome,
                                    mesmaForma ? NomeArquitetura(dele.e_machine)
                                               : QStringLiteral("classe ou ordem de bytes diferente"),
                                    NomeArquitetura(meu.e_machine)));
    // Accepts fixed-address executables and ET_DYN, the type used by position-independent
    // programs, and refuses other ELF types such as object or core files.
    if (dele.e_type != ET_EXEC && dele.e_type != ET_DYN)
        throw EAtualizacao(QStringLiteral("%1 é um arquivo ELF que não é um programa").arg(nome));
    return QStringLiteral("ELF ") + NomeArquitetura(dele.e_machine);
}

} // namespace

// Anything below 1 MiB is reported in bytes: 1048575 gives "1048575 bytes", while 1048576 gives
// "1.0 MB".
QString TextoTamanho(qint64 bytes) {
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    return QStringLiteral("%1 MB").arg(
        QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 1));
}

TExtracaoZip ExtraiZipPlano(const QString& arquivoZip, const QString& pasta, const TLimitesArquivo& limites) {
    const TZip zip = AbreZip(arquivoZip);
    const QString base = pasta.endsWith(u'/') ? pasta : pasta + u'/';
    // Every limit is enforced here, before the first file is written.
    const std::vector<TEntrada> entradas = LeDiretorio(zip.get(), limites);
    TExtracaoZip resultado;
    // A failed extraction takes back what it wrote: nothing of a refused archive stays.
    auto desfaz = qScopeGuard([&] {
        for (const QString& nome : std::as_const(resultado.extraidos))
            QFile::remove(base + nome);
    });
    for (const TEntrada& e : entradas) {
        if (!e.motivo.isEmpty()) {
            resultado.ignorados << QStringLiteral("%1 (%2)").arg(e.nome, e.motivo);
            continue;
        }
        ExtraiEntrada(zip.get(), e, base + e.plano);
        // Several entries can share one bare name, as with "a/x" and "b/x". The later one
        // overwrites the earlier on disk, and the name is listed once, at its latest position.
        resultado.extraidos.removeAll(e.plano);
        resultado.extraidos << e.plano;
    }
    desfaz.dismiss();
    return resultado;
}

TProgramaNoZip VerificaArquivoAtualizacao(const QString& arquivoZip, const QString& nomePrograma,
                                          const TLimitesArquivo& limites) {
    // A missing file reports size 0 and passes this test; AbreZip then raises the error.
    const qint64 tamanho = QFile(arquivoZip).size();
    if (tamanho > limites.arquivo)
        throw EAtualizacao(
            QStringLiteral("o arquivo %1 tem %2, acima do limite de %3 (UPDATE_MAX_ARCHIVE_MB)")
                .arg(arquivoZip, TextoTamanho(tamanho), TextoTamanho(limites.arquivo)));
    const TZip zip = AbreZip(arquivoZip);
    const std::vector<TEntrada> entradas = LeDiretorio(zip.get(), limites);
    // The one the kiosk takes: the real name, else the first of that name in other letters.
    const TEntrada* programa = nullptr;
    for (const TEntrada& e : entradas) {
        if (!e.motivo.isEmpty() || e.plano.compare(nomePrograma, Qt::CaseInsensitive) != 0)
            continue;
        // An exact-case match replaces an earlier case-insensitive one, but never another exact
        // match. For "qir", the entries "QIR" then "qir" select "qir", while "QIR" then "Qir" keep
        // "QIR".
        if (programa == nullptr || (e.plano == nomePrograma && programa->plano != nomePrograma))
            programa = &e;
    }
    if (programa == nullptr)
        throw EAtualizacao(
            QStringLiteral("o arquivo %1 não contém o programa %2").arg(arquivoZip, nomePrograma));
    // Every entry is read to its end, as the kiosk will: a damaged one is found here, not there.
    QByteArray conteudo;
    for (const TEntrada& e : entradas) {
        if (!e.motivo.isEmpty())
            continue;
        LeEntradaInteira(zip.get(), e, [&](const char* bloco, zip_int64_t lidos) {
            // The program entry is recognised by its address, since programa points into the same
            // vector. Only its bytes are kept, while the other entries are only read through.
            if (&e == programa)
                conteudo.append(bloco, static_cast<qsizetype>(lidos));
        });
    }
    // The returned size is the declared size as checked by LeDiretorio. TipoExecutavel receives
    // 256 bytes, enough for either ELF header size or a script's first line.
    return {programa->nome, programa->tamanho, TipoExecutavel(conteudo.left(256), programa->nome),
            LeVersaoDosBytes(conteudo)};
}
