#pragma once

#include <QString>

class QImage;

// A path for a new file in the program folder's TEMP subfolder (created when missing), with the
// given extension (".JPG"); empty when the folder cannot be had.
QString RetornaArquivoTemporario(const QString& p_Extensao);

// Copies the source's picture into the target through a temporary file. Nothing happens without
// a source or when no temporary file can be had; an empty source picture empties the target.
// EInOutError when the file cannot be written or read.
void CopiaImagem(QImage& p_Destino, const QImage* p_Origem);
