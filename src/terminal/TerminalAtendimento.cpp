/*
 * Implements the attendant terminal's work against the database through the process-wide DMClient,
 * DMServer and TAtend_SenhaCTR. Identifica turns the MAC address text into the terminal's key
 * (m_id), which every later query uses. AcompanhaDia keeps the server day that the ticket lookups
 * use. The ticket actions all start from SenhaEmMaos, which reads the last ticket called here on
 * the current day and, while one may remain, on the earlier day. Most database answers come back
 * as short coded texts, which the DoTexto parsers and the result enums translate; status changes
 * carry the logged-in user's key, or 0 when nobody is logged in.
 */
#include "TerminalAtendimento.h"

#include "data/ConexaoSQL.h"
#include "data/Provedores.h"
#include "data/firebird/PoolAnexos.h"
#include "data/udmDMClient.h"
#include "data/ufrmDMServer.h"
#include "environment/untInfoConexao.h"
#include "queue/untAtend_SenhaCTR.h"
#include "services/untLib_Funcoes.h"

#include <algorithm>

namespace {
// The status of a ticket whose customer never came when called.
const QString kStatusNaoCompareceu = QStringLiteral("N");
} // namespace

// Example: sigla "CA", numero "3" gives "CA-3 Preferencial" for a preferential ticket and "CA-3 "
// with a trailing space otherwise, which is why Encaminha trims it before logging.
QString TSenhaEmMaos::Linha() const {
    return sigla + u'-' + numero + u' ' + (preferencial ? QStringLiteral("Preferencial") : QString());
}

// With fewer than five '#' fields (empty text gives one) the default ticket with key 0 is
// returned, so Vazia() is true. Any non-blank third field means preferential. A key that does not
// parse as a number reads as 0, so that ticket also counts as empty.
TSenhaEmMaos TSenhaEmMaos::DoTexto(const QString& texto) {
    TSenhaEmMaos senha;
    const QStringList campos = texto.split(u'#');
    if (campos.size() < 5)
        return senha;
    senha.sigla = campos[0].trimmed();
    senha.numero = campos[1].trimmed();
    senha.preferencial = !campos[2].trimmed().isEmpty();
    senha.chave = campos[3].toInt();
    senha.status = campos[4].trimmed();
    return senha;
}

// The key and line always come from the ticket in hand, not from the text. Missing fields read as
// 0 through value(). An empty or unknown first field keeps SemChamada, which is how ChamaNovamente
// reports "nothing to recall" by passing empty text. Example: "L#3#3" gives Limite with 3 recalls
// of 3 allowed.
TRechamada TRechamada::DoTexto(const QString& texto, const TSenhaEmMaos& senha) {
    TRechamada rechamada;
    rechamada.chave = senha.chave;
    rechamada.linha = senha.Linha();
    const QStringList campos = texto.split(u'#');
    rechamada.rechamadas = campos.value(1).toInt();
    rechamada.limite = campos.value(2).toInt();
    const QString resultado = campos.value(0);
    if (resultado == QLatin1String("R"))
        rechamada.resultado = Resultado::Rechamada;
    else if (resultado == QLatin1String("L"))
        rechamada.resultado = Resultado::Limite;
    else if (resultado == QLatin1String("O"))
        rechamada.resultado = Resultado::Ocupada;
    return rechamada;
}

// The server clock defaults to DMServer's and can be replaced afterwards. The first day is
// whatever TInfoConexao already holds, and m_diaAnterior starts at the day before it so that a
// ticket called before midnight is still found. With no held date both are 0 until AcompanhaDia's
// first reading.
TTerminalAtendimento::TTerminalAtendimento(QString p_MacAddress)
    : LeDataHoraServidor([] { return DMServer->RetornaData_HoraServidor(); }), m_mac(std::move(p_MacAddress)),
      m_dia(TInfoConexao::DataHoraServidor), m_diaAnterior(m_dia > 0 ? DateOf(m_dia) - 1 : 0) {}

// The descriptive fields are cleared first so that a failed lookup leaves nothing from an earlier
// one. A known key whose row comes back empty still returns true, with the fields left empty.
bool TTerminalAtendimento::Identifica() {
    m_id = DMClient->RetornaIDTerminal(m_mac);
    m_descricao.clear();
    m_nomePainel.clear();
    m_modo.clear();
    m_qtdeTipos = 0;
    if (m_id <= 0)
        return false;
    const auto linha = DMClient->GetClientDataSet(
        gv_SQLConnection,
        QStringLiteral("SELECT M.DESCRICAO, M.ATENDIMENTO, (SELECT COUNT(*) FROM ATEND_TERM_TIPO T WHERE "
                       "T.ID_ATEND_TERM = M.ID_ATEND_TERM) AS TIPOS, (SELECT N.NOME FROM "
                       "SP_NOME_TERMINAL(M.ID_ATEND_TERM) N) "
                       "AS NOME, M.SITUACAO FROM ATEND_TERMINAL M WHERE M.ID_ATEND_TERM = ") +
            QString::number(m_id),
        QString(), QString(), false);
    // A terminal the office switched off (SITUACAO I) calls nothing: as if it were not registered.
    if (!linha->IsEmpty() && linha->FieldByName(QStringLiteral("SITUACAO")).AsString() == QLatin1String("I")) {
        // Resetting the key makes Registrado() false and makes Pausa() report no pause.
        m_id = 0;
        return false;
    }
    if (!linha->IsEmpty()) {
        m_descricao = linha->FieldByName(QStringLiteral("DESCRICAO")).AsString().trimmed();
        m_modo = linha->FieldByName(QStringLiteral("ATENDIMENTO")).AsString();
        m_qtdeTipos = linha->FieldByName(QStringLiteral("TIPOS")).AsInteger();
        m_nomePainel = linha->FieldByName(QStringLiteral("NOME")).AsString().trimmed();
    }
    return true;
}

// Only dates are compared, so a later reading on the same day is no change. Example: m_dia is
// 23:59 of day D and the reading is 00:01 of D+1, so mudou is true, m_diaAnterior becomes D and
// m_dia the new reading. The very first reading (m_dia 0) never reports a change; it only sets the
// earlier day to the day before.
bool TTerminalAtendimento::AcompanhaDia() {
    const TDateTime agora = LeDataHoraServidor();
    const bool mudou = m_dia != 0 && DateOf(agora) != DateOf(m_dia);
    if (mudou)
        GravaLog(QStringLiteral(
                     "Terminal %1: o dia do servidor mudou de %2 para %3; a fila passa a ser a do novo dia")
                     .arg(m_mac, DateToStr(DateOf(m_dia)), DateToStr(DateOf(agora))),
                 QStringLiteral("S"));
    if (m_dia == 0)
        m_diaAnterior = DateOf(agora) - 1; // started after midnight with a ticket still in hand
    else if (mudou)
        m_diaAnterior = DateOf(m_dia);
    m_dia = agora;
    // The process-wide value is written back so that other code reading
    // TInfoConexao::DataHoraServidor sees the same day.
    TInfoConexao::DataHoraServidor = agora;
    return mudou;
}

QStringList TTerminalAtendimento::Fila() const {
    return TAtend_SenhaCTR::RetornaListaSenhas(m_mac, m_id, m_modo);
}

TAtend_SenhaCTR::TListaResumida TTerminalAtendimento::CabecaDaFila(int p_Linhas) const {
    return TAtend_SenhaCTR::RetornaCabecaListaSenhas(m_mac, m_modo, p_Linhas);
}

// m_diaAnterior is mutable so that this const reader can stop asking about the earlier day once
// nothing is left there.
TSenhaEmMaos TTerminalAtendimento::SenhaEmMaos() const {
    TSenhaEmMaos senha = TSenhaEmMaos::DoTexto(DMClient->UltimaSenhaChamadaNesteTerminal_QIR(m_id, Dia()));
    // A ticket called before midnight is still this terminal's until it is finished; once none
    // is left on that day, the day is not asked again.
    if (senha.Vazia() && m_diaAnterior > 0) {
        senha = TSenhaEmMaos::DoTexto(DMClient->UltimaSenhaChamadaNesteTerminal_QIR(m_id, m_diaAnterior));
        if (senha.Vazia())
            m_diaAnterior = 0;
    }
    return senha;
}

// The order matters: a paused terminal calls nothing, and a ticket in hand blocks a new call. Only
// then is the next ticket called.
TChamada TTerminalAtendimento::ChamaProxima() {
    TChamada chamada;
    if (Pausa().ativa) {
        chamada.resultado = TChamada::Resultado::EmPausa;
        return chamada;
    }
    const TSenhaEmMaos emMaos = SenhaEmMaos();
    if (!emMaos.Vazia()) {
        // One ticket at a time: another call would leave this one without an end.
        chamada.resultado = TChamada::Resultado::SenhaEmMaos;
        chamada.chave = emMaos.chave;
        chamada.linha = emMaos.Linha();
        return chamada;
    }
    chamada.linha = TAtend_SenhaCTR::ChamaProximaSenha(m_mac, chamada.chave, m_id, m_modo);
    // When no key came back, one ordered entry of the queue is peeked to tell an empty queue
    // (FilaVazia) from a queue whose call did not happen now (Ocupada).
    if (chamada.chave > 0)
        chamada.resultado = TChamada::Resultado::Chamada;
    else
        chamada.resultado = TAtend_SenhaCTR::CabecaEmOrdem(m_mac, m_modo, 1).entradas.isEmpty()
                                ? TChamada::Resultado::FilaVazia
                                : TChamada::Resultado::Ocupada;
    return chamada;
}

bool TTerminalAtendimento::IniciaAtendimento() {
    const TSenhaEmMaos emMaos = SenhaEmMaos();
    // Only a ticket in the called state ("A") may start. With no ticket, or one already in
    // attendance, it returns false without writing anything.
    if (emMaos.Vazia() || emMaos.status != QLatin1String("A"))
        return false;
    return DMClient->DefineStatusSenha(emMaos.chave, QStringLiteral("E"), 0, IdColaborador());
}

TFimSenha TTerminalAtendimento::Finaliza(int p_Justificativa) {
    return Encerra(QStringLiteral("F"), p_Justificativa, false);
}

TFimSenha TTerminalAtendimento::NaoCompareceu(int p_Justificativa) {
    return Encerra(kStatusNaoCompareceu, p_Justificativa, true);
}

// Shared by Finaliza and NaoCompareceu. p_SoChamada refuses a ticket already in attendance, since
// a no-show only fits a ticket that was called. A given justification must be one of the active
// ones. Zero or below counts as none, which is refused only when the office requires one. A failed
// write is reported as SemSenha.
TFimSenha TTerminalAtendimento::Encerra(const QString& p_Status, int p_Justificativa, bool p_SoChamada) {
    const TSenhaEmMaos emMaos = SenhaEmMaos();
    if (emMaos.Vazia() || (p_SoChamada && emMaos.EmAtendimento()))
        return TFimSenha::SemSenha;
    if (p_Justificativa > 0) {
        const QList<TJustificativa> ativas = Justificativas();
        if (std::none_of(ativas.cbegin(), ativas.cend(),
                         [&](const TJustificativa& j) { return j.id == p_Justificativa; }))
            return TFimSenha::JustificativaInvalida;
    } else if (ExigeJustificativa()) {
        return TFimSenha::FaltaJustificativa;
    }
    return DMClient->DefineStatusSenha(emMaos.chave, p_Status, p_Justificativa, IdColaborador())
               ? TFimSenha::Feito
               : TFimSenha::SemSenha;
}

TTransferencia TTerminalAtendimento::Encaminha(const QString& p_Sigla) {
    const TSenhaEmMaos emMaos = SenhaEmMaos();
    if (emMaos.Vazia())
        return TTransferencia::SemSenha;
    // The database answers with one letter; any other answer, including empty text, reads as
    // SemSenha. Only a completed transfer is logged.
    const QString r = DMClient->TransfereSenha(emMaos.chave, m_id, p_Sigla, IdColaborador());
    if (r == QLatin1String("T")) {
        GravaLog(QStringLiteral("Terminal %1: senha %2 encaminhada para %3")
                     .arg(m_mac, emMaos.Linha().trimmed(), p_Sigla),
                 QStringLiteral("S"));
        return TTransferencia::Transferida;
    }
    if (r == QLatin1String("S"))
        return TTransferencia::SiglaDesconhecida;
    if (r == QLatin1String("I"))
        return TTransferencia::MesmaFila;
    if (r == QLatin1String("O"))
        return TTransferencia::Ocupada;
    return TTransferencia::SemSenha;
}

QList<TTipoDestino> TTerminalAtendimento::TiposDestino() const {
    // Types without letters are left out because Encaminha can only name a destination by its
    // letters.
    const auto tipos = DMClient->GetClientDataSet(
        gv_SQLConnection,
        QStringLiteral("SELECT SIGLA, TITULO FROM ATEND_TIPO WHERE SITUACAO = 'A' AND SIGLA IS NOT NULL "
                       "ORDER BY ORDEM, ID_ATEND_TIPO"),
        QString(), QString(), false);
    QList<TTipoDestino> lista;
    for (tipos->First(); !tipos->Eof(); tipos->Next())
        lista.append({tipos->Fields(0).AsString().trimmed(), tipos->Fields(1).AsString().trimmed()});
    return lista;
}

TPausa TTerminalAtendimento::Pausa() const {
    TPausa pausa;
    if (m_id <= 0)
        return pausa;
    // An open pause is a row with no FIM; when there are several, the first row read is used.
    const auto linha = DMClient->GetClientDataSet(
        gv_SQLConnection,
        QStringLiteral("SELECT MOTIVO, INICIO FROM ATEND_PAUSA WHERE ID_ATEND_TERM = %1 AND FIM IS NULL")
            .arg(m_id),
        QString(), QString(), false);
    if (!linha->IsEmpty()) {
        pausa.ativa = true;
        pausa.motivo = linha->Fields(0).AsString().trimmed();
        pausa.inicio = ParaQDateTime(linha->Fields(1).AsDateTime());
    }
    return pausa;
}

TInicioPausa TTerminalAtendimento::IniciaPausa(const QString& p_Motivo) {
    // The column holds 100 characters; a longer reason is cut rather than refused.
    const QString r = DMClient->IniciaPausa(m_id, IdColaborador(), p_Motivo.simplified().left(100));
    // An answer starting with "S" means a ticket is in hand and one starting with "J" means the
    // terminal is already paused. Any other answer counts as paused, and the log gets the full
    // simplified reason, not the one cut to 100 characters.
    if (r.startsWith(u'S'))
        return TInicioPausa::SenhaEmMaos;
    if (r.startsWith(u'J'))
        return TInicioPausa::JaPausado;
    GravaLog(QStringLiteral("Terminal %1: pausa iniciada (%2)").arg(m_mac, p_Motivo.simplified()),
             QStringLiteral("S"));
    return TInicioPausa::Pausado;
}

std::optional<int> TTerminalAtendimento::EncerraPausa() {
    // The answer is "R#seconds#extra". Anything not starting with "R" means no open pause.
    // Example: "R#90#x" returns 90 and logs "x" as given.
    const QStringList campos = DMClient->EncerraPausa(m_id).split(u'#');
    if (campos.value(0) != QLatin1String("R"))
        return std::nullopt;
    const int segundos = campos.value(1).toInt();
    GravaLog(QStringLiteral("Terminal %1: pausa encerrada após %2 s (%3)")
                 .arg(m_mac)
                 .arg(segundos)
                 .arg(campos.value(2)),
             QStringLiteral("S"));
    return segundos;
}

bool TTerminalAtendimento::ExigeLogin() const {
    const auto linha = DMClient->GetClientDataSet(
        gv_SQLConnection,
        QStringLiteral("SELECT FIRST 1 LOGIN_ATENDENTE FROM ATEND_PARAMETRO ORDER BY ID_ATEND_PARAM"),
        QString(), QString(), false);
    // Only the first parameter row by key counts; a missing row, or any value other than "S",
    // means no login.
    return !linha->IsEmpty() && linha->Fields(0).AsString() == QLatin1String("S");
}

bool TTerminalAtendimento::ExigeJustificativa() const {
    // TQIR's parameters are fetched again before each read of the flag rather than held here.
    TQIR::GetParametrosQIR();
    return TQIR::JustificarSenha;
}

QList<TJustificativa> TTerminalAtendimento::Justificativas() const {
    const auto linhas = DMClient->GetClientDataSet(
        gv_SQLConnection,
        QStringLiteral("SELECT ID_ATEND_JUST, DESCRICAO FROM ATEND_JUSTIFICATIVA WHERE SITUACAO = 'A' "
                       "ORDER BY ID_ATEND_JUST"),
        QString(), QString(), false);
    QList<TJustificativa> lista;
    for (linhas->First(); !linhas->Eof(); linhas->Next())
        lista.append({linhas->Fields(0).AsInteger(), linhas->Fields(1).AsString().trimmed()});
    return lista;
}

bool TTerminalAtendimento::Entra(const QString& p_Login, const QByteArray& p_Senha) {
    // The previous user is dropped first, so a refused or throwing authentication leaves nobody
    // logged in. The check runs on a connection taken from the global pool with the server
    // connection's parameters.
    m_usuario.reset();
    TAnexoDoPool anexo = TPoolAnexos::Global().Obtem(DMServer->SQLConnectionServer->Parametros);
    m_usuario = AutenticaUsuario(*anexo, p_Login, p_Senha);
    GravaLog(m_usuario ? QStringLiteral("Terminal %1: %2 entrou").arg(m_mac, p_Login)
                       : QStringLiteral("Terminal %1: login recusado para %2").arg(m_mac, p_Login),
             QStringLiteral("S"));
    return m_usuario.has_value();
}

TRechamada TTerminalAtendimento::ChamaNovamente() {
    const TSenhaEmMaos emMaos = SenhaEmMaos();
    // Only a called ticket not yet in attendance can be recalled. Otherwise the empty text yields
    // SemChamada, with the key of the ticket in hand or 0 when there is none.
    if (emMaos.Vazia() || emMaos.EmAtendimento())
        return TRechamada::DoTexto(QString(), emMaos);
    return TRechamada::DoTexto(DMClient->RechamaSenha(emMaos.chave, m_id), emMaos);
}

bool TTerminalAtendimento::PodeChamarNovamente(const TSenhaEmMaos& senha) const {
    if (senha.Vazia() || senha.EmAtendimento())
        return false;
    // As the recall procedure counts and limits them.
    const auto linha = DMClient->GetClientDataSet(
        gv_SQLConnection,
        QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM ATEND_CHAMADA C WHERE C.ID_ATEND_SENHA = %1 AND C.TIPO = "
            "'R') AS FEITAS, L.LIMITE FROM SP_LIMITE_RECHAMADAS L")
            .arg(senha.chave),
        QString(), QString(), false);
    // Example: 2 recalls done with a limit of 3 gives true; 3 of 3 gives false. With no row from
    // the limit procedure it is false.
    return !linha->IsEmpty() && linha->Fields(0).AsInteger() < linha->Fields(1).AsInteger();
}
