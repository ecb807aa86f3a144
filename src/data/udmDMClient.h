#pragma once

#include "platform/DataHora.h"

#include <QObject>
#include <functional>
#include <memory>

class QComboBox;
class TCheckComboBox;
class TClientDataSet;
class TDMServer;
class TLocalizador;
class TSQLConnection;

// The client facade: every server operation runs on a fresh server data module with its own
// connection, released whatever happens; queries come back as in-memory client datasets.
class TDMClient final : public QObject {
    Q_OBJECT
public:
    explicit TDMClient(QObject* dono = nullptr);
    ~TDMClient() override;
    Q_DISABLE_COPY_MOVE(TDMClient)

    // The remote-call connection: configured, never opened.
    TSQLConnection* DTSNPConexao;

    // The module of the call in progress (a fresh one each time it is read); empty between calls.
    TDMServer* DMServerClient();
    TDMServer* FDMServerClientAtual() const { return FDMServerClient.get(); }
    TSQLConnection* FClonConnectionAtual() const { return FClonConnection.get(); }

    bool NomeLoginDuplicado(const QString& p_Operacao, const QString& p_Login, int p_UCIDUSER);
    bool CodLoginDuplicado(const QString& p_Operacao, const QString& p_UCIDKorva, int p_UCIDUSER);
    int RetornaGenerator(const QString& p_NomeGenerator, int p_Incremento);
    QString RetornaConteudoConfiguracao(const QString& p_Maquina, const QString& p_Identificador,
                                        const QString& p_Parametro);
    bool GravaConfiguracao(const QString& p_Maquina, const QString& p_Identificador,
                           const QString& p_Parametro, const QString& p_Conteudo);
    QString RetornaUltimaVersaoModulo(const QString& p_NomeExecutavel);
    QString RetornaUserKORVA(int p_UserID);
    int RetornaCodigoCidade(const QString& p_NomeCidade, const QString& p_Estado);
    void AtualizaDataHoraLogin(const QString& p_UCIDLogin);
    bool ExcluiPermissoesEX(const QString& p_UCIDUser, const QString& p_Modulo, const QString& p_UCFormulario,
                            const QString& p_UCComponente);
    bool EmpresaJaCadastrada();
    // The ticket operations of the attendant terminals (see TDMServer).
    bool PodeIncluirTerminal(const QString& p_MacAddress);
    int RetornaIDTerminal(const QString& p_MacAddress);
    bool DefineStatusSenha(int p_IDAtend_Senha, const QString& p_Status, int p_IDJustificativa,
                           int p_IDColaborador);
    QString UltimaSenhaChamadaNesteTerminal_QIR(int p_CodTerminal, TDateTime p_Data);
    QString RetornaSenhasParaAtendimento(const QString& p_MACAddress, TDateTime p_Data);
    QString RetornaCabecaSenhasParaAtendimento(const QString& p_MACAddress, TDateTime p_Data, int p_Limite,
                                               bool p_NaoNormais, bool& p_Completa);
    int ContaSenhasParaAtendimento(const QString& p_MACAddress, TDateTime p_Data);
    int RetornaContadorAtendimento();
    QString ChamaSenha(int p_IDAtend_Senha, int p_IDTerminal);
    int SiglaDuplicada(const QString& p_Sigla);
    QString RechamaSenha(int p_IDAtend_Senha, int p_IDTerminal);
    QString TransfereSenha(int p_IDAtend_Senha, int p_IDTerminal, const QString& p_Sigla,
                           int p_IDColaborador);
    QString IniciaPausa(int p_IDTerminal, int p_IDColaborador, const QString& p_Motivo);
    QString EncerraPausa(int p_IDTerminal);

    // Sets this machine's clock to the database server's and returns the server's date.
    TDateTime RetornaData_HoraServidor(TDateTime p_Data = 0);
    // Takes ("F") or releases ("A") a database semaphore, retrying once a second.
    bool SinalizaSemaforo(const QString& p_Operacao, const QString& p_Computador, const QString& p_Tipo,
                          const QString& p_GeraLog);
    // The pause between semaphore attempts (tests replace it).
    std::function<void(int milissegundos)> Espera;

    std::unique_ptr<TClientDataSet> GetClientDataSet(TSQLConnection* p_SQLConnection, const QString& p_SQL,
                                                     const QString& p_ServerClassName,
                                                     const QString& p_ProviderName, bool p_ClonarSQLConn);
    static QString RetornaTabelaDoSQL(const QString& p_SQL);

    bool CarregaTabelaComboBox(QComboBox* p_ObjComboBox, const QString& p_Select,
                               const QString& p_DisplayInicial, bool p_CarregarSePreenchido);
    bool CarregaListaCheckComboBox(TCheckComboBox* p_ObjCheckComboBox, const QString& p_Select,
                                   const QString& p_DisplayInicial, bool p_CarregarSePreenchido,
                                   bool p_CriarBotao_Select_Todos);
    void ArquivoTraducaoDevExpress(TLocalizador* p_CxLocalizerIdioma);
    void ArquivoFonteBroadw();

private:
    void DataModuleCreate();
    void DataModuleDestroy();
    void LiberaDMServerClient();
    // Runs one server operation on a per-call module; the module and its clone go in every case.
    template <class Operacao> auto NoServidor(Operacao&& operacao);

    std::unique_ptr<TDMServer> FDMServerClient;
    std::unique_ptr<TSQLConnection> FClonConnection;
};

extern TDMClient* DMClient;
extern TSQLConnection* gv_SQLConnection;
