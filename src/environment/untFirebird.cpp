/*
 * Works out where the database lives and turns a connection component into an open Firebird
 * connection. CaminhoBanco holds the location for the whole process. When it is empty or
 * "CARREGAR", CriaConexao reads it through LeLocalBanco, either from KORVA_CLIENTE.INI (server and
 * file joined by a colon) or from dbxconnections.ini, and ends the process if neither names a
 * database. CriaConexao then fills in the component's driver settings and calls ConectaBanco,
 * which keeps the failure for UltimoErro. PreparaConexao can start the attach earlier through the
 * global attachment pool.
 */
#include "untFirebird.h"

#include "data/ConexaoSQL.h"
#include "data/firebird/ErroFirebird.h"
#include "data/firebird/PoolAnexos.h"
#include "platform/ArquivoIni.h"
#include "platform/Configuracoes.h"
#include "platform/Excecoes.h"
#include "platform/SaidaPadrao.h"
#include "platform/gui/Aplicacao.h"
#include "platform/gui/CaixaMensagem.h"
#include "services/untLib_Funcoes.h"
#include "services/untLib_Mensagem.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

QString CaminhoBanco;

namespace {

const QString kCarregar = QStringLiteral("CARREGAR");
// Cleared at the start of each ConectaBanco, so it only ever holds the error of the latest
// attempt.
std::exception_ptr gUltimoErro;

// Product words of the family's editions, in the order they are tried; the queue product's last.
constexpr const char* kPalavrasProduto[] = {"KGESTAO", "KPROTOCOLO", "KGED", "QIR"};

// Nothing can run without the connection settings: the box and the log say which file, and the
// process ends with a failure status.
[[noreturn]] void EncerraPeloArquivoDeConexao(const QString& aviso, const QString& arquivo) {
    GravaLog(aviso + u' ' + arquivo, QStringLiteral("S"));
    ErroPadrao() << QFileInfo(QCoreApplication::applicationFilePath()).fileName() << ": " << aviso << ' '
                 << arquivo << Qt::endl;
    MostraCaixaMensagem(aviso + QStringLiteral("\r\n") + arquivo, QStringLiteral("KORVA"), IconeCaixa::Erro);
    EncerraProcesso(1);
}

// A location with an empty host part (":path") names a local file: the embedded engine opens it.
QString LocalDoEngine(const QString& caminho) {
    // Example: ":C:\DB\QIR.FDB" becomes "C:\DB\QIR.FDB", while "srv:C:\DB\QIR.FDB" is kept whole.
    return caminho.startsWith(u':') ? caminho.mid(1) : caminho;
}

// Once per process and location: every server data module connects through here.
void AvisaSenhaPadrao(const TParametrosConexao& parametros) {
    // Only the last location warned about is remembered, so alternating between two locations
    // warns again on each switch.
    static QString avisado;
    const QString aviso = parametros.AvisoSenhaPadrao();
    if (aviso.isEmpty() || avisado == parametros.local)
        return;
    avisado = parametros.local;
    GravaLog(aviso, QStringLiteral("S"));
    ErroPadrao() << QFileInfo(QCoreApplication::applicationFilePath()).fileName() << ": " << aviso
                 << Qt::endl;
}

} // namespace

QString TFirebird::SecaoDbxConnections(const QString& pastaPrograma) {
    // The comparison is done in upper case, so the folder's case does not matter. The first word
    // in list order wins, so a folder containing both KGED and QIR gives KGED, and a folder with
    // none of the words gives an empty section.
    const QString pasta = pastaPrograma.toUpper();
    for (const char* palavra : kPalavrasProduto)
        if (pasta.contains(QLatin1String(palavra)))
            return QString::fromLatin1(palavra);
    return QString();
}

QString TFirebird::LeLocalBanco() {
    // The existence check uses a relative name, resolved against the working directory, while the
    // read uses the application folder. If the file exists in one but not the other, this branch
    // can return an empty location.
    if (QFile::exists(QStringLiteral("KORVA_CLIENTE.INI"))) {
        const TIniFile ini(PastaAplicacao() + QStringLiteral("KORVA_CLIENTE.INI"));
        if (!ini.Existe())
            return QString();
        // An empty SERVIDOR yields ":path", which LocalDoEngine then treats as a local file.
        return ini.ReadString(QStringLiteral("CLIENTE"), QStringLiteral("SERVIDOR"), QString()) + u':' +
               ini.ReadString(QStringLiteral("CLIENTE"), QStringLiteral("BANCO"), QString());
    }
    const TIniFile ini(PastaAplicacao() + QStringLiteral("dbxconnections.ini"));
    if (!ini.Existe())
        return QString();
    return ini.ReadString(SecaoDbxConnections(PastaAplicacao()), QStringLiteral("Database"), QString());
}

namespace {

// Only the location and the character set vary between calls; user, password, role and timeout
// always come from the configuration.
TParametrosConexao ParametrosDoBanco(const QString& caminho, const QString& charset) {
    return {LocalDoEngine(caminho),
            Configuracao::UsuarioBanco(),
            Configuracao::SenhaBanco(),
            Configuracao::PapelBanco(),
            charset,
            Configuracao::PrazoBancoMs()};
}

// A damaged settings file reads as one without the database.
bool SemBanco(const QString& caminho) {
    // Only what follows the last colon is checked. "srv:" and "" count as missing, and
    // "srv:C:\x.fdb" keeps "\x.fdb", so it is not missing. A location with no colon is checked
    // whole.
    return caminho.mid(caminho.lastIndexOf(u':') + 1).trimmed().isEmpty();
}

} // namespace

void TFirebird::PreparaConexao(const QString& p_ServerCharSet) {
    // The location read here is not stored in CaminhoBanco, so CriaConexao reads the files again.
    const QString caminho =
        CaminhoBanco.isEmpty() || CaminhoBanco == kCarregar ? LeLocalBanco() : CaminhoBanco;
    if (SemBanco(caminho))
        return;
    TPoolAnexos::Global().Prepara(ParametrosDoBanco(caminho, p_ServerCharSet));
}

bool TFirebird::CriaConexao(TSQLConnection* p_SQLConnection, const QString& p_ServerCharSet,
                            bool p_BancoUsuario) {
    if (CaminhoBanco.isEmpty() || CaminhoBanco == kCarregar) {
        const QString fonte = QFile::exists(QStringLiteral("KORVA_CLIENTE.INI"))
                                  ? PastaAplicacao() + QStringLiteral("KORVA_CLIENTE.INI")
                                  : PastaAplicacao() + QStringLiteral("dbxconnections.ini");
        // The message always names KORVA_CLIENTE.INI, even when dbxconnections.ini was the file
        // looked for.
        if (!QFile::exists(fonte))
            EncerraPeloArquivoDeConexao(QStringLiteral("Arquivo de conexão não localizado."),
                                        PastaAplicacao() + QStringLiteral("KORVA_CLIENTE.INI"));
        // The location is stored process-wide, so later connections reuse it without rereading the
        // files.
        CaminhoBanco = LeLocalBanco();
        if (SemBanco(CaminhoBanco))
            EncerraPeloArquivoDeConexao(QStringLiteral("Arquivo de conexão sem o banco de dados."), fonte);
    }
    if (p_BancoUsuario) {
        // The file name is replaced by USUARIO.FDB in the same folder, whichever slash is used;
        // for example "srv:C:\db\QIR.FDB" becomes "srv:C:\db\USUARIO.FDB". With no slash at all,
        // the whole location becomes "USUARIO.FDB". Because CaminhoBanco itself changes, later
        // connections also open USUARIO.FDB.
        const auto separador = qMax(CaminhoBanco.lastIndexOf(u'\\'), CaminhoBanco.lastIndexOf(u'/'));
        CaminhoBanco = CaminhoBanco.left(separador + 1) + QStringLiteral("USUARIO.FDB");
    }
    // ConectaBanco only opens a connection that is not yet connected, so closing first makes the
    // new settings take effect.
    p_SQLConnection->Close();
    p_SQLConnection->ConnectionName = QStringLiteral("KORVA");
    p_SQLConnection->DriverName = QStringLiteral("FIREBIRD");
    p_SQLConnection->GetDriverFunc = QStringLiteral("getSQLDriverINTERBASE");
    p_SQLConnection->LibraryName = QStringLiteral("dbxfb.dll");
    p_SQLConnection->VendorLib = QStringLiteral("fbclient.dll");
    p_SQLConnection->LoginPrompt = false;
    // Parametros must be filled before Params, because the user and password lines are read back
    // from it.
    p_SQLConnection->Parametros = ParametrosDoBanco(CaminhoBanco, p_ServerCharSet);
    p_SQLConnection->Params = {
        QStringLiteral("DriverName=FIREBIRD"),
        QStringLiteral("blobsize=-1"),
        QStringLiteral("commitretain=False"),
        QStringLiteral("Database=") + CaminhoBanco,
        QStringLiteral("localecode=0000"),
        QStringLiteral("Password=") + p_SQLConnection->Parametros.senha,
        QStringLiteral("rolename=RoleName"),
        QStringLiteral("sqldialect=3"),
        QStringLiteral("isolationlevel=ReadCommitted"),
        QStringLiteral("User_Name=") + p_SQLConnection->Parametros.usuario,
        QStringLiteral("waitonlocks=True"),
        QStringLiteral("trim char=False"),
        QStringLiteral("ServerCharSet=") + p_ServerCharSet,
    };
    AvisaSenhaPadrao(p_SQLConnection->Parametros);
    return ConectaBanco(p_SQLConnection);
}

bool TFirebird::ConectaBanco(TSQLConnection* p_SQLCon) {
    gUltimoErro = nullptr;
    try {
        // A connection that is already open counts as success and is not reopened.
        if (!p_SQLCon->Connected())
            p_SQLCon->Open();
        return p_SQLCon->Connected();
    } catch (const std::exception& e) {
        gUltimoErro = std::current_exception();
        GravaLog(QStringLiteral("Falha ao conectar no banco de dados ") +
                     p_SQLCon->ParamValue(QStringLiteral("Database")) + QStringLiteral(": ") + MensagemDe(e),
                 QStringLiteral("S"));
        // The engine does not say whose login failed nor what an office does about it.
        if (const auto* erro = dynamic_cast<const EFirebird*>(&e); erro && erro->LoginRecusado())
            GravaLog(
                QStringLiteral("O servidor recusou o usuário %1 do banco (DB_USER/DB_PASSWORD de qir.ini): "
                               "senha errada, ou esta máquina foi revogada (qir-admin machine LOCAL "
                               "revoke). Uma credencial nova sai de qir-admin machine LOCAL add.")
                    .arg(p_SQLCon->Parametros.usuario),
                QStringLiteral("S"));
        AvisaFalhaConexao(
            2, QStringLiteral(
                   "Não foi possível criar uma conexão com o Firebird para o banco de dados em:\r\n") +
                   p_SQLCon->ParamValue(QStringLiteral("Database")) + QStringLiteral("\r\n") +
                   QStringLiteral("Erro ocorrido:") + QStringLiteral("\r\n") + MensagemDe(e));
        return false;
    }
}

bool TFirebird::DesconectaBanco(TSQLConnection* p_SQLCon) {
    try {
        p_SQLCon->Close();
        // Success means the component reports itself as closed.
        return !p_SQLCon->Connected();
    } catch (const std::exception& e) {
        // A failure to close is shown to the user but does not change UltimoErro.
        ExibeMensagem(
            3,
            QStringLiteral("Não foi possível fechar a conexão com o Firebird para o banco de dados em:\r\n") +
                p_SQLCon->ParamValue(QStringLiteral("Database")) + QStringLiteral("\r\n") +
                QStringLiteral("Erro ocorrido:") + QStringLiteral("\r\n") + MensagemDe(e),
            16);
        return false;
    }
}

std::exception_ptr TFirebird::UltimoErro() {
    return gUltimoErro;
}
