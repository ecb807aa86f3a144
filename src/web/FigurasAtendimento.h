#pragma once

#include "queue/MedicaoEstimativa.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>
#include <map>
#include <span>
#include <vector>

class TAnexo;

// One ticket as the manager's figures see it. Times are seconds since the midnight of the
// ticket's day; -1 when not (yet) reached.
struct TSenhaMovimento {
    QDate dia;
    int tipo = 0; // 0: no type key
    QString sigla;
    int numero = 0;
    bool preferencial = false;
    QChar status;        // A waiting or called, E in attendance, F finished, I not printed, N the
                         // customer did not come, X cancelled by a supervisor
    int terminal = 0;    // 0: no terminal has it
    int colaborador = 0; // who started, finished or marked it (0: nobody logged in)
    int emissao = -1;    // the first issue: a transfer keeps it
    int chamada = -1; // the last call (a transferred ticket's call at its new service; recalls do not count)
    int inicio = -1;
    int fim = -1;

    bool Aguardando() const { return status == u'A' && terminal == 0; }
    int Espera() const { return chamada >= 0 && emissao >= 0 ? chamada - emissao : -1; }
    int Atendimento() const { return inicio >= 0 && fim >= inicio ? fim - inicio : -1; }
};

// Names of the office's service types and terminals, and the office's name.
struct TCadastroEscritorio {
    QString empresa;
    std::map<int, QString> tipos;     // key -> "CA · Cadastro"
    std::map<int, bool> tiposAtivos;  // key -> active
    std::map<int, QString> terminais; // key -> the counter's name
    std::map<int, QString> usuarios;  // UC_USUARIOS key -> full name
    QString NomeTipo(const TSenhaMovimento& s) const;
    QString NomeTerminal(int terminal) const;
};

// Average, median and 90th percentile of a list of durations in seconds (nearest rank: the value
// at position ceil(p * n) of the sorted list); n = 0 when there is none.
struct TEstatistica {
    int n = 0;
    double media = 0;
    int mediana = 0;
    int p90 = 0;
    static TEstatistica De(std::vector<int> valores);
};

struct TFigurasServico {
    QString nome;
    int emitidas = 0;
    int chamadas = 0;
    int atendidas = 0;
    int naoImpressas = 0;
    int naoCompareceram = 0; // called, and the customer never came
    int canceladas = 0;      // cancelled by a supervisor while waiting
    TEstatistica espera;
    TEstatistica atendimento;
};

struct TFigurasTerminal {
    QString nome;
    int atendidas = 0;
    TEstatistica atendimento;
    int abertoS = 0;  // from its first call to its last finish, per day, without its pauses, summed
    int ocupadoS = 0; // of that, with a ticket in hand (from the call to the finish)
    int pausaS = 0;   // its pauses within those spans
    // Share of the open time (pauses excluded) with no ticket in hand, 0..1; -1 when it was never open.
    double Ociosidade() const { return abertoS > 0 ? 1.0 - static_cast<double>(ocupadoS) / abertoS : -1; }
};

struct TFigurasAtendente {
    QString nome;
    int atendidas = 0;
    TEstatistica atendimento;
};

// A pause of a terminal, in seconds of its day (a pause across midnight is cut at it).
struct TPausa {
    QDate dia;
    int terminal = 0;
    int inicio = 0;
    int fim = 0;
};

// The wait classes of the distribution chart, in minutes: 0-5, 5-10, 10-20, 20-40, over 40.
constexpr int kClassesEspera = 5;
extern const std::array<int, kClassesEspera - 1> kLimitesEsperaMin;

// The figures of a day or of a period.
struct TFigurasPeriodo {
    QDate de;
    QDate ate;
    std::array<int, 24> chegadasPorHora{};
    std::array<int, 24> chamadasPorHora{};
    // Tickets waiting for a counter at each quarter of an hour of the office's day: (minute of
    // the day, count). Only for a single day.
    std::vector<std::pair<int, int>> aguardando;
    std::array<int, kClassesEspera> distribuicaoEspera{};
    std::vector<TFigurasServico> servicos; // by name
    TFigurasServico total;
    std::vector<TFigurasTerminal> terminais;   // by name
    std::vector<TFigurasAtendente> atendentes; // by name; those who served a ticket
    int ultimaHora = 23;                       // the last hour of the day that has happened (today's: now's)
    TMedicaoDia erroEstimativa; // the estimate measured on its days (none measured: senhas 0)

    static TFigurasPeriodo Calcula(std::span<const TSenhaMovimento> senhas,
                                   const TCadastroEscritorio& cadastro, const QDate& de, const QDate& ate,
                                   std::span<const TPausa> pausas = {});
    // Today's figures end at the server's `agora`: no waiting count for a time still to come.
    void CortaEm(const QDateTime& agora);
};

// The period report: the period's figures and, when asked, each day's (every day of the period,
// also those without tickets).
struct TRelatorioPeriodo {
    TFigurasPeriodo periodo;
    std::vector<TFigurasPeriodo> dias;
    static TRelatorioPeriodo Calcula(std::vector<TSenhaMovimento> senhas, const TCadastroEscritorio& cadastro,
                                     const QDate& de, const QDate& ate, bool porDia,
                                     const std::vector<TPausa>& pausas = {});
    void CortaEm(const QDateTime& agora);
};

// What the office looks like now.
struct TAgora {
    struct TServico {
        QString nome;
        int aguardandoNormal = 0;
        int aguardandoPreferencial = 0;
        int maiorEsperaS = -1; // the longest wait of a ticket still waiting; -1: none waits
        int emitidas = 0;
        int atendidas = 0;
    };
    enum class EstadoTerminal { Livre, Chamando, EmAtendimento };
    struct TTerminal {
        QString nome;
        EstadoTerminal estado = EstadoTerminal::Livre;
        QString senha;  // the ticket in hand, "CA-12"
        int desde = -1; // since when (seconds of the day)
    };
    QDateTime momento; // the server's clock
    QString empresa;
    std::vector<TServico> servicos;
    std::vector<TTerminal> terminais;
};

// Readings from the database (throw EFirebird).
TCadastroEscritorio LeCadastro(TAnexo& anexo);
std::map<int, QString> LeNomesUsuarios(TAnexo& anexo);
std::vector<TSenhaMovimento> LeMovimento(TAnexo& anexo, const QDate& de, const QDate& ate);
std::vector<TPausa> LePausas(TAnexo& anexo, const QDate& de, const QDate& ate);
// The estimate's error on the measured days of the report, into the period's and each day's figures.
void LeErroEstimativa(TAnexo& anexo, TRelatorioPeriodo& relatorio);
QDate DataDoServidor(TAnexo& anexo);
QDateTime MomentoDoServidor(TAnexo& anexo);
TAgora LeAgora(TAnexo& anexo);
