/*
 * Backs up, restores and verifies an office's Firebird database through the engine's services
 * manager, always with the SYSDBA credentials from ComoSYSDBA. SeparaLocal splits a location into
 * the services host and the path on that side. Backup writes under a unique temporary name and
 * renames only a finished file, then prunes old files in a folder. Restore creates a new database
 * only, and treats a run that never prints its closing line as failed, removing what it created.
 * Verification restores into a throw-away folder, collects the row counts the restore printed, and
 * compares them with COUNT(*) on every user table and, optionally, on the source database.
 */
#include "AdminCopias.h"

#include "data/DataSet.h"
#include "data/firebird/Anexo.h"
#include "data/firebird/ErroFirebird.h"
#include "data/firebird/ParametrosConexao.h"
#include "data/firebird/Servicos.h"
#include "platform/Configuracoes.h"
#include "platform/Excecoes.h"
#include "tools/AdminMaquinas.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Where the services manager is reached and the database's path on that side.
struct TLocalServico {
    // An empty servidor also tells RestauraBanco to detach standard input from the terminal.
    QString servidor; // empty: the embedded engine of this process
    QString caminho;
};

TLocalServico SeparaLocal(const QString& local) {
    if (TParametrosConexao::LocalEmbutido(local))
        return {QString(), local};
    if (local.startsWith(QLatin1String("inet://"), Qt::CaseInsensitive)) {
        const qsizetype barra = local.indexOf(u'/', 7);
        return {local.left(barra), local.mid(barra + 1)};
    }
    const qsizetype doisPontos = local.indexOf(u':');
    return {local.left(doisPontos), local.mid(doisPontos + 1)};
}

// The engine reads and writes backup files on its own machine: here, that is this one.
void ExigeNestaMaquina(const QString& local) {
    if (!TParametrosConexao::LocalNestaMaquina(local))
        throw Exception(QStringLiteral("O banco %1 não está nesta máquina: faça a cópia de segurança no "
                                       "servidor do banco (localhost:caminho ou o arquivo).")
                            .arg(local));
}

TLinhaServico Progresso(QTextStream& saida) {
    // The lambda keeps a reference to `saida`, so it must not outlive the stream. The flush after
    // each line shows progress as the engine reports it.
    return [&saida](const QString& linha) {
        saida << linha << "\n";
        saida.flush();
    };
}

// The embedded engine asks at this process's terminal for the next volume of a file that ends too
// soon: nobody is there to answer, so it reads the end of input and gives up.
void SemEntrada() {
    // This replaces standard input for the rest of the process, not only for the restore.
    const int nada = open("/dev/null", O_RDONLY);
    if (nada >= 0) {
        dup2(nada, STDIN_FILENO);
        close(nada);
    }
}

void ServicoComo(const QString& local,
                 const std::function<void(const TLocalServico&, const QString&, const QString&)>& acao) {
    // The services manager is always used with SYSDBA's user and password, whatever user the
    // location would normally attach with.
    const TParametrosConexao sysdba = ComoSYSDBA(local);
    acao(SeparaLocal(local), sysdba.usuario, sysdba.senha);
}

// BACKUP_KEEP_DAYS: how many days the backups of a folder are kept.
int DiasDeRetencao() {
    bool numero = false;
    // Default 14. A non-number or a value below 1 stops the backup before anything is written.
    const int dias =
        Configuracao::Valor(QStringLiteral("BACKUP_KEEP_DAYS"), QStringLiteral("14")).toInt(&numero);
    if (!numero || dias < 1)
        throw Exception(QStringLiteral("BACKUP_KEEP_DAYS inválido: um número de dias a partir de 1"));
    return dias;
}

// Removes the QIR-*.fbk of `pasta` older than `dias` days.
void RemoveCopiasAntigas(const QString& pasta, int dias, QTextStream& saida) {
    const QDateTime limite = QDateTime::currentDateTime().addDays(-dias);
    // Only files matching QIR-*.fbk are considered, so temporary ".parcial-" files and other files
    // in the folder are never removed. Age is the modification time; a file that cannot be removed
    // is skipped silently.
    for (const QFileInfo& f : QDir(pasta).entryInfoList({QStringLiteral("QIR-*.fbk")}, QDir::Files))
        if (f.lastModified() < limite && QFile::remove(f.filePath()))
            saida << "Cópia antiga removida: " << f.filePath() << "\n";
}

// Table name -> rows, from the restore's verbose lines.
QMap<QString, qint64> ContagensDoRelato(const QStringList& linhas) {
    // Each "restoring data for table X" starts X at 0, and the next "N records restored" sets X's
    // count. A table with no records line stays 0, and a records line before any table is ignored.
    static const QRegularExpression tabela(QStringLiteral("restoring data for table (\\S+)"));
    static const QRegularExpression registros(QStringLiteral("(\\d+) records? restored"));
    QMap<QString, qint64> contagens;
    QString atual;
    for (const QString& linha : linhas) {
        if (const auto m = tabela.match(linha); m.hasMatch())
            contagens[atual = m.captured(1)] = 0;
        else if (const auto r = registros.match(linha); r.hasMatch() && !atual.isEmpty())
            contagens[atual] = r.captured(1).toLongLong();
    }
    return contagens;
}

QString Identificador(const QString& nome) {
    // Doubles any inner quote and wraps the name in quotes, so a"b becomes "a""b". Mixed-case or
    // unusual table names are then counted exactly as stored.
    return u'"' + QString(nome).replace(u'"', QLatin1String("\"\"")) + u'"';
}

qint64 Conta(TAnexo& anexo, const QString& tabela) {
    return anexo.Consulta(QStringLiteral("SELECT COUNT(*) FROM ") + Identificador(tabela))
        .Fields(0)
        .AsLargeInt();
}

QStringList TabelasDoBanco(TAnexo& anexo) {
    // User tables only: system relations and views are excluded. TRIM drops the padding of the
    // fixed-width name column, and ORDER BY 1 keeps the printed order alphabetical.
    TDataSet d = anexo.Consulta(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                               "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
                                               "ORDER BY 1"));
    QStringList tabelas;
    for (d.First(); !d.Eof(); d.Next())
        tabelas << d.Fields(0).AsString();
    return tabelas;
}

} // namespace

QString CopiaBanco(const QString& local, const QString& p_Destino, QTextStream& saida) {
    ExigeNestaMaquina(local);
    // The server resolves a relative name from its own folder, not from ours.
    const QString destino = QFileInfo(p_Destino).absoluteFilePath();
    // An existing folder gets a timestamped file name; any other path is used as the file name
    // itself.
    const bool pasta = QFileInfo(destino).isDir();
    // Read before the backup: a wrong setting stops it before anything is written.
    const int dias = pasta ? DiasDeRetencao() : 0;
    const QString arquivo = pasta ? QDir(destino).filePath(QDateTime::currentDateTime().toString(
                                        QStringLiteral("'QIR-'yyyyMMdd-HHmmss'.fbk'")))
                                  : destino;
    // The engine writes the temporary file; only a finished backup takes the final name.
    const QString temporario =
        arquivo + QStringLiteral(".parcial-") + QUuid::createUuid().toString(QUuid::Id128);
    saida << "Cópia de segurança de " << local << " em " << arquivo << "\n";
    try {
        ServicoComo(local, [&](const TLocalServico& s, const QString& usuario, const QString& senha) {
            CopiaBancoPeloServidor(s.servidor, usuario, senha, s.caminho, temporario, Progresso(saida));
        });
    } catch (const EFirebird& e) {
        // Only engine errors are caught here; the partial file is removed before the error is
        // raised again with the location in it.
        QFile::remove(temporario);
        throw Exception(QStringLiteral("Cópia de segurança de %1 falhou: %2").arg(local, e.Message()));
    }
    // QFile::rename does not overwrite, so an older file with the same name is removed first.
    if (QFile::exists(arquivo))
        QFile::remove(arquivo);
    if (!QFile::rename(temporario, arquivo)) {
        QFile::remove(temporario);
        throw Exception(QStringLiteral("Não foi possível gravar a cópia em %1").arg(arquivo));
    }
    // It holds the office's people and password hashes: never readable by every account.
    QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    saida << "Cópia de segurança gravada: " << arquivo << " (" << QFileInfo(arquivo).size() << " bytes)\n";
    // Old backups are pruned only after this one has been written, and only in folder mode.
    if (pasta)
        RemoveCopiasAntigas(destino, dias, saida);
    return arquivo;
}

void RestauraBanco(const QString& arquivo, const QString& localNovo, QTextStream& saida) {
    ExigeNestaMaquina(localNovo);
    if (!QFileInfo(arquivo).isFile())
        throw Exception(QStringLiteral("Cópia de segurança não encontrada: %1").arg(arquivo));
    const TLocalServico destino = SeparaLocal(localNovo);
    // Testing the path here works because ExigeNestaMaquina has already required the database to
    // be on this machine.
    if (QFileInfo::exists(destino.caminho))
        throw Exception(QStringLiteral("O banco %1 já existe: a restauração só cria um banco novo (escolha "
                                       "outro caminho).")
                            .arg(localNovo));
    saida << "Restaurando " << arquivo << " em " << localNovo << "\n";
    // A short file may end the engine's work without an error: only its last line says it is done.
    bool terminou = false;
    const TLinhaServico progresso = Progresso(saida);
    // Removes whatever the engine created at the target path and returns, rather than throws, the
    // exception; each caller throws it, so both failure paths clean up the same way.
    const auto falhou = [&](const QString& motivo) {
        QFile::remove(destino.caminho);
        return Exception(QStringLiteral("Restauração de %1 falhou (cópia inválida ou incompleta): %2")
                             .arg(arquivo, motivo));
    };
    try {
        // Only the embedded engine reads this process's terminal, so only then is standard input
        // replaced.
        if (destino.servidor.isEmpty())
            SemEntrada();
        ServicoComo(localNovo, [&](const TLocalServico& s, const QString& usuario, const QString& senha) {
            RestauraBancoPeloServidor(s.servidor, usuario, senha, QFileInfo(arquivo).absoluteFilePath(),
                                      s.caminho, [&](const QString& linha) {
                                          // Once the closing line has been seen the flag stays
                                          // true; every line is still forwarded to the progress
                                          // output.
                                          terminou = terminou || linha.contains(QLatin1String(
                                                                     "finishing, closing, and going home"));
                                          progresso(linha);
                                      });
        });
    } catch (const EFirebird& e) {
        throw falhou(e.Message());
    }
    if (!terminou)
        throw falhou(QStringLiteral("a restauração não chegou ao fim"));
    saida << "Banco restaurado: " << localNovo << "\n";
}

void ConfereCopia(const QString& arquivo, const QString& local, QTextStream& saida) {
    // QTemporaryDir deletes the folder on destruction. `restaurado` is declared after it and so is
    // destroyed first, closing the scratch database before its folder is removed.
    QTemporaryDir rascunho;
    if (!rascunho.isValid())
        throw Exception(QStringLiteral("Não foi possível criar uma pasta temporária para conferir a cópia"));
    const QString banco = rascunho.filePath(QStringLiteral("CONFERE.FDB"));
    QString relato;
    // The restore's output goes into a string rather than to `saida`, so its lines can be parsed
    // for the reported counts.
    QTextStream relatoRestauracao(&relato);
    RestauraBanco(arquivo, banco, relatoRestauracao);
    relatoRestauracao.flush();
    const QMap<QString, qint64> relatadas = ContagensDoRelato(relato.split(u'\n'));

    TAnexo restaurado(ComoSYSDBA(banco));
    std::unique_ptr<TAnexo> origem;
    if (!local.isEmpty())
        origem = std::make_unique<TAnexo>(ComoSYSDBA(local));
    QStringList diferencas;
    for (const QString& tabela : TabelasDoBanco(restaurado)) {
        const qint64 n = Conta(restaurado, tabela);
        saida << tabela << ": " << n;
        // A table missing from the report defaults to its own count and so never counts as a
        // difference. All tables are printed before any difference is raised.
        if (relatadas.value(tabela, n) != n)
            diferencas << QStringLiteral("%1: %2 na cópia, %3 restauradas")
                              .arg(tabela)
                              .arg(relatadas[tabela])
                              .arg(n);
        if (origem) {
            const qint64 m = Conta(*origem, tabela);
            saida << " (origem: " << m << ")";
            if (m != n)
                diferencas
                    << QStringLiteral("%1: %2 na cópia, %3 em %4").arg(tabela).arg(n).arg(m).arg(local);
        }
        saida << "\n";
    }
    if (!diferencas.isEmpty())
        throw Exception(
            QStringLiteral("Cópia %1 não confere: %2").arg(arquivo, diferencas.join(QStringLiteral("; "))));
    saida << "Cópia conferida: " << arquivo << "\n";
}

int CopiasAdmin(const QStringList& p_Argumentos, QTextStream& saida) {
    // Anything other than backup or restore runs the verification. value(2) gives an empty string
    // when no source is named, which skips the comparison with the source.
    const QString& comando = p_Argumentos[0];
    if (comando == QLatin1String("backup"))
        CopiaBanco(p_Argumentos[1], p_Argumentos[2], saida);
    else if (comando == QLatin1String("restore"))
        RestauraBanco(p_Argumentos[1], p_Argumentos[2], saida);
    else
        ConfereCopia(p_Argumentos[1], p_Argumentos.value(2), saida);
    return 0;
}
