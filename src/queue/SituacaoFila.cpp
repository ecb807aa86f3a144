/*
 * Reads the day's queue from the database into a photo and predicts each waiting ticket's place
 * and wait from it. LeFotoFila reads today's tickets, types, counters, calls, pauses and published
 * range in one read-only transaction, then runs PreveFila in memory. PreveFila decides which
 * counters are serving now, replays their calls to estimate waits, and stores a TLugarNaFila by
 * key. The ticket page looks up tickets by token in the same photo, falling back to a query for
 * other days. LeDiaFechado reads a past day the same way, without a prediction.
 */
#include "SituacaoFila.h"

#include "data/firebird/Anexo.h"
#include "data/firebird/PoolAnexos.h"
#include "data/firebird/Transacao.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <set>

namespace {

// A counter serves now when it holds a ticket, or when it is not paused, did something (a call,
// a start, a finish, the end of a pause) within kAtivoS and has not left a ticket it could call
// waiting longer than kOciosoS since then. The paused and the idle ones call nobody: a ticket
// that only they serve gets no time at all.
constexpr int kAtivoS = 3600;
// Example: a counter whose last sign of life was 10:00, while a ticket it offers was issued at
// 9:50 and is still waiting. At 10:16, 16 min have passed since the later of the two, which is
// more than 900 s, so the counter counts as idle.
constexpr int kOciosoS = 900;

// NULL becomes -1, the value used throughout for a start, end or pause end that has not happened.
int SegundosOuMenosUm(const TField& f) {
    return f.IsNull() ? -1 : static_cast<int>(f.AsLargeInt());
}

TSenhaEmEspera Aguardando(const TSenhaDoDia& s) {
    return {s.chave, s.fila, s.numero, s.preferencial};
}

// A ticket with status 'A' and a counter has been called (EstadoDe reports it as Chamada), so it
// is no longer waiting.
bool EsperaChamada(const TSenhaDoDia& s) {
    return s.status == u'A' && s.terminal == 0;
}

std::vector<TSenhaEmEspera> ListaAguardando(const TFotoFila& foto) {
    std::vector<TSenhaEmEspera> lista;
    for (const TSenhaDoDia& s : foto.senhas)
        if (EsperaChamada(s))
            lista.push_back(Aguardando(s));
    return lista;
}

// The title comes from the ticket's type key first, then from the active type whose sigla matches
// the ticket's queue. Failing both, it is the ticket's own sigla.
QString Servico(const TFotoFila& foto, const TSenhaDoDia& s) {
    if (const auto t = foto.titulosTipos.find(s.tipo); t != foto.titulosTipos.end())
        return t->second;
    const auto t = foto.titulosSiglas.find(s.fila);
    return t != foto.titulosSiglas.end() ? t->second : s.sigla;
}

// Any status letter other than those listed, and other than 'A', is reported as Encerrada.
TSituacaoSenha::Estado EstadoDe(const TSenhaDoDia& s) {
    using E = TSituacaoSenha::Estado;
    if (s.status == u'I')
        return E::NaoImpressa;
    if (s.status == u'F')
        return E::Finalizada;
    if (s.status == u'E')
        return E::EmAtendimento;
    if (s.status == u'X')
        return E::Cancelada;
    if (s.status == u'N')
        return E::NaoCompareceu;
    if (s.status != u'A')
        return E::Encerrada;
    return s.terminal != 0 ? E::Chamada : E::Aguardando;
}

// The calls and recalls of the photo's day, and its pauses with any still open, in seconds of
// that day.
void LeChamadasEPausas(TTransacao& transacao, TFotoFila& foto) {
    // Times are seconds from the day's midnight, and the day is the range [midnight, next
    // midnight). A pause that began the evening before but had not ended by midnight is also read,
    // with a negative start. A call whose TIPO is 'R' is a recall.
    const QDateTime inicio(foto.dia, QTime(0, 0));
    const QDateTime fim = inicio.addDays(1);
    TDataSet chamadas = transacao.Consulta(
        QStringLiteral("SELECT ID_ATEND_TERM, DATEDIFF(SECOND FROM CAST(? AS TIMESTAMP) TO MOMENTO), "
                       "ID_ATEND_SENHA, TIPO FROM ATEND_CHAMADA WHERE MOMENTO >= ? AND MOMENTO < ?"),
        {inicio, inicio, fim});
    for (chamadas.First(); !chamadas.Eof(); chamadas.Next())
        foto.chamadas.push_back({chamadas.Fields(0).AsInteger(), chamadas.Fields(1).AsInteger(),
                                 chamadas.Fields(2).AsInteger(), chamadas.Fields(3).AsString() == u'R'});
    TDataSet pausas = transacao.Consulta(
        QStringLiteral("SELECT ID_ATEND_TERM, DATEDIFF(SECOND FROM CAST(? AS TIMESTAMP) TO INICIO), "
                       "DATEDIFF(SECOND FROM CAST(? AS TIMESTAMP) TO FIM) FROM ATEND_PAUSA "
                       "WHERE INICIO < ? AND (FIM IS NULL OR FIM >= ?)"),
        {inicio, inicio, fim, inicio});
    for (pausas.First(); !pausas.Eof(); pausas.Next())
        foto.pausas.push_back(
            {pausas.Fields(0).AsInteger(), pausas.Fields(1).AsInteger(), SegundosOuMenosUm(pausas.Fields(2))});
}

} // namespace

// Exactly 32 lowercase hexadecimal characters. LeSituacaoSenha checks this before any database
// access.
bool TokenValido(const QString& token) {
    static const QRegularExpression formato(QStringLiteral("^[0-9a-f]{32}$"));
    return formato.match(token).hasMatch();
}

namespace {

// Every ticket of the day, in key order.
void LeSenhas(TTransacao& transacao, TFotoFila& foto) {
    // A missing queue sigla falls back to the ticket's sigla, an empty status is read as 'A', and
    // a NULL issue time becomes 0. porToken stores the index the ticket is about to take in
    // foto.senhas.
    TDataSet senhas = transacao.Consulta(
        QStringLiteral(
            "SELECT ID_ATEND_SENHA, ID_ATEND_TIPO, SIGLA_SENHA, NUMERO_SENHA, PREFERENCIAL, STATUS, "
            "ID_ATEND_TERM, TOKEN_SENHA, COALESCE(SIGLA_FILA, SIGLA_SENHA), DATEDIFF(SECOND FROM TIME "
            "'00:00:00' TO HORA_ATEND), "
            "DATEDIFF(SECOND FROM TIME '00:00:00' TO HORA_FIM_ATEND), "
            "DATEDIFF(SECOND FROM TIME '00:00:00' TO HORA_SENHA) "
            "FROM ATEND_SENHA WHERE DATA_SENHA = ? ORDER BY ID_ATEND_SENHA"),
        {foto.dia});
    foto.senhas.reserve(static_cast<size_t>(senhas.RecordCount()));
    for (senhas.First(); !senhas.Eof(); senhas.Next()) {
        TSenhaDoDia s;
        s.chave = senhas.Fields(0).AsInteger();
        s.tipo = senhas.Fields(1).AsInteger();
        s.sigla = senhas.Fields(2).AsString().trimmed();
        s.numero = senhas.Fields(3).AsInteger();
        s.preferencial = senhas.Fields(4).AsInteger();
        const QString status = senhas.Fields(5).AsString().trimmed();
        s.status = status.isEmpty() ? QChar(u'A') : status[0];
        s.terminal = senhas.Fields(6).AsInteger();
        s.token = senhas.Fields(7).AsString().trimmed();
        s.fila = senhas.Fields(8).AsString().trimmed();
        s.inicio = SegundosOuMenosUm(senhas.Fields(9));
        s.fim = SegundosOuMenosUm(senhas.Fields(10));
        s.emissao = std::max(0, SegundosOuMenosUm(senhas.Fields(11)));
        if (!s.token.isEmpty())
            foto.porToken.insert(s.token, static_cast<int>(foto.senhas.size()));
        foto.senhas.push_back(s);
    }
}

// The service titles, and the terminals with their modes, types and names as they are now.
void LeTiposETerminais(TTransacao& transacao, TFotoFila& foto) {
    // Every type gets a title by key. Only types with situation 'A' enter titulosSiglas, which
    // both the title fallback and EsperaPorServico use.
    TDataSet tipos =
        transacao.Consulta(QStringLiteral("SELECT ID_ATEND_TIPO, SIGLA, TITULO, SITUACAO FROM ATEND_TIPO"));
    for (tipos.First(); !tipos.Eof(); tipos.Next()) {
        const QString titulo = tipos.Fields(2).AsString().trimmed();
        foto.titulosTipos[tipos.Fields(0).AsInteger()] = titulo;
        if (tipos.Fields(3).AsString() == u'A')
            foto.titulosSiglas[tipos.Fields(1).AsString().trimmed()] = titulo;
    }
    // The joins give one row per counter and type, ordered by counter, so a change of id starts a
    // new counter. A counter with no type gives one row with a NULL sigla and keeps an empty list.
    TDataSet terminais = transacao.Consulta(QStringLiteral(
        "SELECT TM.ID_ATEND_TERM, TM.ATENDIMENTO, TP.SIGLA, (SELECT NOME FROM "
        "SP_NOME_TERMINAL(TM.ID_ATEND_TERM)) "
        "FROM ATEND_TERMINAL TM LEFT JOIN ATEND_TERM_TIPO TT ON TT.ID_ATEND_TERM = TM.ID_ATEND_TERM "
        "LEFT JOIN ATEND_TIPO TP ON TP.ID_ATEND_TIPO = TT.ID_ATEND_TIPO ORDER BY TM.ID_ATEND_TERM"));
    for (terminais.First(); !terminais.Eof(); terminais.Next()) {
        const int id = terminais.Fields(0).AsInteger();
        if (foto.terminais.empty() || foto.terminais.back().id != id) {
            foto.terminais.push_back({id, terminais.Fields(1).AsString().trimmed(), {}});
            foto.nomesTerminais[id] = terminais.Fields(3).AsString().trimmed();
        }
        if (!terminais.Fields(2).IsNull())
            foto.terminais.back().siglas << terminais.Fields(2).AsString().trimmed();
    }
}

} // namespace

// The range is the single row with key 1. Without it, the default TFaixaErro is returned.
TFaixaErro LeFaixa(TTransacao& transacao) {
    const TDataSet faixa = transacao.Consulta(QStringLiteral(
        "SELECT BAIXO, ALTO, DIAS FROM ATEND_ESTIMATIVA_FAIXA WHERE ID_ATEND_ESTIMATIVA_FAIXA = 1"));
    if (faixa.IsEmpty())
        return {};
    return {faixa.Fields(0).Value().toDouble(), faixa.Fields(1).Value().toDouble(), faixa.Fields(2).AsInteger()};
}

// Every part is read in one transaction, which is committed before the prediction, because
// PreveFila works only on the photo in memory. contador is the sum of the types' counters and
// relacao is the office's ratio parameter.
TFotoFila LeFotoFila(TAnexo& anexo) {
    TTransacao transacao(anexo, TAcessoTransacao::SomenteLeitura);
    TFotoFila foto;
    const TDataSet agora = transacao.Consulta(
        QStringLiteral("SELECT CURRENT_DATE, DATEDIFF(SECOND FROM TIME '00:00:00' TO CURRENT_TIME), "
                       "(SELECT SUM(T.CONTADOR_ATENDIMENTO) FROM ATEND_TIPO T), "
                       "(SELECT P.RELACAO_PREF_NORMAL FROM ATEND_PARAMETRO P WHERE P.ID_ATEND_PARAM = 1) "
                       "FROM RDB$DATABASE"));
    foto.dia = agora.Fields(0).Value().toDate();
    foto.agora = agora.Fields(1).AsInteger();
    foto.contador = agora.Fields(2).AsInteger();
    foto.relacao = agora.Fields(3).AsInteger();
    LeSenhas(transacao, foto);
    LeTiposETerminais(transacao, foto);
    LeChamadasEPausas(transacao, foto);
    foto.faixa = LeFaixa(transacao);
    transacao.Commit();
    PreveFila(foto);
    return foto;
}

// agora is set to the end of the day. No counter run, range or prediction is read, and the
// caller's transaction is neither committed nor rolled back here. With no parameter row the ratio
// is 0.
TFotoFila LeDiaFechado(TTransacao& transacao, const QDate& dia) {
    TFotoFila foto;
    foto.dia = dia;
    foto.agora = 24 * 3600;
    const TDataSet relacao = transacao.Consulta(
        QStringLiteral("SELECT RELACAO_PREF_NORMAL FROM ATEND_PARAMETRO WHERE ID_ATEND_PARAM = 1"));
    foto.relacao = relacao.IsEmpty() ? 0 : relacao.Fields(0).AsInteger();
    LeSenhas(transacao, foto);
    LeTiposETerminais(transacao, foto);
    LeChamadasEPausas(transacao, foto);
    return foto;
}

namespace {

// What the day tells of each counter: its ticket in hand, its last sign of life, an open pause.
struct TAtividadeTerminais {
    std::map<int, const TSenhaDoDia*> naMao;
    std::map<int, int> ultima;
    std::set<int> emPausa;
    std::map<int, int> chamadaDe; // ticket -> its latest call
};

// A counter's last sign is the latest of: the start or end of tickets it has had, its calls and
// recalls, and the ends of its closed pauses. An open pause marks it as paused. If several tickets
// are in hand at one counter, the one with the highest key wins. chamadaDe keeps each ticket's
// latest first call and ignores recalls.
TAtividadeTerminais AtividadeTerminais(const TFotoFila& foto) {
    TAtividadeTerminais a;
    const auto marca = [&](int terminal, int momento) {
        const auto u = a.ultima.try_emplace(terminal, momento).first;
        u->second = std::max(u->second, momento);
    };
    for (const TSenhaDoDia& s : foto.senhas) {
        if (s.terminal == 0)
            continue;
        if (s.status == u'A' || s.status == u'E')
            a.naMao[s.terminal] = &s;
        marca(s.terminal, std::max(s.inicio, s.fim));
    }
    for (const TChamadaFeita& c : foto.chamadas) {
        marca(c.terminal, c.momento);
        if (!c.rechamada) {
            const auto d = a.chamadaDe.try_emplace(c.senha, c.momento).first;
            d->second = std::max(d->second, c.momento);
        }
    }
    for (const TPausaFeita& p : foto.pausas) {
        if (p.fim < 0)
            a.emPausa.insert(p.terminal);
        else
            marca(p.terminal, p.fim);
    }
    return a;
}

// The counter's situation now, or none when it is paused or idle.
std::optional<TTerminalAgora> TerminalServindo(const TFotoFila& foto, const TTerminalFila& t,
                                               const TAtividadeTerminais& a,
                                               const std::vector<TSenhaEmEspera>& aguardando,
                                               const std::map<int, int>& emissao) {
    // A counter holding a ticket is busy from that ticket's latest call, or from its start when no
    // call is recorded. Otherwise it must have shown a sign within the last hour: at 15:00, a last
    // sign at 13:50 is 4200 s old, so the counter is left out. The `at` lookups find every key,
    // since the issue-time map holds all the photo's tickets.
    if (a.emPausa.count(t.id))
        return std::nullopt;
    TTerminalAgora agora;
    if (const auto mao = a.naMao.find(t.id); mao != a.naMao.end()) {
        agora.ocupado = true;
        agora.sigla = mao->second->fila;
        const auto chamada = a.chamadaDe.find(mao->second->chave);
        agora.desde = chamada != a.chamadaDe.end() ? chamada->second : mao->second->inicio;
        return agora;
    }
    const auto ultima = a.ultima.find(t.id);
    if (ultima == a.ultima.end() || ultima->second < foto.agora - kAtivoS)
        return std::nullopt;
    for (const TSenhaEmEspera& s : aguardando)
        if (TerminalOferece(t, s) && foto.agora - std::max(emissao.at(s.chave), ultima->second) > kOciosoS)
            return std::nullopt; // it lets what it could call wait: nobody is there
    return agora;
}

} // namespace

// Finished tickets with a consistent start and end feed the service times, each with its latest
// call. Only counters serving now take part in the replay that produces waits. Positions ahead
// count against every counter of the photo, paused or not. A ticket the replay did not reach and
// that no serving counter offers gets {0, false, true}; one the replay missed but some counter
// offers keeps the default wait. The naive figure divides by the number of serving counters that
// offer the ticket.
void PreveFila(TFotoFila& foto) {
    const std::vector<TSenhaEmEspera> aguardando = ListaAguardando(foto);
    const TAtividadeTerminais atividade = AtividadeTerminais(foto);
    std::vector<TAtendimentoFeito> feitos;
    std::map<int, TSenhaDoCiclo> doCiclo;
    std::map<int, int> emissao;
    for (const TSenhaDoDia& s : foto.senhas) {
        emissao[s.chave] = s.emissao;
        doCiclo[s.chave] = {s.fila, s.emissao, s.fim};
        if (s.status == u'F' && s.inicio >= 0 && s.fim >= s.inicio) {
            const auto chamada = atividade.chamadaDe.find(s.chave);
            feitos.push_back({s.fila, s.inicio, s.fim, chamada != atividade.chamadaDe.end() ? chamada->second : -1});
        }
    }
    const TTemposAtendimento tempos(feitos, foto.agora, CiclosDoDia(foto.chamadas, foto.pausas, doCiclo));
    std::vector<TTerminalFila> terminais;
    std::vector<TTerminalAgora> situacoes;
    for (const TTerminalFila& t : foto.terminais)
        if (const auto agora = TerminalServindo(foto, t, atividade, aguardando, emissao)) {
            terminais.push_back(t);
            situacoes.push_back(*agora);
        }
    const std::map<int, TEstimativa> chamadas =
        ReproduzChamadas(aguardando, terminais, situacoes, foto.contador, foto.relacao, tempos, foto.agora);
    const std::map<int, TPosicaoFila> posicoes =
        PosicoesNaFila(aguardando, foto.terminais, foto.contador, foto.relacao);
    foto.previsao.clear();
    for (const TSenhaEmEspera& s : aguardando) {
        TLugarNaFila& lugar = foto.previsao[s.chave];
        lugar.aFrente = static_cast<int>(posicoes.at(s.chave).aFrente.size());
        const auto oferecem = std::count_if(terminais.begin(), terminais.end(),
                                            [&](const TTerminalFila& t) { return TerminalOferece(t, s); });
        if (const auto c = chamadas.find(s.chave); c != chamadas.end())
            lugar.espera = c->second;
        else if (oferecem == 0)
            lugar.espera = {0, false, true};
        lugar.ingenua = EstimativaIngenua(lugar.aFrente, tempos.Medio(s.sigla), static_cast<int>(oferecem));
    }
}

// A key with no prediction, such as a ticket not waiting, gives the default TLugarNaFila.
TLugarNaFila LugarNaFila(const TFotoFila& foto, int chave) {
    const auto lugar = foto.previsao.find(chave);
    return lugar != foto.previsao.end() ? lugar->second : TLugarNaFila{};
}

// Each call takes an attachment from the pool and reads a whole photo to answer for one key.
TLugarNaFila LeLugarNaFila(const TParametrosConexao& parametros, int chave) {
    TAnexoDoPool anexo = TPoolAnexos::Global().Obtem(parametros);
    return LugarNaFila(LeFotoFila(*anexo), chave);
}

// Only today's tickets are found here. The counter's name falls back to "Terminal N", and the
// place, wait and range are filled only while the ticket is waiting.
std::optional<TSituacaoSenha> SituacaoNaFoto(const TFotoFila& foto, const QString& token) {
    const auto i = foto.porToken.constFind(token);
    if (i == foto.porToken.cend())
        return std::nullopt;
    const TSenhaDoDia& s = foto.senhas[static_cast<size_t>(*i)];
    TSituacaoSenha r;
    r.estado = EstadoDe(s);
    r.sigla = s.sigla;
    r.numero = s.numero;
    r.preferencial = s.preferencial == 1;
    r.servico = Servico(foto, s);
    r.dia = foto.dia;
    if (s.terminal != 0) {
        const auto nome = foto.nomesTerminais.find(s.terminal);
        r.guiche =
            nome != foto.nomesTerminais.end() ? nome->second : QStringLiteral("Terminal %1").arg(s.terminal);
    }
    if (r.estado == TSituacaoSenha::Estado::Aguardando) {
        const TLugarNaFila lugar = LugarNaFila(foto, s.chave);
        r.aFrente = lugar.aFrente;
        r.espera = lugar.espera;
        r.faixa = foto.faixa;
    }
    return r;
}

// A photo the caller already has is reused; otherwise one is read. A token missing from today is
// looked up on any day and reported as OutroDia, with no place or wait. A token found nowhere
// gives nullopt.
std::optional<TSituacaoSenha> LeSituacaoSenha(TAnexo& anexo, const TFotoFila* foto, const QString& token) {
    if (!TokenValido(token))
        return std::nullopt;
    std::optional<TFotoFila> lida;
    if (!foto)
        foto = &lida.emplace(LeFotoFila(anexo));
    if (auto hoje = SituacaoNaFoto(*foto, token))
        return hoje;
    const TDataSet d = anexo.Consulta(
        QStringLiteral(
            "SELECT S.SIGLA_SENHA, S.NUMERO_SENHA, S.PREFERENCIAL, S.DATA_SENHA, T.TITULO FROM ATEND_SENHA S "
            "LEFT JOIN ATEND_TIPO T ON T.ID_ATEND_TIPO = S.ID_ATEND_TIPO WHERE S.TOKEN_SENHA = ?"),
        {token});
    if (d.IsEmpty())
        return std::nullopt;
    TSituacaoSenha r;
    r.estado = TSituacaoSenha::Estado::OutroDia;
    r.sigla = d.Fields(0).AsString().trimmed();
    r.numero = d.Fields(1).AsInteger();
    r.preferencial = d.Fields(2).AsInteger() == 1;
    r.dia = d.Fields(3).Value().toDate();
    r.servico = d.Fields(4).AsString().trimmed();
    return r;
}

// For each active service, counts its waiting tickets and estimates a normal ticket issued now.
// The ticket gets the key after the last one, or 1 when the day has none, and is added to a copy
// of the photo. The whole prediction is run again on that copy once per service.
std::vector<TEsperaServico> EsperaPorServico(const TFotoFila& foto) {
    std::vector<TEsperaServico> servicos;
    const int novaChave = foto.senhas.empty() ? 1 : foto.senhas.back().chave + 1;
    for (const auto& [sigla, nome] : foto.titulosSiglas) {
        TEsperaServico e;
        e.sigla = sigla;
        e.nome = nome;
        for (const TSenhaDoDia& s : foto.senhas)
            e.aguardando += EsperaChamada(s) && s.fila == sigla ? 1 : 0;
        // A normal ticket of this service issued now.
        TFotoFila comNova = foto;
        TSenhaDoDia nova;
        nova.chave = novaChave;
        nova.emissao = foto.agora;
        nova.sigla = nova.fila = sigla;
        nova.status = u'A';
        comNova.senhas.push_back(nova);
        PreveFila(comNova);
        e.espera = LugarNaFila(comNova, novaChave).espera;
        servicos.push_back(e);
    }
    return servicos;
}
