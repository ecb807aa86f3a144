// qir-admin's ticket-link, simulate and estimate-error, as an office runs them.
#include "support/BancoTeste.h"
#include "support/Programa.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Issues a ticket through qir-admin, then expects its link to be /s/ followed by 32 lowercase hex
// digits, equal to the ticket's stored TOKEN_SENHA.
TEST(LinkDaSenha, CaminhoComOTokenDaSenhaEErrosClaros) {
    BancoTeste banco;
    ASSERT_EQ(ExecutaAdmin({"issue-ticket", banco.CaminhoBanco(), "CA", "normal", "1"}).codigo, 0);
    // The highest key is taken as the ticket that was just issued.
    const QString chave = banco.Valor("SELECT MAX(ID_ATEND_SENHA) FROM ATEND_SENHA");
    const SaidaPrograma link = ExecutaAdmin({"ticket-link", banco.CaminhoBanco(), chave});
    ASSERT_EQ(link.codigo, 0) << link.erros.toStdString();
    EXPECT_TRUE(QRegularExpression("^/s/[0-9a-f]{32}\n$").match(link.saida).hasMatch())
        << link.saida.toStdString();
    // mid(3) drops "/s/" and trimmed drops the newline, leaving only the token.
    EXPECT_EQ(link.saida.mid(3).trimmed(),
              banco.Valor("SELECT TOKEN_SENHA FROM ATEND_SENHA WHERE ID_ATEND_SENHA = " + chave));

    // Inserted directly with no token, so asking for its link fails with "não tem link".
    banco.InsereSenha(9001, "CA", 90, 0); // written by another path: no token
    const struct {
        QStringList argumentos;
        int codigo;
        const char* trecho;
    } casos[] = {
        {{"ticket-link", banco.CaminhoBanco(), "abc"}, 2, "CHAVE inválida: abc"},
        {{"ticket-link", banco.CaminhoBanco(), "0"}, 2, "CHAVE inválida: 0"},
        {{"ticket-link", banco.CaminhoBanco(), "424242"}, 1, "Senha 424242 não encontrada"},
        {{"ticket-link", banco.CaminhoBanco(), "9001"}, 1, "não tem link"},
        {{"ticket-link", banco.CaminhoBanco()}, 2, "faltam argumentos"},
        {{"simulate", "0"}, 2, "DIAS inválidos: 0"},
    };
    // Each failure is checked for its exit code and its message on standard error: 2 for malformed
    // arguments and 1 for keys the database cannot link.
    for (const auto& c : casos) {
        const SaidaPrograma s = ExecutaAdmin(c.argumentos);
        EXPECT_EQ(s.codigo, c.codigo) << c.argumentos.join(' ').toStdString();
        EXPECT_TRUE(s.erros.contains(QString::fromUtf8(c.trecho))) << s.erros.toStdString();
        // On failure nothing goes to standard output, so a script reading the link gets nothing.
        EXPECT_TRUE(s.saida.isEmpty()) << s.saida.toStdString();
    }
}

TEST(Simulacao, ImprimeATabelaDoReadme) {
    const SaidaPrograma s = ExecutaAdmin({"simulate", "2", "5"});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    EXPECT_TRUE(s.saida.startsWith("2 dias simulados, ")) << s.saida.toStdString();
    // The rows are matched by shape only: a name, minutes with one decimal after a comma, and a
    // whole percentage.
    EXPECT_TRUE(QRegularExpression("\\| a da página da senha \\| \\d+,\\d min \\| \\d+ % \\|")
                    .match(s.saida)
                    .hasMatch())
        << s.saida.toStdString();
    EXPECT_TRUE(
        QRegularExpression("\\| ingênua .* \\| \\d+,\\d min \\| \\d+ % \\|").match(s.saida).hasMatch());
}

// Three closed days of the office are measured once each, and then the office publishes its own
// range: the pages stop using the simulator's.
TEST(ErroDaEstimativa, MedeOsDiasFechadosUmaVezEPublicaAFaixaDoEscritorio) {
    BancoTeste banco;
    const QDate hoje = QDate::currentDate();
    const SaidaPrograma antes = ExecutaAdmin({"estimate-error", banco.CaminhoBanco()});
    ASSERT_EQ(antes.codigo, 0) << antes.erros.toStdString();
    // With no closed day measured, the range reported is the simulator's.
    EXPECT_TRUE(antes.saida.contains("a do simulador")) << antes.saida.toStdString();
    // Three demo days are written, oldest first, each before today, so all of them count as
    // closed.
    for (int d = 3; d >= 1; --d)
        ASSERT_EQ(ExecutaAdmin({"demo-day", banco.CaminhoBanco(), hoje.addDays(-d).toString(Qt::ISODate)}).codigo,
                  0);
    const SaidaPrograma medida = ExecutaAdmin({"estimate-error", banco.CaminhoBanco()});
    ASSERT_EQ(medida.codigo, 0) << medida.erros.toStdString();
    for (int d = 3; d >= 1; --d)
        EXPECT_TRUE(QRegularExpression(hoje.addDays(-d).toString(Qt::ISODate) +
                                       ": \\d+ senhas, erro mediano \\d+,\\d min, \\d+ chamadas depois")
                        .match(medida.saida)
                        .hasMatch())
            << medida.saida.toStdString();
    EXPECT_TRUE(QRegularExpression("Faixa publicada: a estimativa -\\d+ % a \\+\\d+ % \\(3 dias medidos\\)")
                    .match(medida.saida)
                    .hasMatch())
        << medida.saida.toStdString();
    // One row per measured day, and many measurements across the three days.
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM ATEND_ESTIMATIVA_DIA"), "3");
    EXPECT_GT(banco.Valor("SELECT COUNT(*) FROM ATEND_ESTIMATIVA_MEDIDA").toInt(), 100);
    // Nothing new: nothing measured again.
    const SaidaPrograma denovo = ExecutaAdmin({"estimate-error", banco.CaminhoBanco()});
    // A second run finds no new closed day and measures nothing again.
    EXPECT_FALSE(denovo.saida.contains(hoje.addDays(-1).toString(Qt::ISODate))) << denovo.saida.toStdString();
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM ATEND_ESTIMATIVA_DIA"), "3");
}

} // namespace
