#pragma once

#include <QCryptographicHash>
#include <QString>

struct TParametrosConexao;

// The version a program folder refused: it did not install, or its new program did not come up.
// The refusal holds for that version's archive only: an office that registers a mended archive
// under the same number has it tried once more.
struct TVersaoRecusada {
    QString versao;
    // The refused archive's identity (TIdentidadeArquivo); empty when unknown (a record of an older
    // version, or a failure before the archive was read), and then the version is tried again.
    QString arquivo;
};

// TEMP/VERSAO_RECUSADA.TXT: the version on its first line, the archive's identity on the second.
QString ArquivoVersaoRecusada(const QString& pasta);
TVersaoRecusada LeVersaoRecusada(const QString& pasta);
// The refused version's number alone; empty when none.
QString VersaoRecusada(const QString& pasta);
// False (and a log line) when it cannot be written.
bool GravaVersaoRecusada(const QString& pasta, const TVersaoRecusada& recusa);

// An archive's identity: "sha256:" and the digest of its bytes. An archive over the size limit is
// never read, so it is known by its size ("tamanho:N"); a version without one is "sem-arquivo".
class TIdentidadeArquivo final {
public:
    static QString SemArquivo();
    static QString AcimaDoLimite(qint64 tamanho);

    void Acrescenta(const char* dados, qint64 tamanho);
    QString Resultado() const;

private:
    QCryptographicHash m_resumo{QCryptographicHash::Sha256};
};

// The identity of the archive registered in the database for the program file `nomeArquivo`
// (upper-cased, as the update window reads it), streamed on an attachment of its own.
QString IdentidadeArquivoRegistrado(const TParametrosConexao& parametros, const QString& nomeArquivo,
                                    qint64 limiteArquivo);
