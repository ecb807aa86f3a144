/*
 * Builds the server data module and runs the family's fixed SQL operations. The constructor
 * creates one Firebird connection, a local provider connection and a set of named query slots on
 * that connection; most slots get a provider registered under its own name, so client datasets can
 * open them through the local connection. Read operations build SQL text from their arguments, run
 * it on a slot through Abre, read one field, a count or every row, and usually close the slot
 * again. Write operations go through the transaction helper's script runner, and success means its
 * answer equals kScriptOk.
 */
#include "ufrmDMServer.h"

#include "data/ConexaoSQL.h"
#include "data/Provedores.h"
#include "data/firebird/ErroFirebird.h"
#include "data/firebird/Servicos.h"
#include "data/untTransacoesBancoDados.h"
#include "environment/untFirebird.h"
#include "environment/untInfoConexao.h"
#include "platform/Configuracoes.h"
#include "platform/VersaoArquivo.h"
#include "platform/gui/CaixaMensagem.h"
#include "services/untLib_Funcoes.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <optional>

TDMServer* DMServer = nullptr;
TLocalConnection* gv_LocalConnection = nullptr;

namespace {}

// m_escopo is set in the initialiser list because DSServerModuleCreate, called last in this body,
// reads it to decide whether the connection line is logged.
TDMServer::TDMServer(QObject* dono, TEscopoModulo escopo) : QObject(dono), m_escopo(escopo) {
    setObjectName(QStringLiteral("DMServer"));
    // The connection, the local connection and every slot get this module as parent, which is why
    // the defaulted destructor is enough.
    SQLConnectionServer = new TSQLConnection(this);
    SQLConnectionServer->setObjectName(QStringLiteral("SQLConnectionServer"));
    SQLConnectionServer->DriverName = QStringLiteral("Firebird");
    SQLConnectionServer->GetDriverFunc = QStringLiteral("getSQLDriverINTERBASE");
    SQLConnectionServer->LibraryName = QStringLiteral("dbxfb.dll");
    SQLConnectionServer->VendorLib = QStringLiteral("fbclient.dll");
    // Design-time placeholder; the connection factory replaces it before the first open.
    SQLConnectionServer->Params = {
        QStringLiteral("DriverName=Firebird"),
        QStringLiteral("Database=database.fdb"),
        QStringLiteral("RoleName=RoleName"),
        QStringLiteral("User_Name=sysdba"),
        QStringLiteral("Password=") + Configuracao::SenhaSYSDBA(),
        QStringLiteral("ServerCharSet="),
        QStringLiteral("SQLDialect=3"),
        QStringLiteral("ErrorResourceFile="),
        QStringLiteral("LocaleCode=0000"),
        QStringLiteral("BlobSize=-1"),
        QStringLiteral("CommitRetain=False"),
        QStringLiteral("WaitOnLocks=True"),
        QStringLiteral("IsolationLevel=ReadCommitted"),
        QStringLiteral("Trim Char=False"),
    };
    // This must exist before the CriaConsulta calls below, because each provider is registered on
    // it.
    LocalConnectionCS = new TLocalConnection(this);
    LocalConnectionCS->setObjectName(QStringLiteral("LocalConnectionCS"));

    // Each slot is bound to SQLConnectionServer, so that connection must be created first; a
    // client dataset reaches the slot through the provider name in the second argument.
    SQLDSConsulta = CriaConsulta("SQLDSConsulta", "DSPConsulta");
    SQLDSConsulta1 = CriaConsulta("SQLDSConsulta1", "DSPConsulta1");
    SQLDSConsulta2 = CriaConsulta("SQLDSConsulta2", "DSPConsulta2");
    SQLDSConsulta3 = CriaConsulta("SQLDSConsulta3", "DSPConsulta3");
    SQLDSConsulta4 = CriaConsulta("SQLDSConsulta4", "DSPConsulta4");
    SQLDSGenerator = CriaConsulta("SQLDSGenerator", "DSPGenerator");
    // This parameterised text only lasts until the first RetornaValorGenerator call, which
    // replaces it through Abre with a statement that carries literal arguments.
    SQLDSGenerator->CommandText = QStringLiteral("SELECT NOVO FROM GERACODIGO(:Generator, :Incremento)");
    SQLDS_CarregaCombo = CriaConsulta("SQLDS_CarregaCombo", "DSPCarregaCombo");
    SQLDSConsultaPadrao = CriaConsulta("SQLDSConsultaPadrao", "DSPConsultaPadrao");
    SQLDS_CarregaObjeto = CriaConsulta("SQLDS_CarregaObjeto", "DSPCarregaObjeto");
    SQLDS_UC_USUARIOS = CriaConsulta("SQLDS_UC_USUARIOS", "DSP_UC_USUARIOS");
    SQLDSSinalizaSemaforo = CriaConsulta("SQLDSSinalizaSemaforo", "DSPSinalizaSemaforo");
    SQLDSSinalizaSemaforo->CommandText =
        QStringLiteral("SELECT RETORNO FROM SP_SEMAFORO(:OPERACAO, :Computador, :Tipo)");
    SQLDSNotificacao = CriaConsulta("SQLDSNotificacao", "DSPNotificacao");
    SQLDSConsulta_Data_Hora = CriaConsulta("SQLDSConsulta_Data_Hora", "DSPConsulta_Data_Hora");
    // This text is never replaced: RetornaData_HoraServidor reopens the slot without Abre, so
    // every read fetches a fresh server timestamp.
    SQLDSConsulta_Data_Hora->CommandText =
        QStringLiteral("SELECT CURRENT_TIMESTAMP AS DATA_HORA FROM RDB$DATABASE");
    SQLDSConsulta_Agenda = CriaConsulta("SQLDSConsulta_Agenda", "DSPConsulta_Agenda");
    SQLDS_UC_NIVELSEGURANCA = CriaConsulta("SQLDS_UC_NIVELSEGURANCA", "DSP_UC_NIVELSEGURANCA");
    SQLDSGravaImagem = CriaConsulta("SQLDSGravaImagem", "DSPGravaImagem");
    SQLDSConsultaF7 = CriaConsulta("SQLDSConsultaF7", "DSPConsultaF7");
    // With no provider, client datasets cannot open this slot; only IP_AcessoLiberado reads it, on
    // the server side.
    SQLDSRestricao_IP = CriaConsulta("SQLDSRestricao_IP", nullptr);

    // This runs last, after every slot points at the connection, because it closes the connection
    // and may reconfigure it.
    DSServerModuleCreate();
}

TDMServer::~TDMServer() = default;

// Creates a dataset owned by this module on the server connection and, when a provider name is
// given, registers a provider for it on LocalConnectionCS.
TSQLDataSet* TDMServer::CriaConsulta(const char* nome, const char* provedor) {
    auto* consulta = new TSQLDataSet(QString::fromLatin1(nome), SQLConnectionServer, this);
    if (provedor != nullptr)
        LocalConnectionCS->Registra(new TDataSetProvider(QString::fromLatin1(provedor), consulta, this));
    return consulta;
}

void TDMServer::DSServerModuleCreate() {
    // The program's module always leaves its line; the facade's, two or more per ticket, only
    // when tracing is on.
    GravaLog(QStringLiteral("conexão"),
             m_escopo == TEscopoModulo::Processo ? QStringLiteral("S") : TInfoConexao::GeraLog);
    // The connection is closed before the factory reconfigures it. With an empty CaminhoBanco it
    // keeps the placeholder parameters and stays closed.
    SQLConnectionServer->Close();
    if (!CaminhoBanco.isEmpty())
        TFirebird::CriaConexao(SQLConnectionServer, QStringLiteral("ISO8859_1"), false);
}

// Closing first lets a slot that an earlier call left open be reused with new text.
TSQLDataSet* TDMServer::Abre(TSQLDataSet* consulta, const QString& sql) {
    consulta->Close();
    consulta->CommandText = sql;
    consulta->Open();
    return consulta;
}

// Each generated slot method only closes its dataset and sets the text. Nothing runs here, so an
// error in p_Sql shows up only when a client dataset opens the slot through its provider.
#define QIR_SLOT(metodo, consulta)                                                                           \
    void TDMServer::metodo(const QString& p_Sql) {                                                           \
        consulta->Close();                                                                                   \
        consulta->CommandText = p_Sql;                                                                       \
    }
QIR_SLOT(ConsultaSQL, SQLDSConsulta)
QIR_SLOT(ConsultaSQL1, SQLDSConsulta1)
QIR_SLOT(ConsultaSQL2, SQLDSConsulta2)
QIR_SLOT(ConsultaSQL3, SQLDSConsulta3)
QIR_SLOT(ConsultaSQL4, SQLDSConsulta4)
QIR_SLOT(ConsultaAgenda, SQLDSConsulta_Agenda)
QIR_SLOT(ConsultaNotificacao, SQLDSNotificacao)
QIR_SLOT(ConsultaSQLCarregaObjeto, SQLDS_CarregaObjeto)
QIR_SLOT(ConsultaSQLCarrega_Combo, SQLDS_CarregaCombo)
QIR_SLOT(ConsultaSQLMetodoPadrao, SQLDSConsultaPadrao)
QIR_SLOT(ConsultaSQLUsuario, SQLDS_UC_USUARIOS)
QIR_SLOT(ConsultaSQLNivelSeguranca, SQLDS_UC_NIVELSEGURANCA)
QIR_SLOT(GravaImagem, SQLDSGravaImagem)
#undef QIR_SLOT

QString TDMServer::RetornaConteudoConfiguracao(const QString& p_Maquina, const QString& p_Identificador,
                                               const QString& p_Parametro) {
    // A condition is added only for a non-empty argument. With a machine and a parameter given and
    // the identifier empty, the clause is the MAQUINA and PARAMETRO tests joined by AND, so any
    // identifier matches.
    QStringList condicoes;
    if (!p_Maquina.isEmpty())
        condicoes << QStringLiteral(" MAQUINA = ") + QuotedStr(p_Maquina);
    if (!p_Identificador.isEmpty())
        condicoes << QStringLiteral("IDENTIFICADOR = ") + QuotedStr(p_Identificador);
    if (!p_Parametro.isEmpty())
        condicoes << QStringLiteral("PARAMETRO = ") + QuotedStr(p_Parametro);
    auto* consulta = Abre(SQLDSConsulta2, QStringLiteral("SELECT FIRST 1 CONTEUDO FROM CONFIGURACAO WHERE ") +
                                              condicoes.join(QStringLiteral(" AND ")));
    // A missing row and a stored empty content both come back as an empty string.
    const QString conteudo =
        consulta->IsEmpty() ? QString() : consulta->FieldByName(QStringLiteral("CONTEUDO")).AsString();
    consulta->Close();
    return conteudo;
}

bool TDMServer::GravaConfiguracao(const QString& p_Maquina, const QString& p_Identificador,
                                  const QString& p_Parametro, const QString& p_Conteudo) {
    // The machine, identifier and parameter triple is the match key, so writing the same triple
    // again replaces CONTEUDO instead of adding a row.
    const QString sql =
        QStringLiteral(
            "UPDATE OR INSERT INTO CONFIGURACAO ( MAQUINA, IDENTIFICADOR, PARAMETRO, CONTEUDO) VALUES (") +
        QuotedStr(p_Maquina) + QStringLiteral(", ") + QuotedStr(p_Identificador) + QStringLiteral(", ") +
        QuotedStr(p_Parametro) + QStringLiteral(", ") + QuotedStr(p_Conteudo) +
        QStringLiteral(") MATCHING (MAQUINA, IDENTIFICADOR, PARAMETRO)");
    try {
        // True only when the script runner answers exactly kScriptOk; any other answer is false
        // with no exception.
        return DMS_ExecutaScriptNoBanco(sql, false) == TDMServer::kScriptOk;
    } catch (const EFirebird& e) {
        // A statement the database refused is a write that did not happen; a broken connection is
        // reported as such by the caller's handler.
        if (e.Falha() != FalhaConexao::Nenhuma)
            throw;
        // The refusal is logged with "S", the value the process module passes for its line that is
        // always written, so it does not depend on tracing.
        GravaLog(QStringLiteral("Configuração %1/%2/%3 não gravada: %4")
                     .arg(p_Maquina, p_Identificador, p_Parametro, e.Message()),
                 QStringLiteral("S"));
        return false;
    }
}

int TDMServer::RetornaValorGenerator(const QString& p_NomeGenerator, int p_Incremento) {
    // The guard closes the generator slot on every exit: after NOVO has been read for the return
    // value, after the message path returns 0, and when an exception is rethrown.
    const auto fecha = qScopeGuard([this] { SQLDSGenerator->Close(); });
    try {
        Abre(SQLDSGenerator, QStringLiteral("SELECT NOVO FROM GERACODIGO(") + QuotedStr(p_NomeGenerator) +
                                 QStringLiteral(", ") + QString::number(p_Incremento) + u')');
    } catch (const EFirebird& e) {
        // Only the lookup's own "no such generator" gets the generator message; a refused or lost
        // connection and every other failure travel on as they are.
        if (!e.ExcecaoDoBanco(QStringLiteral("E_GENERATOR_INEXISTENTE")))
            throw;
        MostraCaixaMensagem(QStringLiteral("Generator não existe no banco de dados: ") + p_NomeGenerator,
                            QString(), IconeCaixa::Nenhum);
        // After the message, callers get 0 instead of an exception.
        return 0;
    }
    return SQLDSGenerator->FieldByName(QStringLiteral("NOVO")).AsInteger();
}

QString TDMServer::SinalizaSemaforo(const QString& p_Operacao, const QString& p_Computador,
                                    const QString& p_Tipo) {
    // The arguments go in as quoted literals, replacing the parameterised text set in the
    // constructor. The result is RETORNO as text, or empty when no row comes back, and the caller
    // interprets it.
    auto* consulta = Abre(SQLDSSinalizaSemaforo, QStringLiteral("SELECT RETORNO FROM SP_SEMAFORO(") +
                                                     QuotedStr(p_Operacao) + QStringLiteral(", ") +
                                                     QuotedStr(p_Computador) + QStringLiteral(", ") +
                                                     QuotedStr(p_Tipo) + u')');
    const QString retorno =
        consulta->IsEmpty() ? QString() : consulta->FieldByName(QStringLiteral("RETORNO")).AsString();
    consulta->Close();
    return retorno;
}

// A slot left open by an earlier call is closed before reopening, and this call leaves it open.
TDateTime TDMServer::RetornaData_HoraServidor() {
    SQLDSConsulta_Data_Hora->Close();
    SQLDSConsulta_Data_Hora->Open();
    return SQLDSConsulta_Data_Hora->FieldByName(QStringLiteral("DATA_HORA")).AsDateTime();
}

QString TDMServer::RetornaUltimaVersaoModulo(const QString& p_NomeExecutavel) {
    // The executable name is upper-cased before matching, so only rows whose stored name equals
    // that upper-case text are found.
    auto* consulta =
        Abre(SQLDSConsulta2, QStringLiteral("SELECT V.VERSAO FROM UC_VERSAO V JOIN UC_MODULOS M ON "
                                            "(V.UC_IDMODULO = M.UC_IDMODULO) WHERE M.NOMEEXECUTAVEL = ") +
                                 QuotedStr(p_NomeExecutavel.toUpper()));
    // Rows of other registrations may remain: the newest by number wins, never the first by text.
    QStringList versoes;
    for (consulta->First(); !consulta->Eof(); consulta->Next())
        versoes << consulta->FieldByName(QStringLiteral("VERSAO")).AsString();
    consulta->Close();
    // With no rows the list is empty, and the result is whatever MaisNovaDasVersoes returns for an
    // empty list.
    return MaisNovaDasVersoes(versoes);
}

bool TDMServer::LoginDuplicado(const QString& p_Coluna, const QString& p_Operacao, const QString& p_Valor,
                               int p_UCIDUSER) {
    // p_Coluna goes into the text unquoted, and its only callers here pass the fixed column names.
    // For any operation other than "I" the user's own row is left out, so editing user 7 without
    // changing their login finds no duplicate.
    QString sql = QStringLiteral("SELECT COUNT(*) FROM UC_USUARIOS ") + QStringLiteral(" WHERE ") + p_Coluna +
                  QStringLiteral(" = ") + QuotedStr(p_Valor);
    if (p_Operacao != QLatin1String("I"))
        sql += QStringLiteral(" AND UCIDUSER <> ") + QString::number(p_UCIDUSER);
    auto* consulta = Abre(SQLDSConsulta3, sql);
    // A result with no row counts as a duplicate, so this check leans toward refusing.
    const bool duplicado = consulta->IsEmpty() || consulta->Fields(0).AsInteger() > 0;
    consulta->Close();
    return duplicado;
}

bool TDMServer::NomeLoginDuplicado(const QString& p_Operacao, const QString& p_Login, int p_UCIDUSER) {
    return LoginDuplicado(QStringLiteral("UCLOGIN"), p_Operacao, p_Login, p_UCIDUSER);
}

bool TDMServer::CodLoginDuplicado(const QString& p_Operacao, const QString& p_UCIDKorva, int p_UCIDUSER) {
    return LoginDuplicado(QStringLiteral("UCIDKORVA"), p_Operacao, p_UCIDKorva, p_UCIDUSER);
}

QString TDMServer::RetornaUserKORVA(int p_UserID) {
    auto* consulta =
        Abre(SQLDSConsulta2, QStringLiteral("SELECT UCIDKORVA FROM UC_USUARIOS WHERE UCIDUSER = ") +
                                 QString::number(p_UserID));
    const QString usuario =
        consulta->IsEmpty() ? QString() : consulta->FieldByName(QStringLiteral("UCIDKORVA")).AsString();
    consulta->Close();
    return usuario;
}

bool TDMServer::AtualizaMarcacaoLogin(const QString& p_UCIDLogin) {
    // The mark uses the database server's clock rather than the local one, read by reopening the
    // date-time slot.
    const QString agora = DataHoraSQL(RetornaData_HoraServidor());
    return DMS_ExecutaScriptNoBanco(QStringLiteral("UPDATE UC_USERSLOGGED SET UCDATAMARCACAO = ") +
                                        QuotedStr(agora) + QStringLiteral(" WHERE UCIDLOGON = ") +
                                        QuotedStr(p_UCIDLogin),
                                    false) == TDMServer::kScriptOk;
}

bool TDMServer::ExcluiPermissoesEX(const QString& p_UCIDUser, const QString& p_Modulo,
                                   const QString& p_UCFormulario, const QString& p_UCComponente) {
    // The user id goes into the statement unquoted: only a decimal integer may get there.
    static const QRegularExpression inteiro(QStringLiteral("^-?[0-9]{1,10}$"));
    // "42" and "-1" pass. "42 OR 1=1", an empty string and an 11-digit value throw before any SQL
    // is built, instead of returning false.
    if (!inteiro.match(p_UCIDUser).hasMatch())
        throw Exception(QStringLiteral("Código de usuário inválido: '%1'").arg(p_UCIDUser));
    const QString sql =
        QStringLiteral("DELETE FROM UC_PERMISSOESEX WHERE (UCIDUSER = %1) AND (UCMODULO = %2) AND "
                       "(UCFORMULARIO = %3) AND (UCCOMPONENTE = %4);")
            .arg(p_UCIDUser, QuotedStr(p_Modulo), QuotedStr(p_UCFormulario), QuotedStr(p_UCComponente));
    return DMS_ExecutaScriptNoBanco(sql, false) == TDMServer::kScriptOk;
}

bool TDMServer::IP_AcessoLiberado(const QString& p_IP) {
    const QString sql = QStringLiteral("SELECT SITUACAO FROM UC_RESTRICAO_IP WHERE IP = ") + QuotedStr(p_IP);
    // Each call runs the same lookup on the provider-less slot and yields nothing when no row is
    // found.
    auto situacao = [&]() -> std::optional<QString> {
        Abre(SQLDSRestricao_IP, sql);
        std::optional<QString> s;
        if (!SQLDSRestricao_IP->IsEmpty())
            s = SQLDSRestricao_IP->FieldByName(QStringLiteral("SITUACAO")).AsString();
        SQLDSRestricao_IP->Close();
        return s;
    };
    // Outcomes: a first read of "B" gives false. Otherwise the second read decides: no row or "L"
    // gives true, and any other value gives false. The row may change between the two reads.
    const auto bloqueio = situacao();
    if (bloqueio && *bloqueio == QLatin1String("B"))
        return false;
    const auto liberacao = situacao();
    return !liberacao || *liberacao == QLatin1String("L");
}

int TDMServer::RetornaCodigoCidade(const QString& p_NomeCidade, const QString& p_Estado) {
    // Only the city name is trimmed; the state must match exactly. The result is 0 when no city
    // matches.
    auto* consulta = Abre(SQLDSConsulta2, QStringLiteral("SELECT CODCIDADE FROM CIDADE WHERE CIDADE = ") +
                                              QuotedStr(p_NomeCidade.trimmed()) +
                                              QStringLiteral(" AND ESTADO = ") + QuotedStr(p_Estado));
    return consulta->IsEmpty() ? 0 : consulta->FieldByName(QStringLiteral("CODCIDADE")).AsInteger();
}

bool TDMServer::EmpresaJaCadastrada() {
    auto* consulta = Abre(SQLDSConsulta4, QStringLiteral("SELECT COUNT(*) FROM EMPRESA"));
    // True only when the count row exists and is above zero, so an empty table gives false.
    const bool cadastrada = !consulta->IsEmpty() && consulta->Fields(0).AsInteger() > 0;
    consulta->Close();
    return cadastrada;
}

QString TDMServer::ObterVersaoServidor(const QString& Servidor) {
    // Asks the database service for its version as SYSDBA with the configured password and returns
    // the version as text.
    return ObtemVersaoServidor(Servidor, QStringLiteral("SYSDBA"), Configuracao::SenhaSYSDBA()).Texto();
}

QString TDMServer::EchoString(const QString& Value) {
    // The exact text "Retorna Erro" gives an empty answer. Any other value comes back as the
    // current time text immediately followed by Value, with no separator.
    if (Value == QLatin1String("Retorna Erro"))
        return QString();
    return TimeToStr(Agora()) + Value;
}

// Runs the script on this module's connection; callers in this file compare the answer with
// kScriptOk.
QString TDMServer::DMS_ExecutaScriptNoBanco(const QString& p_AScript, bool p_TimmerThread) {
    return TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(p_AScript, SQLConnectionServer, p_TimmerThread);
}

// Same as the overload above, but it also hands the given datasets to the transaction helper.
QString TDMServer::DMS_ExecutaScriptNoBanco(const QString& p_AScript,
                                            const QList<TSQLDataSet*>& p_ObjListSQLDataSet,
                                            bool p_TimmerThread) {
    return TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(p_AScript, SQLConnectionServer,
                                                           p_ObjListSQLDataSet, p_TimmerThread);
}
