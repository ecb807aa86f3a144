/*
 * Implements qir-admin's commands around the customer's phone, each taking the argument list
 * without the command word and writing to the given stream. LinkDaSenha reads a ticket's token by
 * key, SimulaEscritorio runs the in-memory office simulation and prints its table, and
 * MedeErroDaEstimativa measures closed days and then reads the published error range in a
 * read-only transaction. Every numeric argument passes through Inteiro, which throws a usage error
 * naming the argument and its allowed range.
 */
#include "AdminSenhaCelular.h"

#include "data/firebird/Anexo.h"
#include "platform/Excecoes.h"
#include "data/firebird/Transacao.h"
#include "queue/MedicaoEstimativa.h"
#include "queue/SimulacaoEscritorio.h"
#include "tools/AdminBanco.h"

#include <QTextStream>
#include <cmath>

namespace {

// `invalido`: the argument's name with the word in its gender and number ("CHAVE inválida").
int Inteiro(const QString& texto, const QString& invalido, int minimo, int maximo) {
    bool numero = false;
    // toInt fails on non-digits and on values beyond int, so '12x' and '99999999999' both throw;
    // DIAS '0' gives 'DIAS inválidos: 0 (de 1 a 1000)'.
    const int valor = texto.toInt(&numero);
    if (!numero || valor < minimo || valor > maximo)
        throw EUsoIncorreto(
            QStringLiteral("%1: %2 (de %3 a %4)").arg(invalido, texto).arg(minimo).arg(maximo));
    return valor;
}

} // namespace

int LinkDaSenha(const QStringList& p_Argumentos, QTextStream& saida) {
    const QString& local = p_Argumentos[0];
    const int chave =
        Inteiro(p_Argumentos[1], QStringLiteral("CHAVE inválida"), 1, std::numeric_limits<int>::max());
    TAnexo anexo(TAdminBanco::ParametrosDoLocal(local));
    const TDataSet d = anexo.Consulta(
        QStringLiteral("SELECT TOKEN_SENHA FROM ATEND_SENHA WHERE ID_ATEND_SENHA = ?"), {chave});
    if (d.IsEmpty())
        throw Exception(QStringLiteral("Senha %1 não encontrada em %2").arg(chave).arg(local));
    const QString token = d.Fields(0).AsString().trimmed();
    // A row with a blank token is reported apart from a missing key: the ticket exists but was
    // issued without a link.
    if (token.isEmpty())
        throw Exception(QStringLiteral("A senha %1 não tem link (emitida sem token)").arg(chave));
    saida << "/s/" << token << "\n";
    return 0;
}

int SimulaEscritorio(const QStringList& p_Argumentos, QTextStream& saida) {
    // Defaults are 20 days and seed 1, so runs without arguments use the same inputs; the seed is
    // capped at 2^30 and is non-negative, so the unsigned cast keeps its value.
    const int dias =
        p_Argumentos.size() > 0 ? Inteiro(p_Argumentos[0], QStringLiteral("DIAS inválidos"), 1, 1000) : 20;
    const int semente = p_Argumentos.size() > 1
                            ? Inteiro(p_Argumentos[1], QStringLiteral("SEMENTE inválida"), 0, 1 << 30)
                            : 1;
    saida << TabelaSimulacao(SimulaDias(dias, static_cast<unsigned>(semente)));
    return 0;
}

int MedeErroDaEstimativa(const QStringList& p_Argumentos, QTextStream& saida) {
    TAnexo anexo(TAdminBanco::ParametrosDoLocal(p_Argumentos[0]));
    // The median error is printed in minutes with one decimal and a comma, e.g. 150 s gives 2,5.
    for (const TMedicaoDia& d : MedeDiasFechados(anexo))
        saida << d.dia.toString(Qt::ISODate) << ": " << d.senhas << " senhas, erro mediano "
              << QString::number(d.erroMedianoS / 60.0, 'f', 1).replace(u'.', u',') << " min, "
              << d.acimaDaFaixa << " chamadas depois do fim da faixa\n";
    // The range is read after the days are measured, in its own read-only transaction that is
    // committed before printing.
    TTransacao t(anexo, TAcessoTransacao::SomenteLeitura);
    const TFaixaErro faixa = LeFaixa(t);
    t.Commit();
    // Fractions print as rounded percentages, e.g. 0.25 gives 25; with no measured days the
    // simulator's range is shown, along with kMinimoDias, the number of days still needed.
    saida << (faixa.dias > 0 ? QStringLiteral("Faixa publicada: a estimativa %1 % a +%2 % (%3 dias medidos)\n")
                                   .arg(std::lround(100 * faixa.baixo))
                                   .arg(std::lround(100 * faixa.alto))
                                   .arg(faixa.dias)
                             : QStringLiteral("Faixa publicada: a do simulador (a estimativa %1 % a +%2 %), até "
                                              "haver %3 dias medidos\n")
                                   .arg(std::lround(100 * faixa.baixo))
                                   .arg(std::lround(100 * faixa.alto))
                                   .arg(kMinimoDias));
    return 0;
}
