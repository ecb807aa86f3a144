#pragma once

#include "platform/DataHora.h"

#include <QHash>
#include <QList>
#include <QObject>

class TDataSetProvider;
class TLocalConnection;
class TSQLConnection;
class TSQLDataSet;

// What a server module serves: the whole program, or one call of the client facade.
enum class TEscopoModulo { Processo, Chamada };

// The family's fixed SQL operations: a database connection, named query slots paired with
// providers, and an in-process provider connection through which client datasets fetch rows.
// One process-wide instance serves the whole program; the client facade makes short-lived ones.
class TDMServer final : public QObject {
    Q_OBJECT
public:
    explicit TDMServer(QObject* dono = nullptr, TEscopoModulo escopo = TEscopoModulo::Processo);
    ~TDMServer() override;
    Q_DISABLE_COPY_MOVE(TDMServer)

    TSQLConnection* SQLConnectionServer;
    TLocalConnection* LocalConnectionCS;

    TSQLDataSet* SQLDSConsulta;
    TSQLDataSet* SQLDSConsulta1;
    TSQLDataSet* SQLDSConsulta2;
    TSQLDataSet* SQLDSConsulta3;
    TSQLDataSet* SQLDSConsulta4;
    TSQLDataSet* SQLDSGenerator;
    TSQLDataSet* SQLDS_CarregaCombo;
    TSQLDataSet* SQLDSConsultaPadrao;
    TSQLDataSet* SQLDS_CarregaObjeto;
    TSQLDataSet* SQLDS_UC_USUARIOS;
    TSQLDataSet* SQLDSSinalizaSemaforo;
    TSQLDataSet* SQLDSNotificacao;
    TSQLDataSet* SQLDSConsulta_Data_Hora;
    TSQLDataSet* SQLDSConsulta_Agenda;
    TSQLDataSet* SQLDS_UC_NIVELSEGURANCA;
    TSQLDataSet* SQLDSGravaImagem;
    TSQLDataSet* SQLDSConsultaF7;
    TSQLDataSet* SQLDSRestricao_IP;

    // Query slots: set the slot's command text; a client dataset then opens it through its provider.
    void ConsultaSQL(const QString& p_Sql);
    void ConsultaSQL1(const QString& p_Sql);
    void ConsultaSQL2(const QString& p_Sql);
    void ConsultaSQL3(const QString& p_Sql);
    void ConsultaSQL4(const QString& p_Sql);
    void ConsultaAgenda(const QString& p_Sql);
    void ConsultaNotificacao(const QString& p_Sql);
    void ConsultaSQLCarregaObjeto(const QString& p_Sql);
    void ConsultaSQLCarrega_Combo(const QString& p_Sql);
    void ConsultaSQLMetodoPadrao(const QString& p_Sql);
    void ConsultaSQLUsuario(const QString& p_Sql);
    void ConsultaSQLNivelSeguranca(const QString& p_Sql);
    void GravaImagem(const QString& p_Sql);

    QString RetornaConteudoConfiguracao(const QString& p_Maquina, const QString& p_Identificador,
                                        const QString& p_Parametro);
    bool GravaConfiguracao(const QString& p_Maquina, const QString& p_Identificador,
                           const QString& p_Parametro, const QString& p_Conteudo);
    int RetornaValorGenerator(const QString& p_NomeGenerator, int p_Incremento);
    QString SinalizaSemaforo(const QString& p_Operacao, const QString& p_Computador, const QString& p_Tipo);
    TDateTime RetornaData_HoraServidor();
    QString RetornaUltimaVersaoModulo(const QString& p_NomeExecutavel);
    bool NomeLoginDuplicado(const QString& p_Operacao, const QString& p_Login, int p_UCIDUSER);
    bool CodLoginDuplicado(const QString& p_Operacao, const QString& p_UCIDKorva, int p_UCIDUSER);
    QString RetornaUserKORVA(int p_UserID);
    bool AtualizaMarcacaoLogin(const QString& p_UCIDLogin);
    bool ExcluiPermissoesEX(const QString& p_UCIDUser, const QString& p_Modulo, const QString& p_UCFormulario,
                            const QString& p_UCComponente);
    bool IP_AcessoLiberado(const QString& p_IP);
    int RetornaCodigoCidade(const QString& p_NomeCidade, const QString& p_Estado);
    bool EmpresaJaCadastrada();
    QString ObterVersaoServidor(const QString& Servidor);
    QString EchoString(const QString& Value);

    // Ticket operations of the attendant terminals.
    // True when no terminal has this address yet.
    bool PodeIncluirTerminal(const QString& p_MacAddress);
    // The key of the terminal with this address, 0 when there is none.
    int RetornaIDTerminal(const QString& p_MacAddress);
    // Writes a ticket's status ("E" stamps the attendance time, "F" its end); true when it ran.
    bool DefineStatusSenha(int p_IDAtend_Senha, const QString& p_Status, int p_IDJustificativa,
                           int p_IDColaborador);
    // The terminal's latest unfinished ticket of the day as "letters#number# Preferencial#key#status"
    // (the third field empty for a normal ticket); empty when there is none.
    QString UltimaSenhaChamadaNesteTerminal_QIR(int p_CodTerminal, TDateTime p_Data);
    // The terminal's queue: "key#letters#number#preferential|" per waiting ticket it attends.
    QString RetornaSenhasParaAtendimento(const QString& p_MACAddress, TDateTime p_Data);
    // The types a terminal attends: the mode of its first type row, and the mode per letters (the
    // first row with those letters).
    struct TTiposDoTerminal {
        QString modo;
        QHash<QString, QString> modoPorSigla;
    };
    // The head of that queue, in its order: its first p_Limite entries and, with p_NaoNormais, also
    // its first p_Limite entries whose kind is not "0" (those the ratio can move forward), read by
    // index walks that stop after p_Limite rows. p_Completa: the whole queue came back.
    QString RetornaCabecaSenhasParaAtendimento(const QString& p_MACAddress, TDateTime p_Data, int p_Limite,
                                               bool p_NaoNormais, bool& p_Completa);
    // How many entries that queue has, without reading them.
    int ContaSenhasParaAtendimento(const QString& p_MACAddress, TDateTime p_Data);
    // The run of normal calls since the last preferential one, over the active types.
    int RetornaContadorAtendimento();
    // Gives the ticket to the terminal; "key#letters#number#preferential" when the database
    // confirmed this very ticket, empty otherwise.
    QString ChamaSenha(int p_IDAtend_Senha, int p_IDTerminal);
    // The type that already uses these letters, 0 when none.
    int SiglaDuplicada(const QString& p_Sigla);
    // Calls again the ticket the terminal holds (called, not started), within the office's limit
    // of recalls; never changes the ticket. "result#recalls#limit": result R recalled, L limit
    // reached, N no such ticket with this terminal, O another recall of it being written now.
    QString RechamaSenha(int p_IDAtend_Senha, int p_IDTerminal);
    // Sends a ticket to the queue of the active type with letters p_Sigla, keeping its letters and
    // number: the ticket the terminal holds (p_IDTerminal > 0) or a waiting one (0). The result:
    // T transferred (and logged), S no such active type, I already in that queue, N no such ticket
    // in that state, O another change of it being written now.
    QString TransfereSenha(int p_IDAtend_Senha, int p_IDTerminal, const QString& p_Sigla,
                           int p_IDColaborador);
    // The terminal stops calling: "result#start", result P paused now, J paused already, S it holds
    // a ticket.
    QString IniciaPausa(int p_IDTerminal, int p_IDColaborador, const QString& p_Motivo);
    // The terminal calls again: "result#seconds#reason", result R resumed, N it was not paused.
    QString EncerraPausa(int p_IDTerminal);

    // What a script run answers when every statement went through.
    static inline const QString kScriptOk = QStringLiteral("OK");
    QString DMS_ExecutaScriptNoBanco(const QString& p_AScript, bool p_TimmerThread);
    QString DMS_ExecutaScriptNoBanco(const QString& p_AScript, const QList<TSQLDataSet*>& p_ObjListSQLDataSet,
                                     bool p_TimmerThread);

private:
    TSQLDataSet* CriaConsulta(const char* nome, const char* provedor);
    void DSServerModuleCreate();
    // Closes the slot, runs the statement on it and leaves the rows there (the slot stays open).
    TSQLDataSet* Abre(TSQLDataSet* consulta, const QString& sql);
    TTiposDoTerminal TiposDoTerminal(const QString& p_MACAddress);
    // Whether another user already has this login or code (a new one for the operation "I").
    bool LoginDuplicado(const QString& p_Coluna, const QString& p_Operacao, const QString& p_Valor,
                        int p_UCIDUSER);

    TEscopoModulo m_escopo;
};

// The process-wide instance and its provider connection.
extern TDMServer* DMServer;
extern TLocalConnection* gv_LocalConnection;
