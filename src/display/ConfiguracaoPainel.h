#pragma once

#include <QString>
#include <QStringList>

// The call display's settings, section [PAINEL] of KORVA_CLIENTE.INI (all optional):
//   SOM=N          no chime and no voice (any other value, or none, keeps them)
//   VOZ=pt-br      the espeak-ng voice of the announcements
//   VELOCIDADE=140 the speaking rate, in words per minute (80 to 300)
//   PASTA_SOM=...  keep each announcement as a WAV file in this folder instead of playing it
//   ESPERA=S       one line per service: how many wait and how long a ticket issued now would wait
struct TConfiguracaoPainel {
    static constexpr int kVelocidadePadrao = 140;

    bool som = true;
    QString voz = QStringLiteral("pt-br");
    int palavrasPorMinuto = kVelocidadePadrao;
    QString pastaSom;
    bool espera = false;
    // What the file asked for and did not get (an invalid value and the default taken instead),
    // one sentence each, for the log.
    QStringList avisos;

    // The settings of the file; the defaults when it or the section is missing.
    static TConfiguracaoPainel Le(const QString& p_ArquivoIni);
};
