/*
 * Builds, migrates and fills a qir-admin database. Migrations are embedded SQL scripts numbered by
 * their file names. They are split into statements, run in numeric order, and each is recorded in
 * QIR_MIGRACAO so later runs skip it. Inicializa opens the database, or creates it when missing.
 * CarregaDemo first brings the database up to date, then loads the demo script and images in one
 * transaction. RegistraVersao and VersaoRegistrada keep a program module's version row. Each
 * operation opens its own attachment from the parameters ParametrosDoLocal builds.
 */
#include "AdminBanco.h"

#include "data/firebird/Anexo.h"
#include "data/firebird/ErroFirebird.h"
#include "data/firebird/Transacao.h"
#include "platform/Configuracoes.h"
#include "platform/SaidaPadrao.h"
#include "platform/Texto.h"
#include "platform/VersaoArquivo.h"
#include "tools/ScriptsBanco.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <map>
#include <memory>

namespace {

constexpr long kErroAberturaArquivo = 335544344; // I/O error during "open": the file is not there

// Example: "migrations/007_turnos.sql" gives 7; a name outside migrations/, or without digits
// followed by an underscore, gives -1.
int NumeroMigracao(const QString& nome) {
    static const QRegularExpression numero(QStringLiteral("^migrations/(\\d+)_"));
    const auto m = numero.match(nome);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Statements of the migrations and of the demo, in file order.
std::map<int, const TScriptBanco*> Migracoes() {
    // The map sorts by number, so migration 2 runs before 10 whatever the embedding order. Number
    // 0 and non-migrations are skipped, and a repeated number keeps the later script.
    std::map<int, const TScriptBanco*> migracoes;
    for (const TScriptBanco& s : ScriptsBanco())
        if (const int n = NumeroMigracao(s.nome); n > 0)
            migracoes[n] = &s;
    return migracoes;
}

const TScriptBanco& ScriptDemo() {
    for (const TScriptBanco& s : ScriptsBanco())
        if (s.nome == QLatin1String("demo/demo.sql"))
            return s;
    throw Exception(QStringLiteral("demo/demo.sql não está embutido no programa"));
}

// An embedded database is created when its file does not exist. A server database is created only
// when opening fails with the open I/O error code; any other failure propagates. criado tells the
// caller which of the two happened.
std::unique_ptr<TAnexo> AbreOuCria(const TParametrosConexao& p, bool& criado) {
    criado = false;
    if (p.Embutido() && !QFileInfo::exists(p.local)) {
        criado = true;
        return TAnexo::Cria(p);
    }
    try {
        return std::make_unique<TAnexo>(p);
    } catch (const EFirebird& e) {
        if (p.Embutido() || !e.TemCodigo(kErroAberturaArquivo))
            throw;
    }
    criado = true;
    return TAnexo::Cria(p);
}

QList<int> MigracoesAplicadas(TAnexo& anexo) {
    const TDataSet tabela = anexo.Consulta(
        QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'QIR_MIGRACAO'"));
    QList<int> aplicadas;
    // A database without the QIR_MIGRACAO table counts as having no migrations applied, so every
    // migration up to the limit runs.
    if (tabela.IsEmpty())
        return aplicadas;
    TDataSet linhas = anexo.Consulta(QStringLiteral("SELECT NUMERO FROM QIR_MIGRACAO ORDER BY NUMERO"));
    for (linhas.First(); !linhas.Eof(); linhas.Next())
        aplicadas << linhas.Fields(0).AsInteger();
    return aplicadas;
}

} // namespace

TParametrosConexao TAdminBanco::ParametrosDoLocal(const QString& local) {
    TParametrosConexao p;
    p.local = local;
    p.usuario = QStringLiteral("KORVA");
    p.senha = Configuracao::SenhaBanco();
    p.charset = QStringLiteral("ISO8859_1");
    // One warning per run of the tool, on standard error.
    static QString avisado;
    if (const QString aviso = p.AvisoSenhaPadrao(); !aviso.isEmpty() && avisado != local) {
        avisado = local;
        ErroPadrao() << aviso << "\n";
        ErroPadrao().flush();
    }
    return p;
}

TAdminBanco::TAdminBanco(const QString& local) : m_parametros(ParametrosDoLocal(local)) {}

// The script is walked one character at a time. Quoted text and comments are copied whole so that
// a terminator inside them does not split a statement. SET TERM statements change the terminator
// and are dropped, so after "SET TERM ^ ;" a procedure body with inner ';' ends only at '^'.
// Statements made only of blanks or comments are dropped, and trailing text with no terminator is
// kept as the last statement.
QStringList TAdminBanco::SeparaComandos(const QString& script) {
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression comentario(QStringLiteral("--[^\n]*|/\\*.*?\\*/"),
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression soComentarios(QStringLiteral("^(\\s|--[^\\n]*(\\n|$)|/\\*.*?\\*/)*$"),
                                                  QRegularExpression::DotMatchesEverythingOption);
    QStringList comandos;
    QString terminador = QStringLiteral(";");
    QString atual;
    for (qsizetype i = 0; i < script.size();) {
        qsizetype fim = FimDoTextoCitadoSql(script, i);
        if (fim == i)
            fim = FimDoComentarioSql(script, i);
        if (fim > i) {
            atual += script.mid(i, fim - i);
            i = fim;
        } else if (QStringView(script).sliced(i).startsWith(terminador)) {
            i += terminador.size(); // the terminator that ends this statement, before SET TERM changes it
            // Comments are stripped before matching so that a SET TERM carrying a comment is still
            // recognised.
            const auto termo = setTerm.match(QString(atual).remove(comentario));
            if (termo.hasMatch())
                terminador = termo.captured(1);
            else if (!soComentarios.match(atual).hasMatch())
                comandos << atual.trimmed();
            atual.clear();
        } else {
            atual += script[i++];
        }
    }
    if (!soComentarios.match(atual).hasMatch())
        comandos << atual.trimmed();
    return comandos;
}

TAdminBanco::TInicializacao TAdminBanco::Inicializa(int ateMigracao) {
    TInicializacao resultado;
    auto anexo = AbreOuCria(m_parametros, resultado.criado);
    const QList<int> aplicadas = MigracoesAplicadas(*anexo);
    for (const auto& [numero, script] : Migracoes()) {
        // Migrations already recorded, or numbered above ateMigracao, are skipped. A failing
        // statement stops everything with the script name and the statement's first 300
        // characters.
        if (aplicadas.contains(numero) || numero > ateMigracao)
            continue;
        for (const QString& comando : SeparaComandos(script->texto)) {
            try {
                anexo->Executa(comando); // DDL: each statement commits before the next uses it
            } catch (const EFirebird& e) {
                throw Exception(QStringLiteral("Migração %1 falhou no comando:\n%2\n%3")
                                    .arg(script->nome, comando.left(300), e.Message()));
            }
        }
        // The record row is written only after every statement of the migration ran. Its
        // description is the file's base name, e.g. "007_turnos".
        anexo->Executa(QStringLiteral("INSERT INTO QIR_MIGRACAO (NUMERO, DESCRICAO) VALUES (?, ?)"),
                       {numero, QFileInfo(script->nome).completeBaseName()});
        resultado.aplicadas << script->nome;
    }
    return resultado;
}

void TAdminBanco::CarregaDemo(const QString& versao) {
    Inicializa(); // the demo rows fill columns of every migration
    TAnexo anexo(m_parametros);
    TTransacao transacao(anexo);
    // The demo statements and the logo update share one transaction and are committed together;
    // the version is registered afterwards, with no file.
    for (const QString& comando : SeparaComandos(ScriptDemo().texto))
        transacao.Executa(comando);
    transacao.Executa(
        QStringLiteral("UPDATE EMPRESA SET LOGOTIPO = ?, LOGOREL = ? WHERE ID_EMPRESA = 1"),
        {ArquivoDemo(QStringLiteral("logotipo.png")), ArquivoDemo(QStringLiteral("logorel.png"))});
    transacao.Commit();
    RegistraVersao(QStringLiteral("SENHAS"), versao, QByteArray());
}

void TAdminBanco::RegistraVersao(const QString& programa, const QString& versao, const QByteArray& arquivo) {
    TAnexo anexo(m_parametros);
    TTransacao transacao(anexo);
    // The module is found by its upper-cased executable name; an unknown name raises before
    // anything is changed.
    TDataSet modulo = transacao.Consulta(
        QStringLiteral("SELECT UC_IDMODULO FROM UC_MODULOS WHERE NOMEEXECUTAVEL = ?"), {programa.toUpper()});
    if (modulo.IsEmpty())
        throw Exception(QStringLiteral("Módulo não cadastrado: %1").arg(programa.toUpper()));
    const int idModulo = modulo.Fields(0).AsInteger();
    // One version row per module: the version lookup takes whichever row comes first.
    transacao.Executa(QStringLiteral("DELETE FROM UC_VERSAO WHERE UC_IDMODULO = ?"), {idModulo});
    transacao.Executa(QStringLiteral("INSERT INTO UC_VERSAO (ID_VERSAO, UC_IDMODULO, VERSAO, ARQUIVO) "
                                     "VALUES (NEXT VALUE FOR GEN_UC_VERSAO, ?, ?, ?)"),
                      {idModulo, versao, arquivo.isEmpty() ? QVariant() : QVariant(arquivo)});
    transacao.Commit();
}

QString TAdminBanco::VersaoRegistrada(const QString& programa) {
    TAnexo anexo(m_parametros);
    TDataSet linhas =
        anexo.Consulta(QStringLiteral("SELECT V.VERSAO FROM UC_VERSAO V JOIN UC_MODULOS M ON V.UC_IDMODULO = "
                                      "M.UC_IDMODULO WHERE M.NOMEEXECUTAVEL = ?"),
                       {programa.toUpper()});
    QStringList versoes;
    for (linhas.First(); !linhas.Eof(); linhas.Next())
        versoes << linhas.Fields(0).AsString();
    // Every row of the module is collected and the newest per MaisNovaDasVersoes is returned, so
    // older rows do not change the answer.
    return MaisNovaDasVersoes(versoes);
}

QByteArray TAdminBanco::ArquivoDemo(const QString& nome) {
    // The demo images are read from the program's Qt resources under ":/demo/".
    QFile arquivo(QStringLiteral(":/demo/") + nome);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Arquivo de demonstração ausente: ") + nome);
    return arquivo.readAll();
}
