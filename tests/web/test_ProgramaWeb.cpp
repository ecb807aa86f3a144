// qir-web's command line and its settings file: what it accepts and refuses before it serves.
#include "platform/Excecoes.h"
#include "support/Programa.h"
#include "web/ProgramaWeb.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Options: help on standard output; a bad address, a certificate without its key, an unknown
// option refused with an exit status other than 0.
TEST(ProgramaWeb, OpcoesDaLinhaDeComando) {
    const SaidaPrograma ajuda = ExecutaPrograma(QStringLiteral(QIR_WEB_EXE), {"--help"});
    EXPECT_EQ(ajuda.codigo, 0);
    for (const char* opcao : {"--local", "--listen", "--cert", "--key", "--escritorio", "127.0.0.1:8080"})
        EXPECT_TRUE(ajuda.saida.contains(QLatin1String(opcao))) << opcao;
    const struct {
        QStringList argumentos;
        int codigo;
    } casos[] = {
        {{"--listen", "nada", "--local", "/nao/existe.fdb"}, 1},
        {{"--listen", "127.0.0.1:99999", "--local", "/nao/existe.fdb"}, 1},
        {{"--cert", "c.pem"}, 2},
        {{"--porta", "80"}, 2},
        {{"--local"}, 2},
        {{"--escritorio", "centro"}, 2},
        {{"--escritorio", "../x=/tmp/a.fdb"}, 2},
        {{"--escritorio", "a=/tmp/a.fdb", "--escritorio", "A=/tmp/b.fdb"}, 2},
        {{"--escritorio", "a=/tmp/a.fdb", "--local", "/tmp/b.fdb"}, 2},
    };
    for (const auto& c : casos) {
        const SaidaPrograma s = ExecutaPrograma(QStringLiteral(QIR_WEB_EXE), c.argumentos, QString(), 60000);
        EXPECT_EQ(s.codigo, c.codigo) << c.argumentos.join(u' ').toStdString() << s.erros.toStdString();
        EXPECT_FALSE(s.erros.isEmpty());
    }
}

// The network's offices from KORVA_CLIENTE.INI: in the file's order; a bad line stops the start.
TEST(ProgramaWeb, EscritoriosDaSecaoDoIni) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("KORVA_CLIENTE.INI"));
    auto grava = [&](const QByteArray& texto) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto);
    };
    grava("[CONEXAO]\r\nSERVIDOR=localhost\r\n[ESCRITORIOS]\r\nnorte=srv1:/dados/QIR.FDB\r\ncentro=srv2/"
          "3051:/d/Q.FDB\r\n");
    const auto escritorios = EscritoriosDoIni(arquivo);
    ASSERT_EQ(escritorios.size(), 2u);
    EXPECT_EQ(escritorios[0], std::make_pair(QStringLiteral("norte"), QStringLiteral("srv1:/dados/QIR.FDB")));
    EXPECT_EQ(escritorios[1], std::make_pair(QStringLiteral("centro"), QStringLiteral("srv2/3051:/d/Q.FDB")));
    for (const QByteArray& ruim :
         {QByteArray("[ESCRITORIOS]\nnorte=\n"), QByteArray("[ESCRITORIOS]\nnorte sul=a:/b\n")}) {
        grava(ruim);
        EXPECT_THROW(EscritoriosDoIni(arquivo), Exception) << ruim.constData();
    }
}

} // namespace
