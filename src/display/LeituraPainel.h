#pragma once

#include "data/firebird/ParametrosConexao.h"
#include "queue/SituacaoFila.h"

#include <QMetaType>
#include <QString>
#include <vector>

// One row of the call log as the display uses it.
struct TChamadaPainel {
    int id = 0;    // the log row's key
    int senha = 0; // the ticket's key
    QString sigla;
    QString numero;
    bool preferencial = false;
    QString terminal; // the counter's name at the time of the call
    bool rechamada = false;
    qint64 momento = 0;    // milliseconds since the epoch, server time
    int idadeSegundos = 0; // how long ago, by the server's clock

    // "CA-1", as the waiting room reads it.
    QString Senha() const { return sigla + u'-' + numero; }
};

// What the display shows, read in one go: the latest rows of today's call log, newest first; the
// tickets of today still waiting for a counter; the office's name.
struct TLeituraPainel {
    static constexpr int kChamadasLidas = 30;

    std::vector<TChamadaPainel> chamadas;
    int aguardando = 0;
    QString empresa;
    std::vector<TEsperaServico> esperas; // only when asked for
};

// Reads it on an attachment from the process-wide pool, so any thread may call it. Throws
// EFirebird when the database cannot be read.
TLeituraPainel LePainel(const TParametrosConexao& p_Parametros, bool p_Espera = false);

Q_DECLARE_METATYPE(TLeituraPainel)
