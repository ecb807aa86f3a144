/*
 * Runs one command-line request against a service terminal and reports it as text plus an exit
 * code. ConfereArgumentosTerminal checks a request's flags and arguments. ExecutaComandoTerminal
 * follows the day, logs the attendant in when needed, and dispatches by command name to a helper.
 * Each helper calls one TTerminalAtendimento operation and turns its result into a line on saida
 * for success or an explanation on erro, with a CodigoSaida value. Helpers that print the ticket
 * read SenhaEmMaos before acting on it.
 */
#include "ComandosTerminal.h"

#include "data/udmDMClient.h"
#include "terminal/TerminalAtendimento.h"

#include <QTextStream>

namespace {

// The names EhComandoTerminal accepts. ExecutaComandoTerminal dispatches each one.
const QStringList kComandos = {QStringLiteral("queue"),  QStringLiteral("call"),     QStringLiteral("start"),
                               QStringLiteral("finish"), QStringLiteral("last"),     QStringLiteral("recall"),
                               QStringLiteral("noshow"), QStringLiteral("transfer"), QStringLiteral("pause"),
                               QStringLiteral("resume")};
// Commands that only read: they run without a login even where the office asks for one.
const QStringList kSoLeitura = {QStringLiteral("queue"), QStringLiteral("last")};

// "KEY LETTERS-NUMBER[ Preferencial]": the ticket's line without the trailing space of the queue's
// text.
QString Identificacao(int chave, const QString& linha) {
    // Example: key 123 with the line "AB-045 " gives "123 AB-045".
    return QString::number(chave) + u' ' + linha.trimmed();
}

QString Identificacao(const TSenhaEmMaos& senha) {
    return Identificacao(senha.chave, senha.Linha());
}

// The readable form of `last`: key, ticket and what it waits for.
QString UltimaLegivel(const QString& texto) {
    // An empty ticket text gives an empty string, so last --legivel then prints nothing.
    const TSenhaEmMaos senha = TSenhaEmMaos::DoTexto(texto);
    if (senha.Vazia())
        return QString();
    return Identificacao(senha) +
           (senha.EmAtendimento() ? QStringLiteral(" em atendimento") : QStringLiteral(" chamada"));
}

int Fila(TTerminalAtendimento& terminal, QTextStream& saida) {
    // Prints one trimmed line per queue entry. An empty queue prints nothing and still returns
    // kOk.
    for (const QString& linha : terminal.Fila())
        saida << linha.trimmed() << '\n';
    return CodigoSaida::kOk;
}

int Chama(TTerminalAtendimento& terminal, QTextStream& saida, QTextStream& erro) {
    const TChamada chamada = terminal.ChamaProxima();
    // Each outcome has its own exit code. FilaVazia leaves the switch and ends in kNada, as does
    // any result not listed.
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
    case TChamada::Resultado::EmPausa:
        erro << "O terminal está em pausa: nenhuma senha foi chamada. Retome com resume.\n";
        return CodigoSaida::kPausa;
    case TChamada::Resultado::FilaVazia:
        break;
    }
    erro << "Nenhuma senha aguardando neste terminal.\n";
    return CodigoSaida::kNada;
}

int Inicia(TTerminalAtendimento& terminal, QTextStream& saida, QTextStream& erro) {
    const TSenhaEmMaos emMaos = terminal.SenhaEmMaos();
    if (emMaos.Vazia()) {
        erro << "Nenhuma senha com este terminal.\n";
        return CodigoSaida::kNada;
    }
    // Already started: the start time stays.
    if (!emMaos.EmAtendimento() && !terminal.IniciaAtendimento()) {
        erro << "O status da senha " << emMaos.Linha().trimmed() << " não foi gravado.\n";
        return CodigoSaida::kErro;
    }
    saida << Identificacao(emMaos) << '\n';
    return CodigoSaida::kOk;
}

void ListaJustificativas(const TTerminalAtendimento& terminal, QTextStream& erro) {
    // Written to erro because it accompanies a refusal. An empty list gets a hint instead of
    // entries.
    const QList<TJustificativa> lista = terminal.Justificativas();
    if (lista.isEmpty())
        erro << "O escritório não tem justificativas cadastradas (qir-admin justification LOCAL add).\n";
    for (const TJustificativa& j : lista)
        erro << "  " << j.id << "  " << j.descricao << '\n';
}

// finish and noshow: the ticket in hand ends, with the justification the office may ask for.
int Encerra(TTerminalAtendimento& terminal, bool naoCompareceu, int justificativa, QTextStream& saida,
            QTextStream& erro) {
    // Read before the call, so the identification printed on success is that of the ticket that
    // was ended.
    const TSenhaEmMaos emMaos = terminal.SenhaEmMaos();
    // The same justification goes to either operation. Finaliza and NaoCompareceu decide whether
    // it is required or valid.
    switch (naoCompareceu ? terminal.NaoCompareceu(justificativa) : terminal.Finaliza(justificativa)) {
    case TFimSenha::Feito:
        saida << Identificacao(emMaos) << '\n';
        return CodigoSaida::kOk;
    case TFimSenha::FaltaJustificativa:
        erro << "O escritório pede uma justificativa: use --justificativa ID, com um destes:\n";
        ListaJustificativas(terminal, erro);
        return CodigoSaida::kUso;
    case TFimSenha::JustificativaInvalida:
        erro << "Nenhuma justificativa ativa tem a chave " << justificativa << "; as do escritório:\n";
        ListaJustificativas(terminal, erro);
        return CodigoSaida::kUso;
    case TFimSenha::SemSenha:
        break;
    }
    // On SemSenha, noshow for a ticket already in service explains that the client came. Otherwise
    // the message depends on the command.
    if (naoCompareceu && emMaos.EmAtendimento())
        erro << "A senha " << emMaos.Linha().trimmed()
             << " já está em atendimento: o cliente veio (finish).\n";
    else
        erro << (naoCompareceu ? "Nenhuma senha chamada aguardando o cliente neste terminal.\n"
                               : "Nenhuma senha com este terminal.\n");
    return CodigoSaida::kNada;
}

int Encaminha(TTerminalAtendimento& terminal, const QString& sigla, QTextStream& saida, QTextStream& erro) {
    const TSenhaEmMaos emMaos = terminal.SenhaEmMaos();
    // The acronym was already checked for length by ConfereArgumentosTerminal. Whether a service
    // type has it is decided here. A ticket already in that queue gives kErro, not kUso.
    switch (terminal.Encaminha(sigla)) {
    case TTransferencia::Transferida:
        saida << Identificacao(emMaos) << " -> " << sigla << '\n';
        return CodigoSaida::kOk;
    case TTransferencia::SiglaDesconhecida:
        erro << "Nenhum tipo de atendimento ativo tem a sigla " << sigla << ".\n";
        return CodigoSaida::kUso;
    case TTransferencia::MesmaFila:
        erro << "A senha " << emMaos.Linha().trimmed() << " já é da fila " << sigla << ": nada foi feito.\n";
        return CodigoSaida::kErro;
    case TTransferencia::Ocupada:
        erro << "A senha estava sendo alterada por outro pedido; tente de novo.\n";
        return CodigoSaida::kOcupada;
    case TTransferencia::SemSenha:
        break;
    }
    erro << "Nenhuma senha com este terminal.\n";
    return CodigoSaida::kNada;
}

int Pausa(TTerminalAtendimento& terminal, const QString& motivo, QTextStream& saida, QTextStream& erro) {
    switch (terminal.IniciaPausa(motivo)) {
    case TInicioPausa::Pausado:
        // The reason is echoed with runs of whitespace collapsed. A blank reason prints just "Em
        // pausa".
        saida << "Em pausa"
              << (motivo.trimmed().isEmpty() ? QString() : QStringLiteral(": ") + motivo.simplified())
              << '\n';
        return CodigoSaida::kOk;
    case TInicioPausa::JaPausado:
        erro << "O terminal já estava em pausa desde "
             << terminal.Pausa().inicio.toString(QStringLiteral("dd/MM/yyyy HH:mm")) << ".\n";
        // Already paused still returns kOk, and the pause's start time goes to erro.
        return CodigoSaida::kOk;
    case TInicioPausa::SenhaEmMaos:
        break;
    }
    erro << "Há uma senha com este terminal: finalize-a (finish, noshow ou transfer) antes da pausa.\n";
    return CodigoSaida::kErro;
}

int Retoma(TTerminalAtendimento& terminal, QTextStream& saida, QTextStream& erro) {
    const std::optional<int> segundos = terminal.EncerraPausa();
    if (!segundos) {
        erro << "O terminal não estava em pausa.\n";
        return CodigoSaida::kNada;
    }
    // Example: 135 seconds print "Pausa encerrada após 2 min 15 s".
    saida << "Pausa encerrada após " << *segundos / 60 << " min " << *segundos % 60 << " s\n";
    return CodigoSaida::kOk;
}

// Logs the user in when one is given; false (and why) when the office asks for a login that did
// not happen.
bool Entra(TTerminalAtendimento& terminal, const TPedidoTerminal& pedido, QTextStream& erro) {
    // A given user is always logged in, even for read-only commands, and a failed login stops
    // every command. Without a user, queue and last always run, and the other commands run only
    // when the office requires no login.
    if (!pedido.usuario.isEmpty()) {
        if (terminal.Entra(pedido.usuario, pedido.senha))
            return true;
        erro << "Login ou senha incorretos (ou usuário inativo): nada foi feito.\n";
        return false;
    }
    if (kSoLeitura.contains(pedido.comando) || !terminal.ExigeLogin())
        return true;
    erro << "Este escritório pede o login do atendente: use --user LOGIN (a senha é lida da entrada "
            "padrão).\n";
    return false;
}

int ChamaNovamente(TTerminalAtendimento& terminal, QTextStream& saida, QTextStream& erro) {
    const TRechamada rechamada = terminal.ChamaNovamente();
    // Success prints the recalled ticket like call does. The limit case shows how many recalls
    // were made against the office's limit and returns kLimite.
    switch (rechamada.resultado) {
    case TRechamada::Resultado::Rechamada:
        saida << Identificacao(rechamada.chave, rechamada.linha) << '\n';
        return CodigoSaida::kOk;
    case TRechamada::Resultado::Limite:
        erro << "A senha " << rechamada.linha.trimmed() << " já foi chamada novamente "
             << rechamada.rechamadas << " vez(es): o limite do escritório é " << rechamada.limite
             << ". Se o cliente não veio, use noshow.\n";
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

QString ConfereArgumentosTerminal(const TPedidoTerminal& p_Pedido) {
    const QString& c = p_Pedido.comando;
    // Flags are checked against the command before arguments. --legivel is allowed only with last,
    // and a non-zero --justificativa only with finish and noshow.
    if (p_Pedido.legivel && c != QLatin1String("last"))
        return QStringLiteral("--legivel só vale para o comando last");
    if (p_Pedido.justificativa != 0 && c != QLatin1String("finish") && c != QLatin1String("noshow"))
        return QStringLiteral("--justificativa só vale para os comandos finish e noshow");
    if (c == QLatin1String("transfer")) {
        if (p_Pedido.argumentos.size() != 1)
            return QStringLiteral("transfer pede a sigla do tipo de destino (por exemplo: transfer PG)");
        const QString& sigla = p_Pedido.argumentos.front();
        // Only the length is checked: "PG" and "P1" pass, while "" and "ABC" fail. Whether the
        // acronym exists is left to Encaminha.
        if (sigla.isEmpty() || sigla.size() > 2)
            return QStringLiteral("sigla inválida: '%1' (uma ou duas letras)").arg(sigla);
    } else if (c != QLatin1String("pause") && !p_Pedido.argumentos.isEmpty()) {
        return QStringLiteral("argumento não reconhecido: %1").arg(p_Pedido.argumentos.front());
    }
    // An empty string means the request is acceptable.
    return QString();
}

int ExecutaComandoTerminal(TTerminalAtendimento& p_Terminal, const TPedidoTerminal& p_Pedido,
                           QTextStream& saida, QTextStream& erro) {
    const QString& comando = p_Pedido.comando;
    // AcompanhaDia runs first for every command, read-only ones included.
    p_Terminal.AcompanhaDia();
    // A terminal with no ticket types gets a warning, but the command still runs.
    if (p_Terminal.QtdeTipos() == 0)
        erro << "Aviso: o terminal " << p_Terminal.Id() << " não atende nenhum tipo de senha.\n";
    // kLogin is returned before any command runs, so a refused login changes nothing.
    if (!Entra(p_Terminal, p_Pedido, erro))
        return CodigoSaida::kLogin;
    if (comando == QLatin1String("queue"))
        return Fila(p_Terminal, saida);
    if (comando == QLatin1String("call"))
        return Chama(p_Terminal, saida, erro);
    if (comando == QLatin1String("start"))
        return Inicia(p_Terminal, saida, erro);
    if (comando == QLatin1String("finish") || comando == QLatin1String("noshow"))
        return Encerra(p_Terminal, comando == QLatin1String("noshow"), p_Pedido.justificativa, saida, erro);
    if (comando == QLatin1String("transfer"))
        return Encaminha(p_Terminal, p_Pedido.argumentos.value(0), saida, erro);
    if (comando == QLatin1String("pause"))
        return Pausa(p_Terminal, p_Pedido.argumentos.join(u' '), saida, erro);
    if (comando == QLatin1String("resume"))
        return Retoma(p_Terminal, saida, erro);
    if (comando == QLatin1String("recall"))
        return ChamaNovamente(p_Terminal, saida, erro);
    if (comando == QLatin1String("last")) {
        // last reads straight from the data module for this terminal and day, not through
        // TTerminalAtendimento. With --legivel the raw text is turned into key, ticket and state.
        // An empty result prints nothing but still returns kOk.
        const QString ultima =
            DMClient->UltimaSenhaChamadaNesteTerminal_QIR(p_Terminal.Id(), p_Terminal.Dia());
        const QString linha = p_Pedido.legivel ? UltimaLegivel(ultima) : ultima;
        if (!linha.isEmpty())
            saida << linha << '\n';
        return CodigoSaida::kOk;
    }
    // Reached for any name outside the chain above, including names EhComandoTerminal would
    // reject.
    erro << "Comando desconhecido: " << comando << '\n';
    return CodigoSaida::kUso;
}
