/*
 * Reads everything the call display needs in one read-only transaction on a pooled attachment: the
 * latest rows of today's call log, the count of tickets still waiting without a counter, and the
 * office's name. When asked, it then reads the wait per service from a queue snapshot on the same
 * attachment. The rows come back newest first, and rows with the same timestamp are put in a fixed
 * order, so that two readings of the same rows list them the same way.
 */
#include "LeituraPainel.h"

#include "data/firebird/PoolAnexos.h"
#include "data/firebird/Transacao.h"
#include "platform/DataHora.h"

#include <algorithm>

namespace {

// The latest calls by the descending index on the time; ties (one timestamp) are ordered here.
const QString kChamadas = QStringLiteral(
    "SELECT FIRST %1 C.ID_ATEND_CHAMADA, C.ID_ATEND_SENHA, C.SIGLA_SENHA, C.NUMERO_SENHA, C.PREFERENCIAL, "
    "C.NOME_TERMINAL, C.TIPO, C.MOMENTO, DATEDIFF(SECOND FROM C.MOMENTO TO CURRENT_TIMESTAMP) "
    "FROM ATEND_CHAMADA C WHERE C.MOMENTO >= CURRENT_DATE ORDER BY C.MOMENTO DESC");

const QString kAguardandoEEmpresa = QStringLiteral(
    "SELECT (SELECT COUNT(*) FROM ATEND_SENHA A WHERE A.DATA_SENHA = CURRENT_DATE AND A.STATUS = 'A' AND "
    "A.ID_ATEND_TERM IS NULL), (SELECT E.FANTASIA FROM EMPRESA E WHERE E.ID_EMPRESA = 1) FROM RDB$DATABASE");

// Maps one row by column position, so the field numbers here must follow the SELECT list of
// kChamadas. Text columns are trimmed of surrounding blanks, and field 8 is the call's age in
// seconds by the server's clock.
TChamadaPainel Chamada(const TDataSet& linha) {
    TChamadaPainel c;
    c.id = linha.Fields(0).AsInteger();
    c.senha = linha.Fields(1).AsInteger();
    c.sigla = linha.Fields(2).AsString().trimmed();
    c.numero = linha.Fields(3).AsString().trimmed();
    c.preferencial = linha.Fields(4).AsInteger() == 1;
    c.terminal = linha.Fields(5).AsString().trimmed();
    c.rechamada = linha.Fields(6).AsString() == u'R';
    c.momento = ParaQDateTime(linha.Fields(7).AsDateTime()).toMSecsSinceEpoch();
    c.idadeSegundos = linha.Fields(8).AsInteger();
    return c;
}

} // namespace

TLeituraPainel LePainel(const TParametrosConexao& p_Parametros, bool p_Espera) {
    TAnexoDoPool anexo = TPoolAnexos::Global().Obtem(p_Parametros);
    TTransacao transacao(*anexo, TAcessoTransacao::SomenteLeitura);
    TLeituraPainel leitura;
    // kChamadasLidas (30) fills the FIRST clause, and only rows from today's midnight on qualify,
    // so right after midnight the list starts empty.
    TDataSet chamadas = transacao.Consulta(kChamadas.arg(TLeituraPainel::kChamadasLidas));
    for (chamadas.First(); !chamadas.Eof(); chamadas.Next())
        leitura.chamadas.push_back(Chamada(chamadas));
    // Ties on momento put the larger id first: ids 41 and 42 with the same millisecond come out
    // 42, 41, giving DaLeitura the same newest-first order on every reading.
    std::stable_sort(leitura.chamadas.begin(), leitura.chamadas.end(), [](const auto& a, const auto& b) {
        return a.momento != b.momento ? a.momento > b.momento : a.id > b.id;
    });
    const TDataSet resto = transacao.Consulta(kAguardandoEEmpresa);
    leitura.aguardando = resto.Fields(0).AsInteger();
    leitura.empresa = resto.Fields(1).AsString().trimmed();
    // The transaction is committed before the optional queue snapshot, which is read on the same
    // attachment but outside this transaction object.
    transacao.Commit();
    if (p_Espera)
        leitura.esperas = EsperaPorServico(LeFotoFila(*anexo));
    return leitura;
}
