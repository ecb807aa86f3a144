/*
 * Reads the supervisor's view of today's waiting tickets and carries out the two changes a
 * supervisor can make on them: cancel and move to another queue. Each change runs a stored
 * procedure inside one TTransacao and turns the single letter it answers into an EResultadoAcao
 * through Resultado. The result then travels through the page's address as a word
 * (PalavraResultado, read back by ResultadoDaPalavra) and is finally shown as a sentence by
 * TextoResultado.
 */
#include "AcoesSupervisor.h"

#include "data/firebird/Anexo.h"
#include "data/firebird/Transacao.h"

namespace {

// Any letter not listed here, an empty one included, is taken as "no longer waiting". 'C' and 'T'
// both mean done, so a cancel and a move share one success value.
EResultadoAcao Resultado(const QString& letra) {
    if (letra == u'C' || letra == u'T')
        return EResultadoAcao::Feita;
    if (letra == u'O')
        return EResultadoAcao::Ocupada;
    if (letra == u'S')
        return EResultadoAcao::SemTipo;
    if (letra == u'I')
        return EResultadoAcao::MesmaFila;
    return EResultadoAcao::NaoAguarda;
}

} // namespace

TFilaAguardando LeFilaAguardando(TAnexo& anexo) {
    TFilaAguardando fila;
    // Returns only the first kLimite tickets in issue order, with the ID breaking ties between
    // tickets issued in the same second. A ticket with no issue time gets emissao -1.
    TDataSet d = anexo.Consulta(
        QStringLiteral(
            "SELECT FIRST %1 S.ID_ATEND_SENHA, S.SIGLA_SENHA, S.NUMERO_SENHA, S.SIGLA_FILA, S.PREFERENCIAL, "
            "DATEDIFF(SECOND FROM TIME '00:00:00' TO S.HORA_SENHA) FROM ATEND_SENHA S "
            "WHERE S.DATA_SENHA = CURRENT_DATE AND S.STATUS = 'A' AND S.ID_ATEND_TERM IS NULL "
            "ORDER BY S.HORA_SENHA, S.ID_ATEND_SENHA")
            .arg(TFilaAguardando::kLimite));
    for (d.First(); !d.Eof(); d.Next()) {
        TSenhaAguardando s;
        s.chave = d.Fields(0).AsInteger();
        s.senha = d.Fields(1).AsString().trimmed() + u'-' + QString::number(d.Fields(2).AsInteger());
        s.fila = d.Fields(3).AsString().trimmed();
        s.preferencial = d.Fields(4).AsInteger() == 1;
        s.emissao = d.Fields(5).IsNull() ? -1 : d.Fields(5).AsInteger();
        fila.senhas.push_back(s);
    }
    // Counted with the same filter but without the limit, so the page can tell how many waiting
    // tickets the list leaves out (for example 340 waiting against 300 listed).
    fila.total =
        anexo
            .Consulta(QStringLiteral("SELECT COUNT(*) FROM ATEND_SENHA S WHERE S.DATA_SENHA = CURRENT_DATE "
                                     "AND S.STATUS = 'A' AND S.ID_ATEND_TERM IS NULL"))
            .Fields(0)
            .AsInteger();
    // The target types for a move: only active types whose letters, once trimmed, are not empty.
    // Each is labelled "letters · title".
    TDataSet t = anexo.Consulta(QStringLiteral(
        "SELECT SIGLA, TITULO FROM ATEND_TIPO WHERE SITUACAO = 'A' AND SIGLA IS NOT NULL ORDER BY SIGLA"));
    for (t.First(); !t.Eof(); t.Next()) {
        const QString sigla = t.Fields(0).AsString().trimmed();
        if (!sigla.isEmpty())
            fila.tipos.emplace_back(sigla, sigla + QStringLiteral(" · ") + t.Fields(1).AsString().trimmed());
    }
    return fila;
}

std::optional<TRotuloSenha> LeRotuloSenha(TAnexo& anexo, int chave) {
    const TDataSet d = anexo.Consulta(
        QStringLiteral(
            "SELECT SIGLA_SENHA, NUMERO_SENHA, SIGLA_FILA FROM ATEND_SENHA WHERE ID_ATEND_SENHA = ?"),
        {chave});
    if (d.Eof())
        return std::nullopt;
    return TRotuloSenha{d.Fields(0).AsString().trimmed() + u'-' + QString::number(d.Fields(1).AsInteger()),
                        d.Fields(2).AsString().trimmed()};
}

EResultadoAcao CancelaSenha(TAnexo& anexo, int chave, int usuario) {
    TTransacao t(anexo);
    const QString letra =
        t.Consulta(QStringLiteral("SELECT RESULTADO FROM SP_CANCELASENHA(?, ?)"), {chave, usuario})
            .Fields(0)
            .AsString();
    // Committed whatever letter came back, so a refusal commits nothing but the procedure's own
    // reading.
    t.Commit();
    return Resultado(letra);
}

EResultadoAcao MoveSenha(TAnexo& anexo, int chave, const QString& sigla, int usuario) {
    TTransacao t(anexo);
    // The transfer log names no terminal user here: the supervisor is named in the audit row.
    const QString letra =
        t.Consulta(QStringLiteral("SELECT RESULTADO FROM SP_TRANSFERESENHA(?, NULL, ?, NULL)"),
                   {chave, sigla})
            .Fields(0)
            .AsString();
    // The audit row is written only for a move that happened, and it commits in the same
    // transaction as the move.
    if (Resultado(letra) == EResultadoAcao::Feita)
        t.Executa(
            QStringLiteral("INSERT INTO ATEND_AUDITORIA (ID_ATEND_AUDITORIA, MOMENTO, ID_USUARIO, ACAO, "
                           "ID_ATEND_SENHA, DETALHE) VALUES (NEXT VALUE FOR GEN_ID_ATEND_AUDITORIA, "
                           "CURRENT_TIMESTAMP, ?, 'MOVE', ?, ?)"),
            {usuario, chave, QStringLiteral("para %1").arg(sigla)});
    t.Commit();
    return Resultado(letra);
}

namespace {

struct TPalavra {
    EResultadoAcao resultado;
    bool mover;
    QLatin1StringView palavra;
};

// "Feita" appears twice, told apart by `mover`. Every other result has a single word.
constexpr TPalavra kPalavras[] = {
    {EResultadoAcao::Feita, false, QLatin1StringView("cancelada")},
    {EResultadoAcao::Feita, true, QLatin1StringView("encaminhada")},
    {EResultadoAcao::NaoAguarda, false, QLatin1StringView("nao")},
    {EResultadoAcao::Ocupada, false, QLatin1StringView("ocupada")},
    {EResultadoAcao::SemTipo, false, QLatin1StringView("semtipo")},
    {EResultadoAcao::MesmaFila, false, QLatin1StringView("mesma")},
};

} // namespace

// `mover` is looked at only for a done result. For example, (Ocupada, true) and (Ocupada, false)
// both give "ocupada". A result with no entry gives an empty string.
QString PalavraResultado(EResultadoAcao resultado, bool mover) {
    for (const TPalavra& p : kPalavras)
        if (p.resultado == resultado && (resultado != EResultadoAcao::Feita || p.mover == mover))
            return p.palavra;
    return QString();
}

// For a known word, `mover` is set from the matching entry, which is false for every failure word.
// For an unknown word, `mover` is left untouched and the result is empty.
std::optional<EResultadoAcao> ResultadoDaPalavra(const QString& palavra, bool& mover) {
    for (const TPalavra& p : kPalavras)
        if (palavra == p.palavra) {
            mover = p.mover;
            return p.resultado;
        }
    return std::nullopt;
}

QString TextoResultado(EResultadoAcao resultado, const QString& senha, const QString& para) {
    switch (resultado) {
    case EResultadoAcao::Feita:
        return para.isEmpty() ? QStringLiteral("Senha %1 cancelada.").arg(senha)
                              : QStringLiteral("Senha %1 encaminhada para a fila %2.").arg(senha, para);
    case EResultadoAcao::NaoAguarda:
        return QStringLiteral("A senha %1 não está mais aguardando (foi chamada, cancelada ou encaminhada).")
            .arg(senha);
    case EResultadoAcao::Ocupada:
        return QStringLiteral("A senha %1 está sendo alterada agora por outro terminal. Tente de novo.")
            .arg(senha);
    case EResultadoAcao::SemTipo:
        return QStringLiteral("Não há serviço ativo com essas letras.");
    case EResultadoAcao::MesmaFila:
        return QStringLiteral("A senha %1 já aguarda nessa fila.").arg(senha);
    }
    return QString();
}
