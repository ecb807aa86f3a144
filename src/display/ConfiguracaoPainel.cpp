/*
 * Builds a TConfiguracaoPainel by starting from the struct's defaults and replacing each one only
 * when the file gives a usable value; a rate the file asks for but that cannot be used is recorded
 * in avisos and the default stays.
 */
#include "ConfiguracaoPainel.h"

#include "platform/ArquivoIni.h"

TConfiguracaoPainel TConfiguracaoPainel::Le(const QString& p_ArquivoIni) {
    const QString secao = QStringLiteral("PAINEL");
    const TIniFile ini(p_ArquivoIni);
    TConfiguracaoPainel configuracao;
    // Only the exact text "N" turns the sound off; a missing key reads as empty and so keeps it
    // on.
    configuracao.som = ini.ReadString(secao, QStringLiteral("SOM"), QString()) != QLatin1String("N");
    const QString voz = ini.ReadString(secao, QStringLiteral("VOZ"), QString());
    if (!voz.isEmpty())
        configuracao.voz = voz;
    const QString texto = ini.ReadString(secao, QStringLiteral("VELOCIDADE"), QString());
    bool numero = false;
    const int velocidade = texto.toInt(&numero);
    // "60" or "abc" keeps 140 and adds one warning; an empty or missing key keeps 140 with no
    // warning.
    if (numero && velocidade >= 80 && velocidade <= 300)
        configuracao.palavrasPorMinuto = velocidade;
    else if (!texto.isEmpty())
        configuracao.avisos << QStringLiteral("VELOCIDADE=%1 de [PAINEL] inválida (de 80 a 300 palavras por "
                                              "minuto): o anúncio usa %2")
                                   .arg(texto)
                                   .arg(kVelocidadePadrao);
    configuracao.pastaSom = ini.ReadString(secao, QStringLiteral("PASTA_SOM"), QString());
    configuracao.espera = ini.ReadString(secao, QStringLiteral("ESPERA"), QString()) == QLatin1String("S");
    return configuracao;
}
