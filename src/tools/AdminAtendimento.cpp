/*
 * Implements qir-admin's commands for attendant rules. Each command opens its own attachment to
 * the database at LOCAL and either reads a parameter or the justification list, or changes them
 * through TConfiguracaoEscritorio under the command-line user. A bad S/N value or an unknown
 * command shape raises EUsoIncorreto, which carries the usage text.
 */
#include "AdminAtendimento.h"

#include "data/firebird/Anexo.h"
#include "environment/ConfiguracaoEscritorio.h"
#include "platform/Excecoes.h"
#include "tools/AdminBanco.h"
#include "tools/AdminConfiguracao.h"

#include <QTextStream>

namespace {

// The longest justification accepted, counted after runs of spaces are collapsed.
constexpr int kTamanhoJustificativa = 100;

// "S" or "N" as given; anything else is a usage error.
QString SimOuNao(const QString& valor) {
    if (valor != QLatin1String("S") && valor != QLatin1String("N"))
        throw EUsoIncorreto(QStringLiteral("valor inválido: '%1' (S ou N)").arg(valor));
    return valor;
}

// Shows, or sets, one S/N column of the office's queue parameters (the first row, the one the
// programs read). A database without that row gets row 1 with the column's value.
int SwitchDoEscritorio(const QString& local, const QString& coluna, const QString& valor,
                       QTextStream& saida) {
    // The value is checked before the database is opened, so a bad value changes nothing.
    if (!valor.isEmpty())
        SimOuNao(valor);
    TAnexo anexo(TAdminBanco::ParametrosDoLocal(local));
    // The lowest key picks the same row that the terminal program reads with FIRST 1 ... ORDER BY
    // ID_ATEND_PARAM.
    const QString primeira = QStringLiteral("(SELECT MIN(ID_ATEND_PARAM) FROM ATEND_PARAMETRO)");
    if (!valor.isEmpty())
        TConfiguracaoEscritorio(anexo, UsuarioDaLinhaDeComando()).AlteraRegras({{coluna.toLower(), valor}});
    // The value is read back after any change, so the output shows what the database now holds. A
    // missing row, or anything other than "S", prints N.
    TDataSet d = anexo.Consulta(
        QStringLiteral("SELECT %1 FROM ATEND_PARAMETRO WHERE ID_ATEND_PARAM = %2").arg(coluna, primeira));
    // As the programs read it: only "S" switches it on.
    saida << (!d.IsEmpty() && d.Fields(0).AsString() == QLatin1String("S") ? "S" : "N") << "\n";
    return 0;
}

int ListaJustificativas(TAnexo& anexo, QTextStream& saida) {
    TDataSet d = anexo.Consulta(QStringLiteral("SELECT ID_ATEND_JUST, DESCRICAO FROM ATEND_JUSTIFICATIVA "
                                               "WHERE SITUACAO = 'A' ORDER BY ID_ATEND_JUST"));
    for (d.First(); !d.Eof(); d.Next())
        saida << d.Fields(0).AsInteger() << '\t' << d.Fields(1).AsString() << "\n";
    return 0;
}

int AdicionaJustificativa(TAnexo& anexo, const QString& texto, QTextStream& saida) {
    // Spaces are collapsed before both the length check and the lookup, so "  Cliente   saiu " and
    // "Cliente saiu" are the same justification.
    const QString descricao = texto.simplified();
    if (descricao.isEmpty() || descricao.size() > kTamanhoJustificativa)
        throw EUsoIncorreto(QStringLiteral("texto inválido: '%1' (de 1 a %2 caracteres)")
                                .arg(texto)
                                .arg(kTamanhoJustificativa));
    TConfiguracaoEscritorio config(anexo, UsuarioDaLinhaDeComando());
    const TDataSet existente = anexo.Consulta(
        QStringLiteral("SELECT FIRST 1 ID_ATEND_JUST FROM ATEND_JUSTIFICATIVA WHERE DESCRICAO = ? ORDER BY "
                       "ID_ATEND_JUST"),
        {descricao});
    const int id = existente.IsEmpty() ? config.CriaJustificativa({{QStringLiteral("descricao"), descricao}})
                                       : existente.Fields(0).AsInteger();
    // An existing justification with that text, active or not, is made active again and its key is
    // printed instead of a new one being created; when several match, the lowest key wins.
    if (!existente.IsEmpty())
        config.AlteraJustificativa(id, {{QStringLiteral("situacao"), QStringLiteral("A")}});
    saida << id << "\n";
    return 0;
}

} // namespace

int LoginAtendente(const QStringList& p_Argumentos, QTextStream& saida) {
    return SwitchDoEscritorio(p_Argumentos.value(0), QStringLiteral("LOGIN_ATENDENTE"), p_Argumentos.value(1),
                              saida);
}

int JustificativasAdmin(const QStringList& p_Argumentos, QTextStream& saida) {
    const QString& acao = p_Argumentos.value(1);
    // extras counts arguments after LOCAL and the action: "required" takes zero or one value,
    // "list" none and "add" exactly one. With fewer than two arguments the action is empty and
    // falls through to the usage error, so p_Argumentos[0] is only indexed once it exists.
    const qsizetype extras = p_Argumentos.size() - 2;
    if (acao == QLatin1String("required") && extras <= 1)
        return SwitchDoEscritorio(p_Argumentos[0], QStringLiteral("JUSTIFICAR_SENHA"), p_Argumentos.value(2),
                                  saida);
    if (acao == QLatin1String("list") && extras == 0) {
        TAnexo anexo(TAdminBanco::ParametrosDoLocal(p_Argumentos[0]));
        return ListaJustificativas(anexo, saida);
    }
    if (acao == QLatin1String("add") && extras == 1) {
        TAnexo anexo(TAdminBanco::ParametrosDoLocal(p_Argumentos[0]));
        return AdicionaJustificativa(anexo, p_Argumentos[2], saida);
    }
    throw EUsoIncorreto(QStringLiteral("justification LOCAL list | add \"Texto\" | required [S|N]"));
}
