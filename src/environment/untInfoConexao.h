#pragma once

#include "platform/DataHora.h"

#include <QString>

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
    static QString ServidorArquivoGED;
    static QString CaminhoPadrao;
    static int DPI;
    static QString UsarInterfScan;
    static QString ExtensaoGED;
};

class TQIR final {
public:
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

    static TUsuarioLogado* UsuarioLogado();

private:
    TInfoConexao() = default;
    static TInfoConexao* s_instancia;
};
