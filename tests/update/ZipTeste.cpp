/*
 * Writes test ZIP archives with libzip into a throwaway folder and returns their bytes, and
 * damages one entry's stored bytes in such an archive.
 */
#include "ZipTeste.h"

#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>
#include <sys/stat.h>
#include <zip.h>

QByteArray CriaZip(const std::vector<EntradaZip>& entradas) {
    QTemporaryDir pasta;
    const QByteArray caminho = QFile::encodeName(pasta.filePath(QStringLiteral("teste.zip")));
    int erro = 0;
    zip_t* zip = zip_open(caminho.constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (zip == nullptr)
        throw std::runtime_error("zip_open");
    for (const EntradaZip& e : entradas) {
        // zip_source_buffer does not copy the data, and zip_close reads it later, so every entry's
        // content must outlive the loop; here `entradas` does.
        zip_source_t* fonte =
            zip_source_buffer(zip, e.conteudo.constData(), static_cast<zip_uint64_t>(e.conteudo.size()), 0);
        const zip_int64_t indice = zip_file_add(zip, e.nome.toUtf8().constData(), fonte, ZIP_FL_ENC_UTF_8);
        if (indice < 0)
            throw std::runtime_error(zip_strerror(zip));
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(indice), e.comprime ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 e.comprime ? 9 : 0);
        if (e.link)
            zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(indice), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    // The entries' data is written only at close, so read and write errors surface here.
    if (zip_close(zip) != 0)
        throw std::runtime_error("zip_close");
    QFile arquivo(pasta.filePath(QStringLiteral("teste.zip")));
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the test archive");
    return arquivo.readAll();
}

QByteArray CorrompeEntrada(QByteArray zip, const QByteArray& conteudo) {
    const qsizetype posicao = zip.indexOf(conteudo);
    if (posicao < 0)
        throw std::runtime_error("entry data not found in the archive");
    // XOR with 0x5A always changes the byte: with 10 bytes of content found at p, byte p+5 flips.
    // Only the first match is touched, so the content should be unique and stored uncompressed.
    zip[posicao + conteudo.size() / 2] = static_cast<char>(zip[posicao + conteudo.size() / 2] ^ 0x5A);
    return zip;
}
