/*
 * Client-side data module: it sets the date and number formats, holds a configured DataSnap
 * connection, and forwards each business call (logins, configuration, ticket calls, pauses,
 * semaphores) to a server module created for that call and freed right after it. Lists, combo
 * boxes and files kept in PARAMETRO_SISTEMA are read through the process-wide DMServer's
 * LocalConnectionCS with named providers. The server-time call also compares this machine's clock
 * with the server's, may set it, and logs a large difference. SinalizaSemaforo retries its server
 * call once a second until the server confirms.
 */
#include "udmDMClient.h"

#include "data/ConexaoSQL.h"
#include "data/Provedores.h"
#include "data/ufrmDMServer.h"
#include "environment/untFirebird.h"
#include "platform/Localizador.h"
#include "platform/Relogio.h"
#include "platform/gui/ListaMarcavel.h"
#include "services/untLib_Funcoes.h"

#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QScopeGuard>
#include <QThread>
#include <QToolButton>
#include <cstdlib>

// Process-wide pointers; nothing in this file assigns them.
TDMClient* DMClient = nullptr;
TSQLConnection* gv_SQLConnection = nullptr;

namespace {
const QString kTraducao = QStringLiteral("TraducaoDev.INI");
const QString kFonteBroadway = QStringLiteral("Broadway BT");
// Hours added to the server time before it is used; with 0 the server time passes through
// unchanged (0 * 60 * 60 = 0 seconds).
constexpr int kHorasAjusteRelogio = 0;
// A difference of up to 60 s either way is not logged; 61 s is.
constexpr qint64 kSegundosToleranciaRelogio = 60;

// An embedded database, or a server on this machine's loopback: its clock is this machine's
// clock and there is nothing to synchronise (setting it would only drop the milliseconds).
bool BancoNestaMaquina() {
    return TParametrosConexao::LocalNestaMaquina(CaminhoBanco);
}
} // namespace

TDMClient::TDMClient(QObject* dono) : QObject(dono) {
    setObjectName(QStringLiteral("DMClient"));
    // Espera is the pause between SinalizaSemaforo's retries; by default it blocks the calling
    // thread.
    Espera = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    DTSNPConexao = new TSQLConnection(this);
    DTSNPConexao->setObjectName(QStringLiteral("DTSNPConexao"));
    DTSNPConexao->ChamadaRemota = true;
    DTSNPConexao->DriverName = QStringLiteral("DataSnap");
    DTSNPConexao->Params = {QStringLiteral("CommunicationProtocol=tcp/ip"),
                            QStringLiteral("HostName=localhost"), QStringLiteral("Port=211"),
                            QStringLiteral("DatasnapContext=datasnap/"),
                            QStringLiteral("Filters={\"ZLibCompression\":{\"CompressMoreThan\":\"1024\"}}")};
    // DataModuleCreate runs last, so DTSNPConexao already exists when it calls Close; the
    // connection is configured but left closed, and nothing in this file opens it.
    DataModuleCreate();
}

TDMClient::~TDMClient() {
    // The per-call server module and its cloned connection are freed before the DataSnap
    // connection is closed.
    LiberaDMServerClient();
    DataModuleDestroy();
}

void TDMClient::DataModuleCreate() {
    // With these settings a date reads 25/12/2024 and a number 1.234,56, on whatever
    // FormatSettings() returns.
    TFormatSettings& f = FormatSettings();
    f.ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    f.DateSeparator = u'/';
    f.DecimalSeparator = u',';
    f.ThousandSeparator = u'.';
    DTSNPConexao->Close();
}

void TDMClient::DataModuleDestroy() {
    DTSNPConexao->Close();
}

void TDMClient::LiberaDMServerClient() {
    // The clone goes first, then the module whose SQLConnectionServer it was cloned from.
    FClonConnection.reset();
    FDMServerClient.reset();
}

TDMServer* TDMClient::DMServerClient() {
    // Any previous module is dropped first, so this object holds at most one server module and one
    // clone at a time.
    LiberaDMServerClient();
    FDMServerClient = std::make_unique<TDMServer>(nullptr, TEscopoModulo::Chamada);
    FClonConnection = FDMServerClient->SQLConnectionServer->CloneConnection();
    // If Open throws, both stay held here; inside NoServidor its guard still frees them.
    FClonConnection->Open();
    return FDMServerClient.get();
}

template <class Operacao> auto TDMClient::NoServidor(Operacao&& operacao) {
    // The guard is created before DMServerClient runs, so the module is freed on return and on an
    // exception from creation, from Open or from the operation itself.
    const auto liberacao = qScopeGuard([this] { LiberaDMServerClient(); });
    // The result is computed before the guard frees the module; anything in it that points into
    // the module would dangle afterwards.
    return operacao(*DMServerClient());
}

bool TDMClient::NomeLoginDuplicado(const QString& p_Operacao, const QString& p_Login, int p_UCIDUSER) {
    return NoServidor([&](TDMServer& s) { return s.NomeLoginDuplicado(p_Operacao, p_Login, p_UCIDUSER); });
}

bool TDMClient::CodLoginDuplicado(const QString& p_Operacao, const QString& p_UCIDKorva, int p_UCIDUSER) {
    return NoServidor([&](TDMServer& s) { return s.CodLoginDuplicado(p_Operacao, p_UCIDKorva, p_UCIDUSER); });
}

int TDMClient::RetornaGenerator(const QString& p_NomeGenerator, int p_Incremento) {
    return NoServidor([&](TDMServer& s) { return s.RetornaValorGenerator(p_NomeGenerator, p_Incremento); });
}

QString TDMClient::RetornaConteudoConfiguracao(const QString& p_Maquina, const QString& p_Identificador,
                                               const QString& p_Parametro) {
    return NoServidor(
        [&](TDMServer& s) { return s.RetornaConteudoConfiguracao(p_Maquina, p_Identificador, p_Parametro); });
}

bool TDMClient::GravaConfiguracao(const QString& p_Maquina, const QString& p_Identificador,
                                  const QString& p_Parametro, const QString& p_Conteudo) {
    return NoServidor([&](TDMServer& s) {
        return s.GravaConfiguracao(p_Maquina, p_Identificador, p_Parametro, p_Conteudo);
    });
}

QString TDMClient::RetornaUltimaVersaoModulo(const QString& p_NomeExecutavel) {
    return NoServidor([&](TDMServer& s) { return s.RetornaUltimaVersaoModulo(p_NomeExecutavel); });
}

QString TDMClient::RetornaUserKORVA(int p_UserID) {
    return NoServidor([&](TDMServer& s) { return s.RetornaUserKORVA(p_UserID); });
}

int TDMClient::RetornaCodigoCidade(const QString& p_NomeCidade, const QString& p_Estado) {
    return NoServidor([&](TDMServer& s) { return s.RetornaCodigoCidade(p_NomeCidade, p_Estado); });
}

void TDMClient::AtualizaDataHoraLogin(const QString& p_UCIDLogin) {
    // The server call's result is discarded.
    NoServidor([&](TDMServer& s) { return s.AtualizaMarcacaoLogin(p_UCIDLogin); });
}

bool TDMClient::ExcluiPermissoesEX(const QString& p_UCIDUser, const QString& p_Modulo,
                                   const QString& p_UCFormulario, const QString& p_UCComponente) {
    return NoServidor([&](TDMServer& s) {
        return s.ExcluiPermissoesEX(p_UCIDUser, p_Modulo, p_UCFormulario, p_UCComponente);
    });
}

bool TDMClient::EmpresaJaCadastrada() {
    return NoServidor([](TDMServer& s) { return s.EmpresaJaCadastrada(); });
}

bool TDMClient::PodeIncluirTerminal(const QString& p_MacAddress) {
    return NoServidor([&](TDMServer& s) { return s.PodeIncluirTerminal(p_MacAddress); });
}

int TDMClient::RetornaIDTerminal(const QString& p_MacAddress) {
    return NoServidor([&](TDMServer& s) { return s.RetornaIDTerminal(p_MacAddress); });
}

bool TDMClient::DefineStatusSenha(int p_IDAtend_Senha, const QString& p_Status, int p_IDJustificativa,
                                  int p_IDColaborador) {
    return NoServidor([&](TDMServer& s) {
        return s.DefineStatusSenha(p_IDAtend_Senha, p_Status, p_IDJustificativa, p_IDColaborador);
    });
}

QString TDMClient::UltimaSenhaChamadaNesteTerminal_QIR(int p_CodTerminal, TDateTime p_Data) {
    return NoServidor(
        [&](TDMServer& s) { return s.UltimaSenhaChamadaNesteTerminal_QIR(p_CodTerminal, p_Data); });
}

QString TDMClient::RetornaSenhasParaAtendimento(const QString& p_MACAddress, TDateTime p_Data) {
    return NoServidor([&](TDMServer& s) { return s.RetornaSenhasParaAtendimento(p_MACAddress, p_Data); });
}

QString TDMClient::RetornaCabecaSenhasParaAtendimento(const QString& p_MACAddress, TDateTime p_Data,
                                                      int p_Limite, bool p_NaoNormais, bool& p_Completa) {
    return NoServidor([&](TDMServer& s) {
        // p_Completa is captured by reference, so whatever the server call stores in it reaches
        // the caller.
        return s.RetornaCabecaSenhasParaAtendimento(p_MACAddress, p_Data, p_Limite, p_NaoNormais, p_Completa);
    });
}

int TDMClient::ContaSenhasParaAtendimento(const QString& p_MACAddress, TDateTime p_Data) {
    return NoServidor([&](TDMServer& s) { return s.ContaSenhasParaAtendimento(p_MACAddress, p_Data); });
}

int TDMClient::RetornaContadorAtendimento() {
    return NoServidor([](TDMServer& s) { return s.RetornaContadorAtendimento(); });
}

QString TDMClient::ChamaSenha(int p_IDAtend_Senha, int p_IDTerminal) {
    return NoServidor([&](TDMServer& s) { return s.ChamaSenha(p_IDAtend_Senha, p_IDTerminal); });
}

int TDMClient::SiglaDuplicada(const QString& p_Sigla) {
    return NoServidor([&](TDMServer& s) { return s.SiglaDuplicada(p_Sigla); });
}

QString TDMClient::RechamaSenha(int p_IDAtend_Senha, int p_IDTerminal) {
    return NoServidor([&](TDMServer& s) { return s.RechamaSenha(p_IDAtend_Senha, p_IDTerminal); });
}

QString TDMClient::TransfereSenha(int p_IDAtend_Senha, int p_IDTerminal, const QString& p_Sigla,
                                  int p_IDColaborador) {
    return NoServidor([&](TDMServer& s) {
        return s.TransfereSenha(p_IDAtend_Senha, p_IDTerminal, p_Sigla, p_IDColaborador);
    });
}

QString TDMClient::IniciaPausa(int p_IDTerminal, int p_IDColaborador, const QString& p_Motivo) {
    return NoServidor([&](TDMServer& s) { return s.IniciaPausa(p_IDTerminal, p_IDColaborador, p_Motivo); });
}

QString TDMClient::EncerraPausa(int p_IDTerminal) {
    return NoServidor([&](TDMServer& s) { return s.EncerraPausa(p_IDTerminal); });
}

// p_Data is ignored; the server time is always fetched.
TDateTime TDMClient::RetornaData_HoraServidor(TDateTime /*p_Data*/) {
    const TDateTime servidor = NoServidor([](TDMServer& s) { return s.RetornaData_HoraServidor(); });
    const QDateTime local = QDateTime::currentDateTime();
    const QDateTime ajustado = ParaQDateTime(servidor).addSecs(kHorasAjusteRelogio * 60 * 60);
    // Milliseconds are dropped before the clock is set: 10:15:30.842 becomes 10:15:30.
    const QDateTime semMilissegundos(
        ajustado.date(), QTime(ajustado.time().hour(), ajustado.time().minute(), ajustado.time().second()));
    // Setting the clock needs privileges a kiosk seldom has (a refused change is ignored).
    const bool acertado = !BancoNestaMaquina() && DefineRelogioLocal(semMilissegundos);
    // Positive when the server is ahead: local 10:00:00 and server 10:01:30 give 90, which exceeds
    // 60 and is logged. When the database is on this machine, DefineRelogioLocal is never called
    // and acertado is false.
    const qint64 diferenca = local.secsTo(ajustado);
    if (std::abs(diferenca) > kSegundosToleranciaRelogio)
        GravaLog(
            QStringLiteral("Relógio desta máquina (%1) difere do servidor do banco de dados (%2) em %3 s: %4")
                .arg(local.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                     ajustado.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")))
                .arg(diferenca)
                .arg(acertado ? QStringLiteral("relógio acertado pelo do servidor")
                              : QStringLiteral("as senhas levam a data do servidor; acerte o relógio "
                                               "ou o fuso horário desta máquina")),
            QStringLiteral("S"));
    return DateOf(ParaTDateTime(ajustado));
}

bool TDMClient::SinalizaSemaforo(const QString& p_Operacao, const QString& p_Computador,
                                 const QString& p_Tipo, const QString& /*p_GeraLog*/) {
    // "F" takes the semaphore with code "1"; any other operation sends "0".
    const bool tomar = p_Operacao == QLatin1String("F");
    const QString codigo = tomar ? QStringLiteral("1") : QStringLiteral("0");
    // Succeeds when the server echoes the code it was sent, or answers "X" to "A". Otherwise it
    // waits one second and tries again. Only taking gives up: six calls and six waits, then false.
    // Releasing retries without limit.
    for (int tentativas = 1;; ++tentativas) {
        const QString retorno =
            NoServidor([&](TDMServer& s) { return s.SinalizaSemaforo(codigo, p_Computador, p_Tipo); });
        if (retorno == codigo)
            return true;
        if (retorno == QLatin1String("X") && p_Operacao == QLatin1String("A"))
            return true;
        Espera(1000);
        if (tentativas >= 6 && tomar)
            return false;
    }
}

std::unique_ptr<TClientDataSet> TDMClient::GetClientDataSet(TSQLConnection* /*p_SQLConnection*/,
                                                            const QString& p_SQL,
                                                            const QString& p_ServerClassName,
                                                            const QString& p_ProviderName,
                                                            bool /*p_ClonarSQLConn*/) {
    QString provedor;
    // Provider choice: an empty server class gives DSPConsultaPadrao; otherwise an explicit
    // provider name wins; otherwise "DSP_" plus the table, e.g. "select * from clientes c" gives
    // DSP_CLIENTES.
    if (p_ServerClassName.isEmpty())
        provedor = QStringLiteral("DSPConsultaPadrao");
    else if (!p_ProviderName.isEmpty())
        provedor = p_ProviderName;
    else
        provedor = QStringLiteral("DSP_") + RetornaTabelaDoSQL(p_SQL);
    // p_SQLConnection and p_ClonarSQLConn are ignored; every query goes through DMServer's local
    // connection.
    if (DMServer == nullptr)
        throw Exception(
            QStringLiteral("Módulo de dados do servidor não criado: consulta sem conexão com o banco"));
    auto dados = std::make_unique<TClientDataSet>();
    dados->RemoteServer = DMServer->LocalConnectionCS;
    dados->ProviderName = provedor;
    dados->CommandText = p_SQL;
    dados->Open();
    return dados;
}

QString TDMClient::RetornaTabelaDoSQL(const QString& p_SQL) {
    const QString de = QStringLiteral(" FROM ");
    QString texto = p_SQL;
    // Each pass uppercases and keeps up to 1000 characters after the first " FROM ", so the text
    // left follows the last one. For example, "SELECT A FROM T1 WHERE X IN (SELECT B FROM T2)"
    // becomes "T2)". Only a FROM with a space on both sides matches. With none, the first word of
    // the statement is returned, such as SELECT.
    while (texto.toUpper().contains(de))
        texto = texto.toUpper().mid(texto.toUpper().indexOf(de) + de.size(), 1000).trimmed().toUpper();
    texto = texto.left(100).trimmed().toUpper();
    const auto espaco = texto.indexOf(u' ');
    // Cut at the first space, which drops an alias: "CLIENTES C" becomes CLIENTES.
    if (espaco >= 0)
        texto = texto.left(espaco).trimmed();
    return texto;
}

namespace {
// The rows of a list box's query, through the list provider of the process-wide module.
std::unique_ptr<TClientDataSet> AbreLista(const QString& p_Select) {
    auto dados = std::make_unique<TClientDataSet>();
    dados->RemoteServer = DMServer->LocalConnectionCS;
    dados->ProviderName = QStringLiteral("DSPCarregaCombo");
    dados->CommandText = p_Select;
    dados->Open();
    return dados;
}
} // namespace

bool TDMClient::CarregaTabelaComboBox(QComboBox* p_ObjComboBox, const QString& p_Select,
                                      const QString& p_DisplayInicial, bool p_CarregarSePreenchido) {
    // Unless a reload is asked for, a box that is already filled only moves back to its first item
    // and the query is not run.
    if (!p_CarregarSePreenchido && p_ObjComboBox->count() > 0) {
        p_ObjComboBox->setCurrentIndex(0);
        return true;
    }
    p_ObjComboBox->clear();
    const auto dados = AbreLista(p_Select);
    // The first item shows p_DisplayInicial with data -1; each row adds column 0 as the text and
    // column 1 as the integer data.
    p_ObjComboBox->addItem(p_DisplayInicial, -1);
    for (dados->First(); !dados->Eof(); dados->Next())
        p_ObjComboBox->addItem(dados->Fields(0).AsString(), dados->Fields(1).AsInteger());
    p_ObjComboBox->setCurrentIndex(0);
    return true;
}

bool TDMClient::CarregaListaCheckComboBox(TCheckComboBox* p_ObjCheckComboBox, const QString& p_Select,
                                          const QString& /*p_DisplayInicial*/, bool p_CarregarSePreenchido,
                                          bool p_CriarBotao_Select_Todos) {
    if (!p_CarregarSePreenchido && p_ObjCheckComboBox->Count() > 0) {
        p_ObjCheckComboBox->SetItemIndex(0);
        return true;
    }
    p_ObjCheckComboBox->Clear();
    const auto dados = AbreLista(p_Select);
    // The mark-all and unmark-all buttons are added only when the query returned rows.
    if (!dados->IsEmpty() && p_CriarBotao_Select_Todos) {
        QToolButton* todos =
            p_ObjCheckComboBox->AddTextButton(QStringLiteral("[x]"), QStringLiteral("Marcar todos"));
        QToolButton* nenhum =
            p_ObjCheckComboBox->AddTextButton(QStringLiteral("[ ]"), QStringLiteral("Desmarcar todos"));
        connect(todos, &QToolButton::clicked, p_ObjCheckComboBox,
                [p_ObjCheckComboBox] { p_ObjCheckComboBox->SetAllChecked(true); });
        connect(nenhum, &QToolButton::clicked, p_ObjCheckComboBox,
                [p_ObjCheckComboBox] { p_ObjCheckComboBox->SetAllChecked(false); });
    }
    for (dados->First(); !dados->Eof(); dados->Next())
        p_ObjCheckComboBox->AddItem(dados->Fields(0).AsString(), dados->Fields(1).AsInteger(), false);
    p_ObjCheckComboBox->SetItemIndex(0);
    return true;
}

namespace {
// Writes a file kept in PARAMETRO_SISTEMA (row `id`) when the row has one; true when written.
bool GravaArquivoDoBanco(int id, const QString& caminho) {
    // The id is appended as a number to the SELECT on provider DSPConsulta.
    TClientDataSet dados;
    dados.RemoteServer = DMServer->LocalConnectionCS;
    dados.ProviderName = QStringLiteral("DSPConsulta");
    dados.CommandText = QStringLiteral("SELECT CAMPO_BLOB_ARQ FROM PARAMETRO_SISTEMA WHERE ID_PARAMETRO = ") +
                        QString::number(id);
    dados.Open();
    // A missing row or a null BLOB returns false and writes nothing.
    if (dados.IsEmpty() || dados.FieldByName(QStringLiteral("CAMPO_BLOB_ARQ")).IsNull())
        return false;
    QFile arquivo(caminho);
    const QByteArray bytes = dados.FieldByName(QStringLiteral("CAMPO_BLOB_ARQ")).AsBytes();
    // A short write counts as a failure, as does a failed open; both throw EInOutError with the
    // path and Qt's error text.
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(bytes) != bytes.size())
        throw EInOutError(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, arquivo.errorString()));
    return true;
}
} // namespace

void TDMClient::ArquivoTraducaoDevExpress(TLocalizador* p_CxLocalizerIdioma) {
    // Row 2 is fetched only when the file is absent from the current directory; an existing file
    // is never refreshed from the database.
    if (!QFile::exists(kTraducao))
        GravaArquivoDoBanco(2, kTraducao);
    if (QFile::exists(kTraducao)) {
        p_CxLocalizerIdioma->FileName = kTraducao;
        p_CxLocalizerIdioma->SetActive(true);
        p_CxLocalizerIdioma->Locale = 1046;
    }
}

void TDMClient::ArquivoFonteBroadw() {
    try {
        // When the font family is already installed, nothing is fetched.
        if (QFontDatabase::families().contains(kFonteBroadway))
            return;
        const QString caminho = PastaAplicacao() + QStringLiteral("broadw__.ttf");
        // If row 3 holds no file, the function returns without an error and registers nothing;
        // addApplicationFont returns a negative id when registration fails.
        if (GravaArquivoDoBanco(3, caminho) && QFontDatabase::addApplicationFont(caminho) < 0)
            throw Exception(QStringLiteral("font not registered"));
    } catch (const std::exception&) {
        throw Exception(QStringLiteral("Não foi possível instalar fonte Broadway"));
    }
}
