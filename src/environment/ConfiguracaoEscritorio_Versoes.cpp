// Module versions: what the kiosks install, registered with the checks they will make.
#include "ConfiguracaoEscritorio.h"
#include "data/firebird/Anexo.h"
#include "data/firebird/Transacao.h"
#include "environment/VersaoECifra.h"
#include "platform/VersaoArquivo.h"
#include "update/DescompactacaoZip.h"
#include "update/LimitesAtualizacao.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// The four numbers of this build joined by dots, e.g. 1.0.0.2.
QString VersaoDestePrograma() {
    const NumerosVersao v = VersaoCompilada();
    return QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}

// Whether the kiosks running `atual` take `nova` as an update (their own comparison); a text they
// cannot compare counts as no.
bool QuiosquesAtualizam(const QString& atual, const QString& nova) {
    try {
        return ExisteVersaoNova(atual, nova);
    } catch (const EConvertError&) {
        return false;
    }
}

// The executable name is matched in upper case; no version row gives an empty text.
QString VersaoGravada(TTransacao& t, const QString& programa) {
    const TDataSet linha = t.Consulta(
        QStringLiteral("SELECT FIRST 1 V.VERSAO FROM UC_VERSAO V JOIN UC_MODULOS M ON V.UC_IDMODULO = "
                       "M.UC_IDMODULO WHERE M.NOMEEXECUTAVEL = ?"),
        {programa.toUpper()});
    return linha.IsEmpty() ? QString() : linha.Fields(0).AsString().trimmed();
}

} // namespace

// The LEFT JOIN keeps modules that have no version row. The list is ordered by executable name,
// and the third value is the stored archive's size in bytes.
QList<TVersaoConfig> TConfiguracaoEscritorio::ListaVersoes() {
    TDataSet d = m_anexo.Consulta(QStringLiteral(
        "SELECT M.NOMEEXECUTAVEL, V.VERSAO, OCTET_LENGTH(V.ARQUIVO) FROM UC_MODULOS M LEFT JOIN "
        "UC_VERSAO V ON V.UC_IDMODULO = M.UC_IDMODULO ORDER BY M.NOMEEXECUTAVEL"));
    QList<TVersaoConfig> versoes;
    for (d.First(); !d.Eof(); d.Next())
        versoes << TVersaoConfig{d.Fields(0).AsString().trimmed(), d.Fields(1).AsString().trimmed(),
                                 d.Fields(2).AsLargeInt()};
    return versoes;
}

// The version must match the four-number pattern and also be accepted by InterpretaVersao. When no
// version is registered yet, the kiosks are assumed to run this program's version. With a zip, the
// program inside is verified, must have the same version if it states one, and the whole file is
// stored. Without a zip, a version newer than the kiosks' is refused unless `semArquivo` is set.
// The result describes what was registered.
TVersaoRegistrada TConfiguracaoEscritorio::RegistraVersao(const QString& programa, const QString& versao,
                                                          const QString& arquivoZip, bool semArquivo) {
    static const QRegularExpression formato(QStringLiteral(R"(^\d{1,4}\.\d{1,4}\.\d{1,4}\.\d{1,4}$)"));
    const std::optional<NumerosVersao> numeros = InterpretaVersao(versao);
    if (!formato.match(versao).hasMatch() || !numeros)
        throw EValorRecusado(
            QStringLiteral("versao"),
            QStringLiteral("versão inválida: %1 (quatro números de até 4 algarismos separados "
                           "por pontos, como 1.0.0.2)")
                .arg(versao));
    TTransacao t(m_anexo);
    const TDataSet modulo = t.Consulta(
        QStringLiteral("SELECT UC_IDMODULO FROM UC_MODULOS WHERE NOMEEXECUTAVEL = ?"), {programa.toUpper()});
    if (modulo.IsEmpty())
        throw Exception(QStringLiteral("Módulo não cadastrado: %1").arg(programa.toUpper()));
    TVersaoRegistrada r;
    const QString registrada = VersaoGravada(t, programa);
    r.versaoDosQuiosques = registrada.isEmpty() ? VersaoDestePrograma() : registrada;
    r.quiosquesAtualizam = QuiosquesAtualizam(r.versaoDosQuiosques, versao);
    r.descricao = QStringLiteral("sem arquivo de instalação");
    QByteArray arquivo;
    // Verification runs before the file is read, so a refused archive is never loaded.
    if (!arquivoZip.isEmpty()) {
        const TProgramaNoZip encontrado =
            VerificaArquivoAtualizacao(arquivoZip, programa, LimitesArquivoConfigurados());
        // A kiosk that installed another version than the one registered would find the update again
        // at every start (or refuse it): the two must be the same.
        if (encontrado.versao && *encontrado.versao != *numeros)
            throw Exception(QStringLiteral("o programa %1 do arquivo %2 é da versão %3, não da %4 que se quer "
                                           "registrar; nada foi registrado")
                                .arg(encontrado.entrada, arquivoZip, TextoVersao(*encontrado.versao), versao));
        QFile zip(arquivoZip);
        if (!zip.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Não foi possível ler %1: %2").arg(arquivoZip, zip.errorString()));
        arquivo = zip.readAll();
        r.descricao = QStringLiteral("com o arquivo %1 (%2; programa %3, %4, %5)")
                          .arg(arquivoZip, TextoTamanho(arquivo.size()), encontrado.entrada, encontrado.tipo,
                               TextoTamanho(encontrado.tamanho));
    } else if (r.quiosquesAtualizam && !semArquivo) {
        throw Exception(
            QStringLiteral("a versão %1 é mais nova que a dos quiosques (%2): sem ARQUIVO.zip, cada quiosque "
                           "abriria a atualização a cada início sem ter o que instalar. Dê o arquivo, ou "
                           "--sem-arquivo para registrar só o número.")
                .arg(versao, r.versaoDosQuiosques));
    }
    const int idModulo = modulo.Fields(0).AsInteger();
    // One version row per module: the version lookup takes whichever row comes first.
    t.Executa(QStringLiteral("DELETE FROM UC_VERSAO WHERE UC_IDMODULO = ?"), {idModulo});
    // Without an archive the ARQUIVO column is written as NULL.
    t.Executa(QStringLiteral("INSERT INTO UC_VERSAO (ID_VERSAO, UC_IDMODULO, VERSAO, ARQUIVO) "
                             "VALUES (NEXT VALUE FOR GEN_UC_VERSAO, ?, ?, ?)"),
              {idModulo, versao, arquivo.isEmpty() ? QVariant() : QVariant(arquivo)});
    t.Commit();
    return r;
}
