#include "ComandosTerminal.h"

#include "data/udmDMClient.h"
#include "terminal/TerminalAtendimento.h"

#include <QTextStream>

namespace {

const QStringList kComandos = {QStringLiteral("queue"),  QStringLiteral("call"), QStringLiteral("start"),
                               QStringLiteral("finish"), QStringLiteral("last"), QStringLiteral("recall")};
const QString kLegivel = QStringLiteral("--legivel");

// "KEY LETTERS-NUMBER[ Preferencial]": the ticket's line without the trailing space of the queue's
// text.
QString Identificacao(int chave, const QString& linha) {
    return QString::number(chave) + u' ' + linha.trimmed();
}

QString Identificacao(const TSenhaEmMaos& senha) {
    return Identificacao(senha.chave, senha.Linha());
}

// The readable form of `last`: key, ticket and what it waits for.
QString UltimaLegivel(const QString& texto) {
    const TSenhaEmMaos senha = TSenhaEmMaos::DoTexto(texto);
    if (senha.Vazia())
        return QString();
    return Identificacao(senha) +
           (senha.EmAtendimento() ? QStringLiteral(" em atendimento") : QStringLiteral(" chamada"));
}

int Fila(TTerminalAtendimento& terminal, QTextStream& saida) {
    for (const QString& linha : terminal.Fila())
        saida << linha.trimmed() << '\n';
    return CodigoSaida::kOk;
}

int Chama(TTerminalAtendimento& terminal, QTextStream& saida, QTextStream& erro) {
    const TChamada chamada = terminal.ChamaProxima();
    switch (chamada.resultado) {
    case TChamada::Resultado::Chamada:
        saida << Identificacao(chamada.chave, chamada.linha) << '\n';
        return CodigoSaida::kOk;
    case TChamada::Resultado::SenhaEmMaos:
        erro << "A senha " << chamada.linha.trimmed() << " (" << chamada.chave
             << ") ainda está com este terminal: finalize-a (finish) antes de chamar outra.\n";
        return CodigoSaida::kErro;
    case TChamada::Resultado::Ocupada:
        erro << "Outro terminal estava chamando: nenhuma senha foi chamada agora; tente de novo.\n";
        return CodigoSaida::kOcupada;
    case TChamada::Resultado::FilaVazia:
        break;
    }
    erro << "Nenhuma senha aguardando neste terminal.\n";
    return CodigoSaida::kNada;
}

int MudaStatus(TTerminalAtendimento& terminal, bool iniciar, QTextStream& saida, QTextStream& erro) {
    const TSenhaEmMaos emMaos = terminal.SenhaEmMaos();
    if (emMaos.Vazia()) {
        erro << "Nenhuma senha com este terminal.\n";
        return CodigoSaida::kNada;
    }
    if (iniciar && emMaos.EmAtendimento()) {
        saida << Identificacao(emMaos) << '\n'; // already started: the start time stays
        return CodigoSaida::kOk;
    }
    if (!(iniciar ? terminal.IniciaAtendimento() : terminal.Finaliza())) {
        erro << "O status da senha " << emMaos.Linha().trimmed() << " não foi gravado.\n";
        return CodigoSaida::kErro;
    }
    saida << Identificacao(emMaos) << '\n';
    return CodigoSaida::kOk;
}

int ChamaNovamente(TTerminalAtendimento& terminal, QTextStream& saida, QTextStream& erro) {
    const TRechamada rechamada = terminal.ChamaNovamente();
    switch (rechamada.resultado) {
    case TRechamada::Resultado::Rechamada:
        saida << Identificacao(rechamada.chave, rechamada.linha) << '\n';
        return CodigoSaida::kOk;
    case TRechamada::Resultado::Limite:
        erro << "A senha " << rechamada.linha.trimmed() << " já foi chamada novamente "
             << rechamada.rechamadas << " vez(es): o limite do escritório é " << rechamada.limite << ".\n";
        return CodigoSaida::kLimite;
    case TRechamada::Resultado::Ocupada:
        erro << "A senha " << rechamada.linha.trimmed()
             << " estava sendo chamada novamente por outro pedido; tente de novo.\n";
        return CodigoSaida::kOcupada;
    case TRechamada::Resultado::SemChamada:
        break;
    }
    erro << "Nenhuma senha chamada aguardando o cliente neste terminal.\n";
    return CodigoSaida::kNada;
}

} // namespace

bool EhComandoTerminal(const QString& p_Comando) {
    return kComandos.contains(p_Comando);
}

bool EhOpcaoLegivel(const QString& p_Argumento) {
    return p_Argumento == kLegivel;
}

int ExecutaComandoTerminal(TTerminalAtendimento& p_Terminal, const QString& p_Comando, QTextStream& saida,
                           QTextStream& erro, bool p_Legivel) {
    p_Terminal.AcompanhaDia();
    if (p_Terminal.QtdeTipos() == 0)
        erro << "Aviso: o terminal " << p_Terminal.Id() << " não atende nenhum tipo de senha.\n";
    if (p_Comando == QLatin1String("queue"))
        return Fila(p_Terminal, saida);
    if (p_Comando == QLatin1String("call"))
        return Chama(p_Terminal, saida, erro);
    if (p_Comando == QLatin1String("start"))
        return MudaStatus(p_Terminal, true, saida, erro);
    if (p_Comando == QLatin1String("finish"))
        return MudaStatus(p_Terminal, false, saida, erro);
    if (p_Comando == QLatin1String("recall"))
        return ChamaNovamente(p_Terminal, saida, erro);
    if (p_Comando == QLatin1String("last")) {
        const QString ultima =
            DMClient->UltimaSenhaChamadaNesteTerminal_QIR(p_Terminal.Id(), p_Terminal.Dia());
        const QString linha = p_Legivel ? UltimaLegivel(ultima) : ultima;
        if (!linha.isEmpty())
            saida << linha << '\n';
        return CodigoSaida::kOk;
    }
    erro << "Comando desconhecido: " << p_Comando << '\n';
    return CodigoSaida::kUso;
}
