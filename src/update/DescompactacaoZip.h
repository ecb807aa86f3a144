#pragma once

#include <QString>
#include <QStringList>

// What an extraction wrote and what it left out.
struct TExtracaoZip {
    QStringList extraidos; // file names written into the folder, in archive order
    QStringList ignorados; // entries left out, each with the reason
};

// Extracts every file of a ZIP archive directly into `pasta`: stored folders are dropped (each file
// goes in under its own name) and files of the same name are overwritten. Every entry is read to its
// end, so a damaged one (CRC error) fails the whole extraction. Folder entries, symbolic links and
// names that reduce to nothing, "." or ".." are left out, so nothing is ever written outside `pasta`;
// an existing symbolic link in `pasta` is replaced, never followed.
// Raises EAtualizacao (with the archive's or the entry's error) when the extraction fails.
TExtracaoZip ExtraiZipPlano(const QString& arquivoZip, const QString& pasta);
