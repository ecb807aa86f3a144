// qir-admin's ticket-link and simulate, as an office runs them.
#include "support/BancoTeste.h"
#include "support/Programa.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(LinkDaSenha, CaminhoComOTokenDaSenhaEErrosClaros) {
    BancoTeste banco;
    ASSERT_EQ(ExecutaAdmin({"issue-ticket", banco.CaminhoBanco(), "CA", "normal", "1"}).codigo, 0);
    const QString chave = banco.Valor("SELECT MAX(ID_ATEND_SENHA) FROM ATEND_SENHA");
    const SaidaPrograma link = ExecutaAdmin({"ticket-link", banco.CaminhoBanco(), chave});
    ASSERT_EQ(link.codigo, 0) << link.erros.toStdString();
    EXPECT_TRUE(QRegularExpression("^/s/[0-9a-f]{32}\n$").match(link.saida).hasMatch())
        << link.saida.toStdString();
    EXPECT_EQ(link.saida.mid(3).trimmed(),
              banco.Valor("SELECT TOKEN_SENHA FROM ATEND_SENHA WHERE ID_ATEND_SENHA = " + chave));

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
    for (const auto& c : casos) {
        const SaidaPrograma s = ExecutaAdmin(c.argumentos);
        EXPECT_EQ(s.codigo, c.codigo) << c.argumentos.join(' ').toStdString();
        EXPECT_TRUE(s.erros.contains(QString::fromUtf8(c.trecho))) << s.erros.toStdString();
        EXPECT_TRUE(s.saida.isEmpty()) << s.saida.toStdString();
    }
}

TEST(Simulacao, ImprimeATabelaDoReadme) {
    const SaidaPrograma s = ExecutaAdmin({"simulate", "2", "5"});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    EXPECT_TRUE(s.saida.startsWith("2 dias simulados, ")) << s.saida.toStdString();
    EXPECT_TRUE(QRegularExpression("\\| a da página da senha \\| \\d+,\\d min \\| \\d+ % \\|")
                    .match(s.saida)
                    .hasMatch())
        << s.saida.toStdString();
    EXPECT_TRUE(
        QRegularExpression("\\| ingênua .* \\| \\d+,\\d min \\| \\d+ % \\|").match(s.saida).hasMatch());
}

} // namespace
