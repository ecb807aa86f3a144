#include "ConfiguracaoPainel.h"

#include "platform/ArquivoIni.h"

TConfiguracaoPainel TConfiguracaoPainel::Le(const QString& p_ArquivoIni) {
    const QString secao = QStringLiteral("PAINEL");
    const TIniFile ini(p_ArquivoIni);
    TConfiguracaoPainel configuracao;
    configuracao.som = ini.ReadString(secao, QStringLiteral("SOM"), QString()) != QLatin1String("N");
    const QString voz = ini.ReadString(secao, QStringLiteral("VOZ"), QString());
    if (!voz.isEmpty())
        configuracao.voz = voz;
    const int velocidade = ini.ReadInteger(secao, QStringLiteral("VELOCIDADE"), kVelocidadePadrao);
    configuracao.palavrasPorMinuto = velocidade >= 80 && velocidade <= 300 ? velocidade : kVelocidadePadrao;
    configuracao.pastaSom = ini.ReadString(secao, QStringLiteral("PASTA_SOM"), QString());
    return configuracao;
}
