#pragma once

#include "data/firebird/ParametrosConexao.h"
#include "queue/EstimativaEspera.h"
#include "queue/FaixaEstimativa.h"
#include "queue/FilaEmOrdem.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <map>
#include <optional>
#include <vector>

class TAnexo;
class TTransacao;

// Today's queue read in one go, for the pages that follow tickets and for the call display: every
// ticket of the day, the terminals with their modes, types and names, the run of normal calls and
// the ratio. Where a ticket stands and how long it will wait are worked out from it in memory.
struct TSenhaDoDia {
    int chave = 0;
    int tipo = 0;
    QString sigla; // the customer's letters (SIGLA_SENHA)
    QString fila;  // the queue's letters (SIGLA_FILA): a transfer changes them
    int numero = 0;
    int preferencial = 0;
    QChar status;     // A waiting or called, E in attendance, F finished, I not printed
    int terminal = 0; // 0: no terminal has it
    QString token;
    int emissao = 0; // seconds of the day
    int inicio = -1; // seconds of the day; -1: not reached
    int fim = -1;
};

// Where a waiting ticket stands and its estimate.
struct TLugarNaFila {
    int aFrente = 0;
    TEstimativa espera;
    int ingenua = 0; // position x mean service time / terminals, for comparison
};

struct TFotoFila {
    QDate dia;
    int agora = 0;                   // seconds of the day, server time
    std::vector<TSenhaDoDia> senhas; // in key order
    std::vector<TTerminalFila> terminais;
    std::map<int, QString> nomesTerminais;
    std::map<int, QString> titulosTipos;      // type key -> title
    std::map<QString, QString> titulosSiglas; // letters -> title of an active type
    std::vector<TChamadaFeita> chamadas; // the day's calls and recalls
    std::vector<TPausaFeita> pausas;     // the day's pauses, and any still open
    int contador = 0;                    // the run of normal calls, summed as the calling code does
    int relacao = 0;
    QHash<QString, int> porToken;         // token -> index into senhas
    std::map<int, TLugarNaFila> previsao; // every waiting ticket's, by key (PreveFila)
    TFaixaErro faixa;                     // the range published with each estimate
};

// Reads it, with every waiting ticket's place and estimate (throws EFirebird).
TFotoFila LeFotoFila(TAnexo& anexo);
// The range published with the estimates: the office's own once measured, else the simulator's.
TFaixaErro LeFaixa(TTransacao& transacao);
// A closed day as its photo at its end, with the terminals as they are now (throws EFirebird).
TFotoFila LeDiaFechado(TTransacao& transacao, const QDate& dia);
// Works out foto.previsao from the rest of the photo.
void PreveFila(TFotoFila& foto);

struct TSituacaoSenha {
    // Cancelada: by a supervisor (X); Encerrada: any other end the queue may give a ticket.
    enum class Estado {
        Aguardando,
        Chamada,
        EmAtendimento,
        Finalizada,
        NaoImpressa,
        NaoCompareceu, // N: called, and the customer did not come
        Cancelada,
        Encerrada,
        OutroDia
    };
    Estado estado = Estado::Aguardando;
    QString sigla;
    int numero = 0;
    bool preferencial = false;
    QString servico;
    QString guiche;     // the counter's name, once called
    int aFrente = 0;    // while waiting
    TEstimativa espera; // while waiting
    TFaixaErro faixa;   // the range published with it
    QDate dia;

    QString Senha() const { return sigla + u'-' + QString::number(numero); }
};

// The situation of today's ticket with that token; none when no ticket of today has it.
std::optional<TSituacaoSenha> SituacaoNaFoto(const TFotoFila& foto, const QString& token);
// Today's through the photo, else the ticket of another day (which only says so); none when no
// ticket has the token. `foto` may be null: it is read then.
std::optional<TSituacaoSenha> LeSituacaoSenha(TAnexo& anexo, const TFotoFila* foto, const QString& token);

// The ticket's entry of foto.previsao; an empty one (still "calculando") when it does not wait.
TLugarNaFila LugarNaFila(const TFotoFila& foto, int chave);
// The same read on an attachment of the process-wide pool (throws EFirebird).
TLugarNaFila LeLugarNaFila(const TParametrosConexao& parametros, int chave);

// Per active service: how many wait now and how long a normal ticket issued now would wait.
struct TEsperaServico {
    QString sigla;
    QString nome;
    int aguardando = 0;
    TEstimativa espera;
};
std::vector<TEsperaServico> EsperaPorServico(const TFotoFila& foto);

// A token as written by the kiosk: 32 lower-case hexadecimal digits.
bool TokenValido(const QString& token);
