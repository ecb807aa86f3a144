/*
 * Holds the process-wide connection and application settings in static fields and fills them from
 * the INI files and the database. GetInstance runs its setup once per process: it creates the
 * singleton and the logged-in user, resets the defaults, records the machine name, remote-session
 * state, IP and MAC address, and reads the log switch. For a SERVIDOR process it also loads the
 * server settings through GetInfoConexao. GetInfoConexao picks KORVA_SERVIDOR.INI or
 * KORVA_CLIENTE.INI by application type, and ends the program when the file is missing or a
 * server's database does not match its system. It can then load the file-server folder and the
 * links from PARAMETRO_SISTEMA. Every query goes through Consulta, which throws until DMClient
 * exists.
 */
#include "untInfoConexao.h"

#include "data/Provedores.h"
#include "data/udmDMClient.h"
#include "environment/VersaoECifra.h"
#include "environment/untLib_Rede.h"
#include "platform/ArquivoIni.h"
#include "platform/gui/Aplicacao.h"
#include "platform/gui/CaixaMensagem.h"
#include "services/untLib_Funcoes.h"
#include "services/untLib_Mensagem.h"

#include <QFile>
#include <QFileInfo>

QString TAplicacao::NomeSistema;
QString TAplicacao::CodigoModulo;
QString TAplicacao::NomeModulo;
QString TAplicacao::NomeExecutavel;
QString TAplicacao::VersaoAtual;

QString TLinks::LinkParametro7;
QString TLinks::LinkParametro9;
QString TLinks::LinkParametro10;

quint8 TEstilo::PadraoBotoes = 0;
qint16 TEstilo::QtdeJanelas = 0;
QString TEstilo::AcaoPadraoFormulario;

QString TServidorGED::ServidorArquivoGED;
QString TServidorGED::CaminhoPadrao;
int TServidorGED::DPI = 0;
QString TServidorGED::UsarInterfScan;
QString TServidorGED::ExtensaoGED;

bool TQIR::JustificarSenha = false;

// Holds "N" until GetInstance reads GERAL/LOG_ATIVO.
QString TInfoConexao::GeraLog = QStringLiteral("N");
QString TInfoConexao::HostName;
QString TInfoConexao::Servidor;
QString TInfoConexao::BancoCliente;
QString TInfoConexao::Apelido;
QString TInfoConexao::BancoServidor;
QString TInfoConexao::ServerCharSet;
QString TInfoConexao::Ajuda;
int TInfoConexao::PortaDataSnap = 211;
int TInfoConexao::PortaHTTP = 8080;
int TInfoConexao::PortaHTTPWebBroker = 8081;
// Zero until an INI read; the INI reads default it to 588 rather than 0.
int TInfoConexao::PortaSocket = 0;
QString TInfoConexao::ServidorArquivos;
QString TInfoConexao::NomeComputador;
bool TInfoConexao::SessaoRemota = false;
QString TInfoConexao::EnderecoIP;
QString TInfoConexao::MacAddress;
quint16 TInfoConexao::ChaveSenhaEmail = 0;
TDateTime TInfoConexao::DataHoraServidor = 0;
QString TInfoConexao::EmailAdmin_SMTP;
QString TInfoConexao::EmailAdmin_Porta;
QString TInfoConexao::EmailAdmin_Aut_SSL;
QString TInfoConexao::EmailAdmin_Conta;
QString TInfoConexao::EmailAdmin_Usuario;
QString TInfoConexao::EmailAdmin_Senha;
QString TInfoConexao::EnviaSenhaInclusao;
QString TInfoConexao::EnviaSenhaAlteracao;
QString TInfoConexao::EnviaSenhaEsqueceu;

// Set by the first GetInstance call; later calls return it unchanged.
TInfoConexao* TInfoConexao::s_instancia = nullptr;

namespace {

const QString kServidor = QStringLiteral("SERVIDOR");
const QString kClientServer = QStringLiteral("CLIENTSERVER");
const QString kSim = QStringLiteral("S");

bool EhTipoServidor(const QString& tipo) {
    // CLIENTSERVER counts as a server when choosing the settings file and section, but
    // GetInstance's server path requires exactly SERVIDOR.
    return tipo == kServidor || tipo == kClientServer;
}

// Database file-name fragments of the family's editions and the system each belongs to; the
// first fragment found in a location decides.
struct EdicaoBanco {
    const char* fragmento;
    const char* sistema;
};
constexpr EdicaoBanco kEdicoes[] = {
    {"KGESTAO.FDB", "KGESTAO"},
    {"KPROTOCOLO.FDB", "KPROTOCOLO"},
    {"KGED.FDB", "KGED"},
    {"QIR.FDB", "QIR"},
};

// A function-local static, null until GetInstance sets it; UsuarioLogado returns it.
TUsuarioLogado*& Usuario() {
    static TUsuarioLogado* usuario = nullptr;
    return usuario;
}

} // namespace

std::unique_ptr<TClientDataSet> TInfoConexao::Consulta(const QString& p_SQL,
                                                       const QString& p_ServerClassName) {
    if (DMClient == nullptr)
        throw Exception(
            QStringLiteral("Módulo de dados do cliente não criado: consulta sem conexão com o banco"));
    // Runs on the global gv_SQLConnection, and the caller owns the returned data set.
    return DMClient->GetClientDataSet(gv_SQLConnection, p_SQL, p_ServerClassName, QString(), false);
}

TUsuarioLogado* TInfoConexao::UsuarioLogado() {
    return Usuario();
}

QString TInfoConexao::ArquivoConfiguracao(const QString& p_TipoAplicacao) {
    // Any type other than SERVIDOR or CLIENTSERVER, including an empty one, uses the client file.
    return PastaAplicacao() + (EhTipoServidor(p_TipoAplicacao) ? QStringLiteral("KORVA_SERVIDOR.INI")
                                                               : QStringLiteral("KORVA_CLIENTE.INI"));
}

TInfoConexao* TInfoConexao::GetInstance(const QString& p_TipoAplicacao, const QString& p_NomeSistema) {
    // Once the instance exists, the arguments of later calls are ignored.
    if (s_instancia != nullptr)
        return s_instancia;
    s_instancia = new TInfoConexao;
    Usuario() = new TUsuarioLogado;

    BancoServidor.clear();
    Ajuda.clear();
    PortaDataSnap = 211;
    PortaHTTP = 8080;
    PortaHTTPWebBroker = 8081;
    ServidorArquivos = PastaAplicacao();
    ServerCharSet.clear();
    HostName = QStringLiteral("LOCALHOST");
    Servidor = QStringLiteral("LOCALHOST");
    BancoCliente.clear();
    GeraLog = QStringLiteral("N");
    // Computed from the configured constant; throws EConvertError when its first nine characters
    // are not all digits.
    ChaveSenhaEmail = ::ChaveSenhaEmail();
    TAplicacao::NomeSistema = p_NomeSistema;
    TAplicacao::VersaoAtual = RetornaVersaoArquivo(CaminhoExecutavel(), QStringLiteral("BUILD"));
    NomeComputador = RetornaNomeComputador(p_TipoAplicacao);
    SessaoRemota = EhSessaoRemota(p_TipoAplicacao);
    if (SessaoRemota) {
        GravaLog(QStringLiteral("Conexão por Sessão Remota"), kSim);
        EnderecoIP = RetornaIPClienteRemoto();
        // In a remote session, MacAddress receives the client's IP instead of a hardware address.
        MacAddress = EnderecoIP;
    } else {
        GravaLog(QStringLiteral("Conexão Não Remota"), kSim);
        EnderecoIP = RetornaIP(p_TipoAplicacao);
        MacAddress = RetornaMacAddress();
    }
    GravaLog(QStringLiteral("IP: ") + EnderecoIP + QStringLiteral("   MacAddress: ") + MacAddress, kSim);
    TAplicacao::CodigoModulo = QStringLiteral("QIR");

    // Only the exact type SERVIDOR reads the server settings here. Clients and CLIENTSERVER only
    // read the log switch and leave the rest to a later GetInfoConexao call.
    if (p_TipoAplicacao == kServidor) {
        if (TAplicacao::NomeSistema.isEmpty())
            TAplicacao::NomeSistema = QStringLiteral("QIR");
        // Both the file-server step and the links step query through Consulta, so DMClient must
        // already exist at this point.
        s_instancia->GetInfoConexao(kServidor, TAplicacao::NomeSistema, true, true);
        GeraLog = TIniFile(ArquivoConfiguracao(kServidor))
                      .ReadString(QStringLiteral("GERAL"), QStringLiteral("LOG_ATIVO"), QStringLiteral("N"));
    } else {
        GeraLog = TIniFile(ArquivoConfiguracao(QString()))
                      .ReadString(QStringLiteral("GERAL"), QStringLiteral("LOG_ATIVO"), QStringLiteral("N"));
        // Only the client side turns an empty LOG_ATIVO into "N".
        if (GeraLog.isEmpty())
            GeraLog = QStringLiteral("N");
    }
    return s_instancia;
}

void TInfoConexao::GetInfoConexao(const QString& p_TipoAplicacao, const QString& p_NomeModulo,
                                  bool p_TestaServidor, bool p_GetLinks) {
    const QString arquivo = ArquivoConfiguracao(p_TipoAplicacao);
    // Server types first fill in missing INI entries with defaults, and prompt for the database
    // when none is set.
    if (EhTipoServidor(p_TipoAplicacao))
        GravaPadroesServidor(p_TipoAplicacao, arquivo);
    // When the file is missing, a message is shown and then Terminate and Abort end the run.
    if (!QFile::exists(arquivo)) {
        ExibeMensagem(
            1, QStringLiteral("O arquivo de configuração de conexão não foi localizado:\r\n") + arquivo, 16);
        TAplicacaoQt::Terminate();
        Abort();
    }
    const TIniFile ini(arquivo);
    Ajuda = ini.ReadString(QStringLiteral("GERAL"), QStringLiteral("AJUDA"), QString());
    if (EhTipoServidor(p_TipoAplicacao)) {
        const QString secao = QStringLiteral("SERVIDOR");
        BancoServidor = ini.ReadString(secao, QStringLiteral("BANCO"), QString());
        // The server character set is fixed here and overrides the SERVERCHARSET value read by
        // GravaPadroesServidor.
        ServerCharSet = QStringLiteral("ISO8859_1");
        PortaDataSnap = ini.ReadInteger(secao, QStringLiteral("PORTA_DATASNAP"), 211);
        PortaHTTP = ini.ReadInteger(secao, QStringLiteral("PORTA_HTTP"), 8080);
        PortaHTTPWebBroker = ini.ReadInteger(secao, QStringLiteral("PORTA_HTTP_WEB_BROKER"), 8081);
        PortaSocket = ini.ReadInteger(secao, QStringLiteral("PORTA_SOCKET"), 588);
        // This call also assigns TAplicacao::NomeSistema, setting it to the same value it already
        // holds.
        if (!BancoCorrespondeAoSistema(TAplicacao::NomeSistema, BancoServidor)) {
            // Only a client read sets the module name; a server names itself by its system.
            const QString nome =
                TAplicacao::NomeModulo.isEmpty() ? TAplicacao::NomeSistema : TAplicacao::NomeModulo;
            ExibeMensagem(70,
                          QStringLiteral("Banco de dados não corresponde a este Servidor de Aplicação:\r\n"
                                         "Servidor de Aplicacação: ") +
                              nome + QStringLiteral("\r\n") + QStringLiteral("Banco de dados: ") +
                              BancoServidor + QStringLiteral("\r\n") +
                              QStringLiteral("Verifique o arquivo KORVA_SERVIDOR.INI"),
                          16);
            TAplicacaoQt::Terminate();
            Abort();
        }
    } else {
        const QString secao = QStringLiteral("CLIENTE");
        // Only the client read records the module name.
        TAplicacao::NomeModulo = p_NomeModulo;
        HostName = ini.ReadString(secao, QStringLiteral("HOSTNAME"), QString());
        PortaDataSnap = ini.ReadInteger(secao, QStringLiteral("PORTA_DATASNAP"), 211);
        PortaSocket = ini.ReadInteger(secao, QStringLiteral("PORTA_SOCKET"), 588);
        Apelido = ini.ReadString(secao, QStringLiteral("APELIDO"), QString());
        Servidor = ini.ReadString(secao, QStringLiteral("SERVIDOR"), QString());
        BancoCliente = ini.ReadString(secao, QStringLiteral("BANCO"), QString());
    }
    TAplicacao::NomeExecutavel = QFileInfo(CaminhoExecutavel()).fileName();
    // Both optional steps query the database, so the client data module must be connected before
    // either flag is set.
    if (p_TestaServidor)
        GetServidorArquivos_Cliente();
    if (p_GetLinks)
        GetLinks();
}

void TInfoConexao::GravaPadroesServidor(const QString& p_TipoAplicacao, const QString& p_Arquivo) {
    if (!EhTipoServidor(p_TipoAplicacao))
        return;
    TIniFile ini(p_Arquivo);
    const QString secao = QStringLiteral("SERVIDOR");
    BancoServidor = ini.ReadString(secao, QStringLiteral("BANCO"), QString());
    // An empty BANCO prompts the user and writes the answer back to the file.
    if (BancoServidor.isEmpty()) {
        BancoServidor = PedeTexto(QStringLiteral("Informe a conexão com o banco de dados"),
                                  QStringLiteral("Banco:"), QStringLiteral("IP:\\CAMINHO\\BANCO.FDB"));
        ini.WriteString(secao, QStringLiteral("BANCO"), BancoServidor);
    }
    ServerCharSet = ini.ReadString(secao, QStringLiteral("SERVERCHARSET"), QString());
    // Only the file gets the default; ServerCharSet itself stays empty for this run.
    if (ServerCharSet.isEmpty())
        ini.WriteString(secao, QStringLiteral("SERVERCHARSET"), QStringLiteral("ISO8859_1"));
    struct Porta {
        const char* chave;
        int* valor;
        int padrao;
    } portas[] = {
        {"PORTA_DATASNAP", &PortaDataSnap, 211},
        {"PORTA_HTTP", &PortaHTTP, 8080},
        {"PORTA_HTTP_WEB_BROKER", &PortaHTTPWebBroker, 8081},
        {"PORTA_SOCKET", &PortaSocket, 588},
    };
    // A missing or zero port is written back with its default, but the field keeps 0 for the rest
    // of this run.
    for (const auto& p : portas) {
        *p.valor = ini.ReadInteger(secao, QString::fromLatin1(p.chave), 0);
        if (*p.valor == 0)
            ini.WriteString(secao, QString::fromLatin1(p.chave), QString::number(p.padrao));
    }
}

bool TInfoConexao::BancoCorrespondeAoSistema(const QString& p_NomeSistema, const QString& p_Banco) {
    TAplicacao::NomeSistema = p_NomeSistema;
    // The GED system accepts any database, and no fragment is checked.
    if (p_NomeSistema == QLatin1String("GED"))
        return true;
    // The first fragment found decides: a location whose fragment belongs to another system is
    // refused, and so is a location with no known fragment.
    for (const auto& edicao : kEdicoes)
        if (p_Banco.contains(QLatin1String(edicao.fragmento)))
            return p_NomeSistema == QLatin1String(edicao.sistema);
    return false;
}

void TInfoConexao::GetServidorArquivos_Cliente() {
    // For a local server, no query runs and the folder is the application folder with any "_2_5"
    // removed.
    if (Servidor.toUpper() == QLatin1String("LOCALHOST")) {
        ServidorArquivos.remove(QStringLiteral("_2_5"));
        return;
    }
    auto dados = Consulta(QStringLiteral("SELECT CAMPO_VAR FROM PARAMETRO_SISTEMA WHERE ID_PARAMETRO = 8"));
    // With no row, the earlier folder is kept as it is and the slash handling below is skipped.
    if (dados->IsEmpty())
        return;
    ServidorArquivos = dados->FieldByName(QStringLiteral("CAMPO_VAR")).AsString();
    const QString maquinaSistema = QStringLiteral("#CONFIG_SISTEMA#");
    // The ACESSO entry for this MAC address chooses whether the system-wide entry gives the server
    // by IP or by name.
    const QString acesso = DMClient->RetornaConteudoConfiguracao(MacAddress, QStringLiteral("SERVIDOR"),
                                                                 QStringLiteral("ACESSO"));
    const QString servidor = DMClient->RetornaConteudoConfiguracao(
        maquinaSistema, QStringLiteral("SERVIDOR"),
        acesso == QLatin1String("IP") ? QStringLiteral("IP") : QStringLiteral("NOME"));
    const auto pos = ServidorArquivos.indexOf(QStringLiteral("KORVA"));
    if (!servidor.isEmpty() && pos >= 0)
        ServidorArquivos = QStringLiteral("\\\\") + servidor +
                           ServidorArquivos.mid(qMax<qsizetype>(0, pos - 1), 200).trimmed();
    // Backslashes become slashes, and the leading double slash then turns back into \\. Example:
    // "\\SRV\KORVA\ARQ" → "//SRV/KORVA/ARQ" → "\\SRV/KORVA/ARQ", and then a trailing slash is
    // added.
    ServidorArquivos.replace(u'\\', u'/');
    ServidorArquivos.replace(QStringLiteral("//"), QStringLiteral("\\\\"));
    if (!ServidorArquivos.endsWith(u'/'))
        ServidorArquivos += u'/';
}

void TInfoConexao::GetLinks() {
    auto dados = Consulta(QStringLiteral(
        "SELECT ID_PARAMETRO, CAMPO_VAR FROM PARAMETRO_SISTEMA WHERE ID_PARAMETRO IN(7, 9, 10)"));
    // Links are stored lower-cased. Other IDs are ignored, and a missing row leaves its link
    // unchanged.
    for (dados->First(); !dados->Eof(); dados->Next()) {
        const int id = dados->FieldByName(QStringLiteral("ID_PARAMETRO")).AsInteger();
        const QString link = dados->FieldByName(QStringLiteral("CAMPO_VAR")).AsString().toLower();
        if (id == 7)
            TLinks::LinkParametro7 = link;
        else if (id == 9)
            TLinks::LinkParametro9 = link;
        else if (id == 10)
            TLinks::LinkParametro10 = link;
    }
}

bool TInfoConexao::PossuiModulo(const QString& p_NomeEXEModulo) {
    // The name is quoted with QuotedStr. The result is true only when a row exists and the first
    // row's UC_IDMODULO is positive.
    auto dados = Consulta(QStringLiteral("SELECT UC_IDMODULO FROM UC_MODULOS WHERE NOMEEXECUTAVEL = ") +
                          QuotedStr(p_NomeEXEModulo));
    return !dados->IsEmpty() && dados->FieldByName(QStringLiteral("UC_IDMODULO")).AsInteger() > 0;
}
