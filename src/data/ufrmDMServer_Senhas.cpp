// The server data module's ticket operations for the attendant terminals.
#include "data/Provedores.h"
#include "data/ufrmDMServer.h"
#include "services/untLib_Funcoes.h"

#include <QHash>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace {

const QString kSeparadorCampos = QStringLiteral("#");

// The trimmed texts of the named columns of the current row, joined by "#".
QString CamposDaLinha(const TDataSet& linha, std::initializer_list<const char*> colunas) {
    QStringList campos;
    for (const char* coluna : colunas)
        campos << Trim(linha.FieldByName(QString::fromLatin1(coluna)).AsString());
    return campos.join(kSeparadorCampos);
}

QString SelectTerminal(const QString& p_MacAddress) {
    return QStringLiteral("SELECT FIRST 1 ID_ATEND_TERM FROM ATEND_TERMINAL WHERE MAC_ADDRESS = ") +
           QuotedStr(p_MacAddress);
}

// One waiting ticket as the queue text carries it, and what the order and the groups need.
struct TEntradaFila {
    int chave = 0;
    QString sigla;     // of the queue it waits in (SIGLA_FILA): a transferred ticket keeps its own letters
    bool nulo = false; // no kind
    qint64 preferencial = 0;
    QString texto; // "key#letters#number#kind"

    // 0 and 1 for those kinds, 2 for any other.
    int Grupo() const { return nulo || (preferencial != 0 && preferencial != 1) ? 2 : int(preferencial); }
};

// The order of the queue text: by key, or by kind (descending for "PN", ascending for "NP", the
// engine's place for no kind: last descending, first ascending) and then by key.
bool AntesNaFila(const TEntradaFila& a, const TEntradaFila& b, const QString& modo) {
    const bool pn = modo == QLatin1String("PN");
    if (pn || modo == QLatin1String("NP")) {
        if (a.nulo != b.nulo)
            return pn ? b.nulo : a.nulo;
        if (!a.nulo && a.preferencial != b.preferencial)
            return pn ? a.preferencial > b.preferencial : a.preferencial < b.preferencial;
    }
    return a.chave < b.chave;
}

QString OrdemDaFila(const QString& modo) {
    if (modo == QLatin1String("PN"))
        return QStringLiteral(" ORDER BY A.PREFERENCIAL DESC, A.ID_ATEND_SENHA");
    if (modo == QLatin1String("NP"))
        return QStringLiteral(" ORDER BY A.PREFERENCIAL, A.ID_ATEND_SENHA");
    return QStringLiteral(" ORDER BY A.ID_ATEND_SENHA");
}

QString CondicoesDoDia(TDateTime p_Data) {
    return QStringLiteral("A.STATUS = 'A' AND A.DATA_SENHA = ") + QuotedStr(DataSQL(p_Data)) +
           QStringLiteral(" AND A.ID_ATEND_TERM IS NULL");
}

// Queue letters equal to these, character for character: the engine's comparison ignores trailing
// spaces. Tickets reach a queue by SIGLA_FILA, their own letters until they are transferred.
QString SiglaExata(const QString& p_Sigla) {
    if (p_Sigla.isEmpty())
        return QStringLiteral("COALESCE(A.SIGLA_FILA, '') = ''");
    return QStringLiteral("A.SIGLA_FILA = %1 AND CHAR_LENGTH(A.SIGLA_FILA) = CHAR_LENGTH(%1)")
        .arg(QuotedStr(p_Sigla));
}

// The tickets a terminal attends: its letters, and for mode "SP" or "SN" of those letters only
// the tickets whose kind is not "0" or not "1".
QString FiltroDoTerminal(const TDMServer::TTiposDoTerminal& p_Tipos) {
    QStringList porSigla;
    for (auto t = p_Tipos.modoPorSigla.cbegin(); t != p_Tipos.modoPorSigla.cend(); ++t) {
        QString condicao = SiglaExata(t.key());
        if (*t == QLatin1String("SP"))
            condicao += QStringLiteral(" AND A.PREFERENCIAL IS DISTINCT FROM 0");
        else if (*t == QLatin1String("SN"))
            condicao += QStringLiteral(" AND A.PREFERENCIAL IS DISTINCT FROM 1");
        porSigla << u'(' + condicao + u')';
    }
    return porSigla.join(QStringLiteral(" OR "));
}

// Walks the rows of a queue query (key, letters, queue letters, number, kind) and hands on those
// the terminal attends, as queue entries.
void LeEntradas(TDataSet& p_Senhas, const TDMServer::TTiposDoTerminal& p_Tipos,
                const std::function<void(const TEntradaFila&)>& p_Entrada) {
    // The columns once: a queue may hold many thousand rows.
    const TField chave = p_Senhas.FieldByName(QStringLiteral("ID_ATEND_SENHA"));
    const TField sigla = p_Senhas.FieldByName(QStringLiteral("SIGLA_SENHA"));
    const TField fila = p_Senhas.FieldByName(QStringLiteral("SIGLA_FILA"));
    const TField numero = p_Senhas.FieldByName(QStringLiteral("NUMERO_SENHA"));
    const TField preferencial = p_Senhas.FieldByName(QStringLiteral("PREFERENCIAL"));
    TEntradaFila e;
    for (p_Senhas.First(); !p_Senhas.Eof(); p_Senhas.Next()) {
        e.sigla = fila.AsString();
        const auto tipo = p_Tipos.modoPorSigla.constFind(e.sigla);
        if (tipo == p_Tipos.modoPorSigla.constEnd())
            continue;
        const QString tipoSenha = preferencial.AsString();
        if ((*tipo == QLatin1String("SP") && tipoSenha == u'0') ||
            (*tipo == QLatin1String("SN") && tipoSenha == u'1'))
            continue;
        e.chave = chave.AsInteger();
        e.nulo = preferencial.IsNull();
        e.preferencial = e.nulo ? 0 : preferencial.AsLargeInt();
        e.texto = Trim(chave.AsString()) + kSeparadorCampos + Trim(sigla.AsString()) + kSeparadorCampos +
                  Trim(numero.AsString()) + kSeparadorCampos + Trim(tipoSenha);
        p_Entrada(e);
    }
}

} // namespace

bool TDMServer::PodeIncluirTerminal(const QString& p_MacAddress) {
    auto* consulta = Abre(SQLDSConsulta, SelectTerminal(p_MacAddress));
    const bool livre = consulta->IsEmpty();
    consulta->Close();
    return livre;
}

int TDMServer::RetornaIDTerminal(const QString& p_MacAddress) {
    auto* consulta = Abre(SQLDSConsulta, SelectTerminal(p_MacAddress));
    const int id =
        consulta->IsEmpty() ? 0 : consulta->FieldByName(QStringLiteral("ID_ATEND_TERM")).AsInteger();
    consulta->Close();
    return id;
}

bool TDMServer::DefineStatusSenha(int p_IDAtend_Senha, const QString& p_Status, int p_IDJustificativa,
                                  int p_IDColaborador) {
    QString sql = QStringLiteral("UPDATE ATEND_SENHA SET STATUS = ") + QuotedStr(p_Status);
    if (p_IDJustificativa > 0)
        sql += QStringLiteral(", ID_ATEND_JUST = ") + QString::number(p_IDJustificativa) + u' ';
    if (p_IDColaborador > 0)
        sql += QStringLiteral(", ID_COLABORADOR = ") + QString::number(p_IDColaborador) + u' ';
    if (p_Status == QLatin1String("E"))
        sql += QStringLiteral(", HORA_ATEND = CURRENT_TIME ");
    else if (p_Status == QLatin1String("F"))
        sql += QStringLiteral(", HORA_FIM_ATEND = CURRENT_TIME ");
    sql += QStringLiteral(" WHERE ID_ATEND_SENHA = ") + QString::number(p_IDAtend_Senha);
    return DMS_ExecutaScriptNoBanco(sql, false) == TDMServer::kScriptOk;
}

QString TDMServer::UltimaSenhaChamadaNesteTerminal_QIR(int p_CodTerminal, TDateTime p_Data) {
    auto* consulta = Abre(
        SQLDSConsulta,
        QStringLiteral("SELECT FIRST 1 ID_ATEND_SENHA, SIGLA_SENHA, NUMERO_SENHA, PREFERENCIAL, STATUS FROM "
                       "ATEND_SENHA WHERE DATA_SENHA = ") +
            QuotedStr(DataSQL(p_Data)) + QStringLiteral("AND (STATUS IN ('A', 'E')) AND ID_ATEND_TERM = ") +
            QString::number(p_CodTerminal) + QStringLiteral(" ORDER BY ID_ATEND_SENHA DESC"));
    QString ultima;
    if (!consulta->IsEmpty()) {
        const bool preferencial = consulta->FieldByName(QStringLiteral("PREFERENCIAL")).AsString() == u'1';
        ultima = consulta->FieldByName(QStringLiteral("SIGLA_SENHA")).AsString() + kSeparadorCampos +
                 consulta->FieldByName(QStringLiteral("NUMERO_SENHA")).AsString() + kSeparadorCampos +
                 (preferencial ? QStringLiteral(" Preferencial") : QString()) + kSeparadorCampos +
                 consulta->FieldByName(QStringLiteral("ID_ATEND_SENHA")).AsString() + kSeparadorCampos +
                 consulta->FieldByName(QStringLiteral("STATUS")).AsString();
    }
    consulta->Close();
    return ultima;
}

QString TDMServer::RetornaSenhasParaAtendimento(const QString& p_MACAddress, TDateTime p_Data) {
    const TTiposDoTerminal tipos = TiposDoTerminal(p_MACAddress);
    QString ordem = QStringLiteral(" ORDER BY A.ID_ATEND_SENHA");
    if (tipos.modo == QLatin1String("PN"))
        ordem = QStringLiteral(" ORDER BY A.PREFERENCIAL DESC, A.ID_ATEND_SENHA");
    else if (tipos.modo == QLatin1String("NP"))
        ordem = QStringLiteral(" ORDER BY A.PREFERENCIAL, A.ID_ATEND_SENHA");
    auto* senhas =
        Abre(SQLDSConsulta,
             QStringLiteral("SELECT A.ID_ATEND_SENHA, A.SIGLA_SENHA, A.SIGLA_FILA, A.NUMERO_SENHA, "
                            "A.PREFERENCIAL FROM ATEND_SENHA A WHERE (A.STATUS = 'A') AND (A.DATA_SENHA = ") +
                 QuotedStr(DataSQL(p_Data)) + QStringLiteral(") AND (A.ID_ATEND_TERM IS NULL) ") + ordem);
    QString fila;
    LeEntradas(*senhas, tipos, [&](const TEntradaFila& e) { fila += e.texto + u'|'; });
    senhas->Close();
    return fila;
}

// The calling rules look only at the first entries of the queue and at its first entries that are
// not normal (the ratio moves those forward). The queue is the union of one group per letters and
// kind ("0", "1", and any other kind), each in the queue's order, so the first n entries of the
// queue are among the first n of each group; one statement reads the first n of every group with
// an index walk that stops after n rows, whatever the length of the queue.
QString TDMServer::RetornaCabecaSenhasParaAtendimento(const QString& p_MACAddress, TDateTime p_Data,
                                                      int p_Limite, bool p_NaoNormais, bool& p_Completa) {
    p_Completa = true;
    const TTiposDoTerminal tipos = TiposDoTerminal(p_MACAddress);
    if (tipos.modoPorSigla.isEmpty() || p_Limite <= 0)
        return QString();
    const QString dia = CondicoesDoDia(p_Data);
    const QString primeiras =
        QStringLiteral("SELECT * FROM (SELECT FIRST %1 A.ID_ATEND_SENHA, A.SIGLA_SENHA, A.SIGLA_FILA, "
                       "A.NUMERO_SENHA, A.PREFERENCIAL FROM ATEND_SENHA A WHERE ")
            .arg(p_Limite);
    QStringList grupos;
    for (auto t = tipos.modoPorSigla.cbegin(); t != tipos.modoPorSigla.cend(); ++t) {
        for (const int tipoSenha : {0, 1}) {
            if ((tipoSenha == 0 && *t == QLatin1String("SP")) ||
                (tipoSenha == 1 && *t == QLatin1String("SN")))
                continue;
            grupos << primeiras + dia + QStringLiteral(" AND A.PREFERENCIAL = %1 AND ").arg(tipoSenha) +
                          SiglaExata(t.key()) + QStringLiteral(" ORDER BY A.ID_ATEND_SENHA)");
        }
    }
    // Kinds other than 0 and 1 are rare: their index holds only them, by day.
    grupos << primeiras + QStringLiteral("IIF(A.PREFERENCIAL IN (0, 1), NULL, A.DATA_SENHA) = ") +
                  QuotedStr(DataSQL(p_Data)) + QStringLiteral(" AND ") + dia + QStringLiteral(" AND (") +
                  FiltroDoTerminal(tipos) +
                  QStringLiteral(") PLAN SORT (A INDEX (IDX_ATEND_SENHA_INCOMUM))") +
                  OrdemDaFila(tipos.modo) + u')';
    auto* senhas = Abre(SQLDSConsulta, grupos.join(QStringLiteral(" UNION ALL ")));
    std::vector<TEntradaFila> lidas;
    LeEntradas(*senhas, tipos, [&](const TEntradaFila& e) { lidas.push_back(e); });
    const qsizetype linhas = senhas->RecordCount();
    senhas->Close();
    // Letters that the engine compares otherwise than exactly (a collation): the whole queue then.
    if (linhas != static_cast<qsizetype>(lidas.size()))
        return RetornaSenhasParaAtendimento(p_MACAddress, p_Data);
    // A group that gave all it was asked for may hold more.
    std::map<std::pair<QString, int>, int> porGrupo;
    for (const TEntradaFila& e : lidas)
        if (++porGrupo[{e.sigla, e.Grupo()}] >= p_Limite)
            p_Completa = false;
    std::stable_sort(lidas.begin(), lidas.end(), [&](const TEntradaFila& a, const TEntradaFila& b) {
        return AntesNaFila(a, b, tipos.modo);
    });
    QString cabeca;
    int primeirasDaFila = 0;
    int naoNormais = 0;
    for (const TEntradaFila& e : lidas) {
        const bool naoNormal = e.nulo || e.preferencial != 0;
        const bool entra =
            p_Completa || primeirasDaFila < p_Limite || (p_NaoNormais && naoNormal && naoNormais < p_Limite);
        ++primeirasDaFila;
        if (naoNormal)
            ++naoNormais;
        if (entra)
            cabeca += e.texto + u'|';
    }
    return cabeca;
}

int TDMServer::ContaSenhasParaAtendimento(const QString& p_MACAddress, TDateTime p_Data) {
    const TTiposDoTerminal tipos = TiposDoTerminal(p_MACAddress);
    if (tipos.modoPorSigla.isEmpty())
        return 0;
    auto* consulta = Abre(SQLDSConsulta, QStringLiteral("SELECT COUNT(*) FROM ATEND_SENHA A WHERE ") +
                                             CondicoesDoDia(p_Data) + QStringLiteral(" AND (") +
                                             FiltroDoTerminal(tipos) + u')');
    const int quantas = consulta->Fields(0).AsInteger();
    consulta->Close();
    return quantas;
}

TDMServer::TTiposDoTerminal TDMServer::TiposDoTerminal(const QString& p_MACAddress) {
    // The terminal's types: letters -> mode of the first row with those letters.
    auto* linhas =
        Abre(SQLDSConsulta,
             QStringLiteral(
                 "SELECT TP.TITULO, TP.SIGLA, TM.ATENDIMENTO FROM ATEND_TERMINAL TM JOIN ATEND_TERM_TIPO "
                 "TT ON (TM.ID_ATEND_TERM = TT.ID_ATEND_TERM) JOIN ATEND_TIPO TP ON (TT.ID_ATEND_TIPO "
                 "= TP.ID_ATEND_TIPO) WHERE TM.MAC_ADDRESS = ") +
                 QuotedStr(p_MACAddress));
    TTiposDoTerminal tipos;
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        const QString sigla = linhas->FieldByName(QStringLiteral("SIGLA")).AsString();
        const QString atendimento = linhas->FieldByName(QStringLiteral("ATENDIMENTO")).AsString();
        if (linhas->RecNo() == 1)
            tipos.modo = atendimento;
        if (!tipos.modoPorSigla.contains(sigla))
            tipos.modoPorSigla.insert(sigla, atendimento);
    }
    linhas->Close();
    return tipos;
}

// Every type counts, switched off or not: SP_CHAMASENHA advances the counter of whatever type it
// calls (tickets of a type switched off during the day are still called), and resets them all.
int TDMServer::RetornaContadorAtendimento() {
    auto* consulta =
        Abre(SQLDSConsulta, QStringLiteral("SELECT SUM(T.CONTADOR_ATENDIMENTO) FROM ATEND_TIPO T"));
    const int contador = consulta->IsEmpty() ? 0 : consulta->Fields(0).AsInteger();
    consulta->Close();
    return contador;
}

QString TDMServer::ChamaSenha(int p_IDAtend_Senha, int p_IDTerminal) {
    auto* consulta = Abre(SQLDSConsulta,
                          QStringLiteral("SELECT ID_ATENDIMENTO, SIGLA, NUMERO, PREF FROM SP_CHAMASENHA(") +
                              QString::number(p_IDAtend_Senha) + u',' + QString::number(p_IDTerminal) + u')');
    QString chamada;
    if (!consulta->IsEmpty() &&
        consulta->FieldByName(QStringLiteral("ID_ATENDIMENTO")).AsInteger() == p_IDAtend_Senha)
        chamada = CamposDaLinha(*consulta, {"ID_ATENDIMENTO", "SIGLA", "NUMERO", "PREF"});
    consulta->Close();
    return chamada;
}

int TDMServer::SiglaDuplicada(const QString& p_Sigla) {
    auto* consulta =
        Abre(SQLDSConsulta,
             QStringLiteral("SELECT ID_ATEND_TIPO FROM ATEND_TIPO WHERE SIGLA = ") + QuotedStr(p_Sigla));
    const int tipo =
        consulta->IsEmpty() ? 0 : consulta->FieldByName(QStringLiteral("ID_ATEND_TIPO")).AsInteger();
    consulta->Close();
    return tipo;
}

QString TDMServer::RechamaSenha(int p_IDAtend_Senha, int p_IDTerminal) {
    auto* consulta = Abre(SQLDSConsulta,
                          QStringLiteral("SELECT RESULTADO, RECHAMADAS, LIMITE FROM SP_RECHAMASENHA(") +
                              QString::number(p_IDAtend_Senha) + u',' + QString::number(p_IDTerminal) + u')');
    const QString resultado =
        consulta->IsEmpty() ? QString() : CamposDaLinha(*consulta, {"RESULTADO", "RECHAMADAS", "LIMITE"});
    consulta->Close();
    return resultado;
}

QString TDMServer::TransfereSenha(int p_IDAtend_Senha, int p_IDTerminal, const QString& p_Sigla,
                                  int p_IDColaborador) {
    auto* consulta =
        Abre(SQLDSConsulta, QStringLiteral("SELECT RESULTADO FROM SP_TRANSFERESENHA(%1, %2, %3, %4)")
                                .arg(p_IDAtend_Senha)
                                .arg(p_IDTerminal)
                                .arg(QuotedStr(p_Sigla))
                                .arg(p_IDColaborador));
    const QString resultado = consulta->IsEmpty() ? QString() : CamposDaLinha(*consulta, {"RESULTADO"});
    consulta->Close();
    return resultado;
}

QString TDMServer::IniciaPausa(int p_IDTerminal, int p_IDColaborador, const QString& p_Motivo) {
    auto* consulta =
        Abre(SQLDSConsulta, QStringLiteral("SELECT RESULTADO, INICIO FROM SP_INICIA_PAUSA(%1, %2, %3)")
                                .arg(p_IDTerminal)
                                .arg(p_IDColaborador)
                                .arg(QuotedStr(p_Motivo)));
    const QString resultado =
        consulta->IsEmpty() ? QString() : CamposDaLinha(*consulta, {"RESULTADO", "INICIO"});
    consulta->Close();
    return resultado;
}

QString TDMServer::EncerraPausa(int p_IDTerminal) {
    auto* consulta = Abre(
        SQLDSConsulta,
        QStringLiteral("SELECT RESULTADO, SEGUNDOS, MOTIVO FROM SP_ENCERRA_PAUSA(%1)").arg(p_IDTerminal));
    const QString resultado =
        consulta->IsEmpty() ? QString() : CamposDaLinha(*consulta, {"RESULTADO", "SEGUNDOS", "MOTIVO"});
    consulta->Close();
    return resultado;
}
