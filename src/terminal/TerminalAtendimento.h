#pragma once

#include "platform/DataHora.h"
#include "queue/untAtend_SenhaCTR.h"

#include <QString>
#include <QStringList>
#include <functional>

// The ticket a terminal holds: its latest unfinished ticket of the day.
struct TSenhaEmMaos {
    int chave = 0;
    QString sigla;
    QString numero;
    bool preferencial = false;
    QString status; // "A" called, "E" in attendance

    bool Vazia() const { return chave <= 0; }
    bool EmAtendimento() const { return status == QLatin1String("E"); }
    // "CA-3 " or "CA-3 Preferencial", as the queue shows tickets.
    QString Linha() const;
    // From the last-ticket text "letters#number# Preferencial#key#status"; empty text, empty ticket.
    static TSenhaEmMaos DoTexto(const QString& texto);
};

// What a press of "call next" did.
struct TChamada {
    enum class Resultado {
        Chamada,     // the ticket below is now this terminal's
        FilaVazia,   // nothing waiting for this terminal
        Ocupada,     // tickets wait, but none was called now (another terminal held the queue)
        SenhaEmMaos, // the ticket in hand must be finished first
    };
    Resultado resultado = Resultado::FilaVazia;
    int chave = 0;
    QString linha;
};

// What a press of "call again" did.
struct TRechamada {
    enum class Resultado {
        Rechamada,  // announced again and logged
        Limite,     // the office's limit of recalls for a ticket was reached: nothing done
        SemChamada, // no called ticket waiting for its customer at this terminal
        Ocupada,    // another recall of the same ticket was being written: try again
    };
    Resultado resultado = Resultado::SemChamada;
    int chave = 0;      // the ticket in hand, 0 when none
    QString linha;      // the ticket, as the queue shows it
    int rechamadas = 0; // recalls of this ticket so far
    int limite = 0;     // recalls allowed per ticket

    // From the recall text "result#recalls#limit" for the ticket in hand.
    static TRechamada DoTexto(const QString& texto, const TSenhaEmMaos& senha);
};

// One attendant terminal, known by its MAC address text: who it is in the database and what it
// does there (its queue, the ticket in hand, calling, starting and finishing an attendance).
// Works through the process-wide data modules; the day of every query is the server's date held
// in TInfoConexao::DataHoraServidor, which AcompanhaDia keeps current.
class TTerminalAtendimento final {
public:
    explicit TTerminalAtendimento(QString p_MacAddress);

    const QString& MacAddress() const { return m_mac; }

    // Reads the terminal's row; false when no terminal has this address.
    bool Identifica();
    bool Registrado() const { return m_id > 0; }
    int Id() const { return m_id; }
    const QString& Descricao() const { return m_descricao; }
    // The counter's name as the call display shows and says it ("Guichê 3").
    const QString& NomePainel() const { return m_nomePainel; }
    const QString& Modo() const { return m_modo; }
    // How many service types the terminal attends (0: its queue is always empty).
    int QtdeTipos() const { return m_qtdeTipos; }

    // Reads the server's date; when the day changed since the last reading, the queries move to
    // the new day and the log says so (a ticket still in hand from the day before stays in hand
    // until it is finished). True when the day changed. Connection errors propagate.
    bool AcompanhaDia();
    TDateTime Dia() const { return DateOf(m_dia); }

    QStringList Fila() const;
    // The first p_Linhas lines of the queue and its length, read without the rest of it.
    TAtend_SenhaCTR::TListaResumida CabecaDaFila(int p_Linhas) const;
    TSenhaEmMaos SenhaEmMaos() const;
    TChamada ChamaProxima();
    // Status "E" for a called ticket in hand; false when there is none in that state.
    bool IniciaAtendimento();
    // Status "F" for the ticket in hand; false when there is none.
    bool Finaliza();
    // Announces the called ticket in hand again (the queue does not change).
    TRechamada ChamaNovamente();
    // True while the called ticket `senha` may still be called again (the office's limit of
    // recalls not reached).
    bool PodeChamarNovamente(const TSenhaEmMaos& senha) const;

    // The database server's date and time (tests stand in for a day change).
    std::function<TDateTime()> LeDataHoraServidor;

private:
    QString m_mac;
    int m_id = 0;
    QString m_descricao;
    QString m_nomePainel;
    QString m_modo;
    int m_qtdeTipos = 0;
    TDateTime m_dia = 0;
    // An earlier day that may still hold this terminal's ticket in hand (0: none): the day left at
    // midnight, or the day before the first reading. Cleared once nothing is in hand there.
    mutable TDateTime m_diaAnterior = 0;
};
