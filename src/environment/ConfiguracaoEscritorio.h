#pragma once

#include "platform/Excecoes.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

class TAnexo;
class TTransacao;

// The office's own configuration as an administrator edits it (qir-admin's commands and qir-web's
// administration pages): the company and its pictures, service groups and types, terminals, users,
// the office's rules and justifications, module versions. Every change is checked here, on the
// server side, written in one transaction with one row of ADM_HISTORICO per changed field, and
// the database posts QIR_CONFIGURACAO on commit so running programs reload.

// A value the configuration refuses: which field, and why, in words for the person who typed it.
// Nothing has been written when it is raised.
class EValorRecusado final : public Exception {
public:
    EValorRecusado(QString campo, const QString& mensagem);
    const QString& Campo() const { return m_campo; }

private:
    QString m_campo;
};

// Field values by name: the table's column in lower case ("razaosocial", "cor_botao"), the text as
// typed. Only the fields given change; an empty text clears a field that may be empty.
using TCampos = QMap<QString, QString>;

// A row as read: field name (as in TCampos) to its value as text (pictures apart).
struct TRegistroConfig {
    int chave = 0;
    TCampos campos;
};

// The company (row 1 of EMPRESA); fields: razaosocial, fantasia, endereco, numeropredio,
// complemento, bairro, cep, cidade, estado, telefone, cnpj, cpf.
struct TEmpresaConfig {
    bool existe = false;
    TCampos campos;
    QByteArray logotipo; // PNG as stored; empty when none
    QByteArray logorel;
};

// Who may do what among the office's users.
enum class TPapelUsuario { Atendente, Supervisor, Administrador };
// "atendente", "supervisor" or "administrador": how the history and the pages name a role.
QString TextoPapel(TPapelUsuario papel);

struct TUsuarioConfig {
    int chave = 0;
    QString login;
    QString nome;
    TPapelUsuario papel = TPapelUsuario::Atendente;
    bool ativo = true;
    bool temSenha = false;
};

struct TVersaoConfig {
    QString programa; // NOMEEXECUTAVEL
    QString versao;
    qint64 tamanhoArquivo = 0; // 0: registered without an installation archive
};

struct TVersaoRegistrada {
    QString descricao;               // "com o arquivo X (...)" or "sem arquivo de instalação"
    QString versaoDosQuiosques;      // what the kiosks run now (the registered one, else this program's)
    bool quiosquesAtualizam = false; // whether they take the new one as an update
};

struct THistoricoConfig {
    QDateTime momento;
    QString usuario;
    QString tabela;
    QString chave;
    QString campo;
    QString valorAntigo; // empty: none before
    QString valorNovo;
};

// The office's rules (first row of ATEND_PARAMETRO and the recall limit); fields:
// relacao_pref_normal, limite_rechamadas, login_atendente, justificar_senha, tela_pref_normal,
// senha_sequencial, tempo_painel. Reads give the values the programs act on (defaults when unset).

class TConfiguracaoEscritorio final {
public:
    // `usuario` is who is recorded in the history for every change made through this object.
    TConfiguracaoEscritorio(TAnexo& anexo, QString usuario);
    Q_DISABLE_COPY_MOVE(TConfiguracaoEscritorio)

    // Company. AlteraEmpresa creates row 1 when there is none (every required field then given).
    TEmpresaConfig LeEmpresa();
    void AlteraEmpresa(const TCampos& campos);
    // The texts and the pictures of one form together, in one transaction: a picture refused
    // (as DefineLogo refuses it) leaves the texts unwritten too. An empty picture stays as it is.
    void AlteraEmpresa(const TCampos& campos, const QByteArray& logotipo, const QByteArray& logorel);
    // A PNG, JPEG or BMP file of up to 1 MB, decoded and stored re-encoded as PNG: the kiosk's
    // logo (LOGOTIPO), or the reports' (LOGOREL) with `relatorio`.
    void DefineLogo(const QByteArray& arquivo, bool relatorio);

    // Groups of ATEND_GRUPO_TIPO; fields: titulo, ordem, cor_botao, situacao (A/I). In order.
    QList<TRegistroConfig> ListaGrupos();
    int CriaGrupo(const TCampos& campos);
    void AlteraGrupo(int chave, const TCampos& campos);

    // Service types of ATEND_TIPO; fields: sigla, titulo, id_grupo_tipo, ordem, cor_botao,
    // cor_fonte, tamanho_fonte, situacao (A/I). SIGLA is unique among the active types.
    QList<TRegistroConfig> ListaServicos();
    int CriaServico(const TCampos& campos);
    void AlteraServico(int chave, const TCampos& campos);
    // The active type with these letters; none when there is none.
    std::optional<int> ChaveServicoAtivo(const QString& sigla);
    // Deletes a type that never had a ticket; one with tickets is refused (deactivate it instead).
    void ExcluiServico(int chave);

    // Terminals of ATEND_TERMINAL; fields: mac_address, nome_exibicao, atendimento (PN, NP, SP, SN,
    // TD), situacao (A/I), tipos (the keys of the types it calls, comma-separated, in key order).
    QList<TRegistroConfig> ListaGuiches();
    int CriaGuiche(const TCampos& campos);
    void AlteraGuiche(int chave, const TCampos& campos);

    // Users (UC_USUARIOS); never deleted, only deactivated, so figures keep their names.
    QList<TUsuarioConfig> ListaUsuarios();
    int CriaUsuario(const QString& login, const QString& nome, TPapelUsuario papel);
    void AlteraUsuario(int chave, const QString& nome, TPapelUsuario papel, bool ativo);
    // At least kTamanhoMinimoSenha characters; stored as an Argon2id hash, never recorded.
    void DefineSenha(int chave, const QByteArray& senha);

    TCampos LeRegras();
    void AlteraRegras(const TCampos& campos);

    // Justifications of ATEND_JUSTIFICATIVA; fields: descricao, situacao (A/I).
    QList<TRegistroConfig> ListaJustificativas();
    int CriaJustificativa(const TCampos& campos);
    void AlteraJustificativa(int chave, const TCampos& campos);

    // Registered module versions, and registering one with the checks the kiosks' update makes
    // (four numbers; an archive that holds the program, within the limits).
    QList<TVersaoConfig> ListaVersoes();
    // `arquivoZip` empty with `semArquivo`: only the number. A version newer than the kiosks' own
    // without an archive is refused unless `semArquivo`. Not recorded in the history (a version is
    // no setting); UC_VERSAO keeps it.
    TVersaoRegistrada RegistraVersao(const QString& programa, const QString& versao,
                                     const QString& arquivoZip, bool semArquivo);

    // The latest changes, newest first.
    QList<THistoricoConfig> ListaHistorico(int quantos = 200);

    // The whole configuration as JSON text (company and pictures, groups, types, terminals, rules,
    // justifications; never tickets or passwords), with stable key and row order.
    QByteArray Exporta();
    // Checks everything in `json` first; writes nothing when any value is refused. Rows match by
    // key; rows not in the file stay as they are. `simulacao` checks without writing.
    void Importa(const QByteArray& json, bool simulacao);

private:
    TAnexo& m_anexo;
    QString m_usuario;
};

// The attendance modes a terminal may have: PN, NP, SP, SN, TD.
const QStringList& ModosAtendimento();

// Letters of a service type: one or two capital letters (A to Z).
bool SiglaValida(const QString& sigla);
