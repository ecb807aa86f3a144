// The server data module's ticket operations for the attendant terminals.
#include "data/Provedores.h"
#include "data/ufrmDMServer.h"
#include "services/untLib_Funcoes.h"

#include <QHash>

namespace {

const QString kOk = QStringLiteral("OK");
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
    return DMS_ExecutaScriptNoBanco(sql, false) == kOk;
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
    // The terminal's types: letters -> mode of the first row with those letters.
    auto* tipos =
        Abre(SQLDSConsulta,
             QStringLiteral(
                 "SELECT TP.TITULO, TP.SIGLA, TM.ATENDIMENTO FROM ATEND_TERMINAL TM JOIN ATEND_TERM_TIPO "
                 "TT ON (TM.ID_ATEND_TERM = TT.ID_ATEND_TERM) JOIN ATEND_TIPO TP ON (TT.ID_ATEND_TIPO "
                 "= TP.ID_ATEND_TIPO) WHERE TM.MAC_ADDRESS = ") +
                 QuotedStr(p_MACAddress));
    QHash<QString, QString> modoPorSigla;
    QString modo;
    for (tipos->First(); !tipos->Eof(); tipos->Next()) {
        const QString sigla = tipos->FieldByName(QStringLiteral("SIGLA")).AsString();
        const QString atendimento = tipos->FieldByName(QStringLiteral("ATENDIMENTO")).AsString();
        if (tipos->RecNo() == 1)
            modo = atendimento;
        if (!modoPorSigla.contains(sigla))
            modoPorSigla.insert(sigla, atendimento);
    }
    tipos->Close();

    QString ordem = QStringLiteral(" ORDER BY A.ID_ATEND_SENHA");
    if (modo == QLatin1String("PN"))
        ordem = QStringLiteral(" ORDER BY A.PREFERENCIAL DESC, A.ID_ATEND_SENHA");
    else if (modo == QLatin1String("NP"))
        ordem = QStringLiteral(" ORDER BY A.PREFERENCIAL, A.ID_ATEND_SENHA");
    auto* senhas =
        Abre(SQLDSConsulta,
             QStringLiteral("SELECT A.ID_ATEND_SENHA, A.SIGLA_SENHA, A.NUMERO_SENHA, A.PREFERENCIAL FROM "
                            "ATEND_SENHA A WHERE (A.STATUS = 'A') AND (A.DATA_SENHA = ") +
                 QuotedStr(DataSQL(p_Data)) + QStringLiteral(") AND (A.ID_ATEND_TERM IS NULL) ") + ordem);
    // The columns once: a queue may hold many thousand rows.
    const TField chave = senhas->FieldByName(QStringLiteral("ID_ATEND_SENHA"));
    const TField sigla = senhas->FieldByName(QStringLiteral("SIGLA_SENHA"));
    const TField numero = senhas->FieldByName(QStringLiteral("NUMERO_SENHA"));
    const TField preferencial = senhas->FieldByName(QStringLiteral("PREFERENCIAL"));
    QString fila;
    for (senhas->First(); !senhas->Eof(); senhas->Next()) {
        const QString letras = sigla.AsString();
        const auto tipo = modoPorSigla.constFind(letras);
        if (tipo == modoPorSigla.constEnd())
            continue;
        const QString tipoSenha = preferencial.AsString();
        if ((*tipo == QLatin1String("SP") && tipoSenha == u'0') ||
            (*tipo == QLatin1String("SN") && tipoSenha == u'1'))
            continue;
        fila += Trim(chave.AsString()) + kSeparadorCampos + Trim(letras) + kSeparadorCampos +
                Trim(numero.AsString()) + kSeparadorCampos + Trim(tipoSenha) + u'|';
    }
    senhas->Close();
    return fila;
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
