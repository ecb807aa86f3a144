#pragma once

#include "environment/AcessoUsuario.h"
#include "platform/DataHora.h"
#include "queue/untAtend_SenhaCTR.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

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
        EmPausa,     // the terminal is paused: nothing called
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

// One of the office's justifications for finishing a ticket or marking a no-show.
struct TJustificativa {
    int id = 0;
    QString descricao;
};

// A service type a ticket can be sent to.
struct TTipoDestino {
    QString sigla;
    QString titulo;
};

// How finishing or marking a no-show went.
enum class TFimSenha {
    Feito,
    SemSenha,              // no ticket in hand in a state that allows it
    FaltaJustificativa,    // the office asks for one and none was given
    JustificativaInvalida, // no active justification has that key
};

// How a transfer went (the database's answer).
enum class TTransferencia { Transferida, SiglaDesconhecida, MesmaFila, SemSenha, Ocupada };

// A terminal's pause: open while `ativa`.
struct TPausa {
    bool ativa = false;
    QString motivo;
    QDateTime inicio;
};

// How a request to pause went.
enum class TInicioPausa { Pausado, JaPausado, SenhaEmMaos };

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
    // Status "E" for a called ticket in hand, with the logged-in user; false when there is none in
    // that state.
    bool IniciaAtendimento();
    // Status "F" for the ticket in hand, with the user and, when given, the justification (the
    // office may require one).
    TFimSenha Finaliza(int p_Justificativa = 0);
    // Status "N" (the customer never came) for the called ticket in hand, not yet started: it is not
    // called again and the terminal is free.
    TFimSenha NaoCompareceu(int p_Justificativa = 0);
    // Sends the ticket in hand (called or in attendance) to the queue of the type with these
    // letters; it keeps its letters and number and the terminal is free.
    TTransferencia Encaminha(const QString& p_Sigla);
    // The active types, in the kiosk's order: where a ticket can be sent. Given a ticket's key,
    // without the queue that ticket is in already.
    QList<TTipoDestino> TiposDestino(int p_IDAtend_Senha = 0) const;

    TPausa Pausa() const;
    TInicioPausa IniciaPausa(const QString& p_Motivo);
    // Ends the open pause; its length in seconds, or none when the terminal was not paused.
    std::optional<int> EncerraPausa();

    // Whether the office asks its attendants to log in (ATEND_PARAMETRO.LOGIN_ATENDENTE "S").
    bool ExigeLogin() const;
    // Whether finishing and no-shows need a justification (JUSTIFICAR_SENHA "S").
    bool ExigeJustificativa() const;
    // The active justifications, by key.
    QList<TJustificativa> Justificativas() const;
    // Checks the login and password of a user of the office; the user stays logged in here until
    // Sai or the next Entra. False (and nobody logged in) when they do not match.
    bool Entra(const QString& p_Login, const QByteArray& p_Senha);
    void Sai() { m_usuario.reset(); }
    const std::optional<TUsuarioAcesso>& Usuario() const { return m_usuario; }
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
    std::optional<TUsuarioAcesso> m_usuario;
    TDateTime m_dia = 0;
    // An earlier day that may still hold this terminal's ticket in hand (0: none): the day left at
    // midnight, or the day before the first reading. Cleared once nothing is in hand there.
    mutable TDateTime m_diaAnterior = 0;

    int IdColaborador() const { return m_usuario ? m_usuario->id : 0; }
    TFimSenha Encerra(const QString& p_Status, int p_Justificativa, bool p_SoChamada);
};
