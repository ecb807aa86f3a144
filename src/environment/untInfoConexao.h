#pragma once

#include "platform/DataHora.h"

#include <QString>
#include <memory>

class TClientDataSet;

// Process-wide values of the running program, kept by small holder classes.
class TAplicacao final {
public:
    static QString NomeSistema;
    static QString CodigoModulo;
    static QString NomeModulo;
    static QString NomeExecutavel;
    static QString VersaoAtual;
};

class TLinks final {
public:
    static QString LinkParametro7;
    static QString LinkParametro9;
    static QString LinkParametro10;
};

class TEstilo final {
public:
    static quint8 PadraoBotoes;
    static qint16 QtdeJanelas;
    static QString AcaoPadraoFormulario;
};

class TServidorGED final {
public:
    // Document storage settings of GED_CONFIGURACAO, then the file pattern of GED documents.
    static void CarregaDadosServidorGED();

    static QString ServidorArquivoGED;
    static QString CaminhoPadrao;
    static int DPI;
    static QString UsarInterfScan;
    static QString ExtensaoGED;
};

class TQIR final {
public:
    static void GetParametrosQIR();

    static bool JustificarSenha;
};

// The logged-in user record (filled by the family's desktop programs; the kiosk has no login).
class TUsuarioLogado final {
public:
    QString NomeLogin;
    QString NomeCompleto;
    QString CodigoKORVA;
    int UCIdUser = 0;
    int UCProfile = 0;
    QString Email_SMTP;
    QString Email_Porta;
    QString Email_Aut_SSL;
    QString Email_Conta;
    QString Email_Usuario;
    QString Email_Senha;
    QString AcaoNovoFormulario;
    bool AdministradorSistema = false;
    bool SupervisorUsuario = false;

    bool UsuarioRestrito() const { return UCIdUser > 999999900; }
};

// Who and where this program is: its role, its settings file, this machine. A singleton; its
// values are process-wide and read directly by the rest of the program.
class TInfoConexao final {
public:
    static TInfoConexao* GetInstance(const QString& p_TipoAplicacao, const QString& p_NomeSistema);

    void GetInfoConexao(const QString& p_TipoAplicacao, const QString& p_NomeModulo, bool p_TestaServidor,
                        bool p_GetLinks);
    void GetServidorArquivos_Cliente();
    void GetLinks();
    bool PossuiModulo(const QString& p_NomeEXEModulo);

    // The logged-in user, his mail account and rights, his appearance and window preferences.
    // Any failure is shown in a plain box and gives false.
    static bool GetInfoUsuarioLogado(int p_IdUCUser);
    static bool VerificaSeEhSupervisorUsuario(int p_IdUCUser, int p_UCProfile);
    static void GetParametros_EmailAdmin();
    static void GetParametros_EnvioEmailSenha();
    // Sends the message of TEnviaEmail's fields through the logged-in user's account.
    static bool EnviarEmail();
    static void GetExtensaoGED();

    // Writes the missing server settings (server kinds only); may create the file.
    static void GravaPadroesServidor(const QString& p_TipoAplicacao, const QString& p_Arquivo);
    static bool BancoCorrespondeAoSistema(const QString& p_NomeSistema, const QString& p_Banco);
    static QString ArquivoConfiguracao(const QString& p_TipoAplicacao);

    static QString GeraLog;
    static QString HostName;
    static QString Servidor;
    static QString BancoCliente;
    static QString Apelido;
    static QString BancoServidor;
    static QString ServerCharSet;
    static QString Ajuda;
    static int PortaDataSnap;
    static int PortaHTTP;
    static int PortaHTTPWebBroker;
    static int PortaSocket;
    static QString ServidorArquivos;
    static QString NomeComputador;
    static bool SessaoRemota;
    static QString EnderecoIP;
    static QString MacAddress;
    static quint16 ChaveSenhaEmail;
    static TDateTime DataHoraServidor;
    static QString EmailAdmin_SMTP;
    static QString EmailAdmin_Porta;
    static QString EmailAdmin_Aut_SSL;
    static QString EmailAdmin_Conta;
    static QString EmailAdmin_Usuario;
    static QString EmailAdmin_Senha;
    static QString EnviaSenhaInclusao;
    static QString EnviaSenhaAlteracao;
    static QString EnviaSenhaEsqueceu;

    static TUsuarioLogado* UsuarioLogado();

    // A query through the client facade: the standard provider, or the one the facade picks for
    // the server class (by the statement's table).
    static std::unique_ptr<TClientDataSet> Consulta(const QString& p_SQL,
                                                    const QString& p_ServerClassName = QString());

private:
    TInfoConexao() = default;
    static TInfoConexao* s_instancia;
};
