// Where a setting comes from: the environment, then the program folder's qir.ini, then the
// machine's settings file, then the built-in default.
#include "platform/Configuracoes.h"
#include "support/Suporte.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Configuracoes, AmbienteDepoisPastaDoProgramaDepoisMaquinaDepoisPadrao) {
    QTemporaryDir maquina;
    const QString arquivoMaquina = maquina.filePath("qir.ini");
    const QString anterior = Configuracao::ArquivoSistema();
    Configuracao::DefineArquivoSistema(maquina.filePath("ausente.ini"));
    const auto volta = qScopeGuard([&] {
        Configuracao::DefineArquivoSistema(anterior);
        qunsetenv("QIR_DB_PASSWORD");
    });

    {
        PastaProgramaTeste pasta; // neither file: the demo office's password
        EXPECT_EQ(Configuracao::SenhaBanco(), Configuracao::SenhaBancoPadrao());
    }
    QFile f(arquivoMaquina);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[QIR]\nDB_PASSWORD=DaMaquina123\nHELP_URL=http://ajuda.maquina\n");
    f.close();
    Configuracao::DefineArquivoSistema(arquivoMaquina);
    {
        PastaProgramaTeste pasta; // the machine's file only
        EXPECT_EQ(Configuracao::SenhaBanco(), "DaMaquina123");
    }
    {
        PastaProgramaTeste pasta; // the program folder's file wins, key by key
        pasta.EscreveArquivo("qir.ini", "[QIR]\nDB_PASSWORD=DaPasta456\n");
        EXPECT_EQ(Configuracao::SenhaBanco(), "DaPasta456");
        EXPECT_EQ(Configuracao::EnderecoAjuda(), "http://ajuda.maquina");
        qputenv("QIR_DB_PASSWORD", "DoAmbiente789");
        EXPECT_EQ(Configuracao::SenhaBanco(), "DoAmbiente789");
    }
}

} // namespace
