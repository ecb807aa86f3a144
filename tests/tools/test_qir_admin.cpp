#include "data/firebird/Anexo.h"
#include "environment/AcessoUsuario.h"
#include "support/BancoTeste.h"
#include "support/Suporte.h"
#include "tools/AdminBanco.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct Saida {
    int codigo;
    QString texto;  // standard output, then standard error
    QString padrao; // standard output only
};

Saida Admin(const QStringList& argumentos,
            const QProcessEnvironment& ambiente = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.start(QStringLiteral(QIR_ADMIN_EXE), argumentos);
    p.waitForFinished(120000);
    const QString padrao = QString::fromUtf8(p.readAllStandardOutput());
    return {p.exitCode(), padrao + QString::fromUtf8(p.readAllStandardError()), padrao};
}

TEST(QirAdmin, CriaCarregaERepeteSemEstragar) {
    PastaProgramaTeste pasta;
    const QString banco = pasta.Caminho("novo/QIR.FDB");
    QDir().mkpath(pasta.Caminho("novo"));
    Saida s = Admin({"init", banco});
    ASSERT_EQ(s.codigo, 0) << s.texto.toStdString();
    EXPECT_TRUE(s.texto.contains("Banco criado"));
    EXPECT_TRUE(s.texto.contains("migrations/002_procedures.sql"));
    s = Admin({"init", banco}); // again: nothing to do
    EXPECT_EQ(s.codigo, 0);
    EXPECT_TRUE(s.texto.contains(QString::fromUtf8("Nenhuma migração pendente")));
    for (int vez = 0; vez < 2; ++vez) {
        s = Admin({"demo", banco});
        ASSERT_EQ(s.codigo, 0) << s.texto.toStdString();
    }
    s = Admin({"preview-ticket", PastaFontes() + "/templates/SENHA.FR3", pasta.Caminho("senha.pdf"), banco});
    ASSERT_EQ(s.codigo, 0) << s.texto.toStdString();
    const QString texto = TextoDoPdf(pasta.Caminho("senha.pdf"));
    for (const char* parte :
         {"KORVA Atendimento", "11.444.777/0001-61", "(41) 3333-4444", "80210-000", "SENHA TESTE"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(parte))) << parte << "\n" << texto.toStdString();
}

// An office's database from before the call display: init brings the call log, the display names
// and the events; the tickets in hand stay as they were (no call is made up for them), the next
// call is logged under the terminal's description until it gets a display name, and the demo loads.
TEST(QirAdmin, BancoAntigoGanhaORegistroDeChamadas) {
    PastaProgramaTeste pasta;
    const QString banco = pasta.Caminho("antigo.fdb");
    TAdminBanco admin(banco);
    EXPECT_EQ(admin.Inicializa(3).aplicadas,
              QStringList({"migrations/001_schema.sql", "migrations/002_procedures.sql",
                           "migrations/003_fila_senhas.sql"}));
    {
        TAnexo anexo(admin.Parametros());
        anexo.Executa(QString::fromUtf8("INSERT INTO ATEND_TERMINAL (ID_ATEND_TERM, DESCRICAO, MAC_ADDRESS, "
                                        "ATENDIMENTO) VALUES (1, 'GUICHÊ 01', '02-00-00-00-00-01', 'TD')"));
        for (const char* senha : {"1, 'CA', 1, 1", "2, 'CA', 2, NULL"})
            anexo.Executa(
                QStringLiteral("INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, SIGLA_SENHA, NUMERO_SENHA, "
                               "ID_ATEND_TERM, DATA_SENHA, STATUS, PREFERENCIAL, PRESENCIAL) VALUES "
                               "(%1, CURRENT_DATE, 'A', 0, 'S')")
                    .arg(QString::fromLatin1(senha)));
    }
    EXPECT_EQ(admin.Inicializa(4).aplicadas, QStringList({"migrations/004_painel_chamadas.sql"}));
    auto anexo = std::make_unique<TAnexo>(admin.Parametros());
    EXPECT_EQ(anexo->Consulta("SELECT COUNT(*) FROM ATEND_CHAMADA").Fields(0).AsInteger(), 0);
    EXPECT_FALSE(anexo->Consulta("SELECT * FROM SP_CHAMASENHA(2, 1)").Eof());
    const TDataSet chamada = anexo->Consulta("SELECT ID_ATEND_SENHA, TIPO, NOME_TERMINAL FROM ATEND_CHAMADA");
    EXPECT_EQ(chamada.Fields(0).AsInteger(), 2);
    EXPECT_EQ(chamada.Fields(1).AsString(), "C");
    EXPECT_EQ(chamada.Fields(2).AsString(), QString::fromUtf8("GUICHÊ 01"));
    EXPECT_EQ(anexo->Consulta("SELECT STATUS || ID_ATEND_TERM FROM ATEND_SENHA WHERE ID_ATEND_SENHA = 1")
                  .Fields(0)
                  .AsString(),
              "A1");
    anexo.reset(); // the embedded database is the other process's while it loads the demo
    const Saida demo = Admin({"demo", banco});
    anexo = std::make_unique<TAnexo>(admin.Parametros());
    EXPECT_EQ(demo.codigo, 0) << demo.texto.toStdString();
    EXPECT_EQ(anexo->Consulta("SELECT NOME FROM SP_NOME_TERMINAL(1)").Fields(0).AsString(),
              QString::fromUtf8("Guichê 1"));
}

// The default ticket carries a QR code of the ticket's page at the configured address (the sample
// ticket's token is zeros) only when the address is configured; without it the ticket is the same
// 80 x 65 mm as ever.
TEST(QirAdmin, QrCodeDaSenhaSoComEnderecoConfigurado) {
    PastaProgramaTeste pasta;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.remove("QIR_TICKET_QR_URL");
    const QString modelo = PastaFontes() + "/templates/SENHA.FR3";
    Saida s = Admin({"preview-ticket", modelo, pasta.Caminho("sem.png")}, ambiente);
    ASSERT_EQ(s.codigo, 0) << s.texto.toStdString();
    EXPECT_EQ(QImage(pasta.Caminho("sem.png")).size(), QSize(639, 519));
    EXPECT_EQ(CodigosLidos(pasta.Caminho("sem.png")), QStringList());

    ambiente.insert("QIR_TICKET_QR_URL", "https://korva.example/senha/");
    s = Admin({"preview-ticket", modelo, pasta.Caminho("com.pdf")}, ambiente);
    ASSERT_EQ(s.codigo, 0) << s.texto.toStdString();
    EXPECT_EQ(CodigosLidos(pasta.Caminho("com.pdf")), QStringList("QR-Code:https://korva.example/senha/s/" + QString(32, '0')));
    EXPECT_TRUE(TextoDoPdf(pasta.Caminho("com.pdf")).contains("KORVA Atendimento"));
}

TEST(QirAdmin, ErrosClaros) {
    BancoTeste banco;
    const PastaProgramaTeste& pasta = banco.pasta;
    const QString modelo = PastaFontes() + "/templates/SENHA.FR3";
    const QString png = pasta.Caminho("x.png");
    const struct {
        QStringList argumentos;
        int codigo;
        const char* trecho;
    } casos[] = {
        {{"init", "/pasta/que/nao/existe/QIR.FDB"}, 1, "No such file or directory"},
        {{"init", "localhost/3059:/tmp/qir-nada.fdb"}, 1, "Unable to complete network request"},
        {{"demo", pasta.Caminho("nao-existe.fdb")}, 1, "qir-admin:"},
        {{"preview-ticket", pasta.Caminho("nao.fr3"), png}, 1, "qir-admin:"},
        {{"init"}, 2, "Uso:"},
        // An option where a path belongs is refused, not taken for a file name.
        {{"init", "-v"}, 2, "opção desconhecida: -v"},
        {{"preview-ticket", modelo, "--saida"}, 2, "opção desconhecida: --saida"},
        {{"register-version", banco.CaminhoBanco(), "SENHAS", "1.0.0.2", "-f"}, 2, "opção desconhecida: -f"},
        {{"terminal", "-b", "00:11:22:33:44:55", "PN", "CA"}, 2, "opção desconhecida: -b"},
        // A ticket asked for by its key is that ticket or an error, never the test ticket.
        {{"preview-ticket", modelo, png, banco.CaminhoBanco(), "999"}, 1, "Senha 999 não encontrada"},
        {{"preview-ticket", modelo, png, banco.CaminhoBanco(), "abc"}, 2, "ID_SENHA inválido: abc"},
        // Usage errors name the problem first, then show the usage.
        {{}, 2, "qir-admin: falta o comando\nUso:"},
        {{"apaga", "x"}, 2, "qir-admin: comando desconhecido: apaga\nUso:"},
        {{"issue-ticket", banco.CaminhoBanco()}, 2, "qir-admin: faltam argumentos para issue-ticket\nUso:"},
        {{"calls", banco.CaminhoBanco(), "2026-01-01", "x"}, 2, "argumentos demais para calls: x"},
        // Values a command cannot take are usage errors too.
        {{"issue-ticket", banco.CaminhoBanco(), "CA", "urgent"}, 2, "Use normal ou preferential"},
        {{"issue-ticket", banco.CaminhoBanco(), "CA", "normal", "abc"}, 2, "Quantidade inválida: 'abc'"},
        {{"recall-limit", banco.CaminhoBanco(), "abc"}, 2, "Limite inválido: 'abc'"},
        {{"terminal", banco.CaminhoBanco(), "AA", "XX", "CA"}, 2, "Modo de atendimento inválido"},
        {{"attendant-login", banco.CaminhoBanco(), "s"}, 2, "valor inválido: 's' (S ou N)"},
        {{"attendant-login", banco.CaminhoBanco(), "S", "N"}, 2, "argumentos demais para attendant-login"},
        {{"justification", banco.CaminhoBanco()}, 2, "faltam argumentos para justification"},
        {{"justification", banco.CaminhoBanco(), "remove", "1"}, 2, "justification LOCAL list | add"},
        {{"justification", banco.CaminhoBanco(), "list", "x"}, 2, "justification LOCAL list | add"},
        {{"justification", banco.CaminhoBanco(), "add", "  "}, 2, "texto inválido"},
        {{"justification", banco.CaminhoBanco(), "add", QString(101, u'x')}, 2, "texto inválido"},
        {{"justification", banco.CaminhoBanco(), "required", "talvez"}, 2, "valor inválido: 'talvez'"},
    };
    for (const auto& c : casos) {
        const Saida s = Admin(c.argumentos);
        EXPECT_EQ(s.codigo, c.codigo) << c.argumentos.join(' ').toStdString();
        EXPECT_TRUE(s.texto.contains(QString::fromUtf8(c.trecho))) << s.texto.toStdString();
        EXPECT_TRUE(s.padrao.isEmpty())
            << c.argumentos.join(' ').toStdString() << ": " << s.padrao.toStdString();
    }
    EXPECT_FALSE(QFile::exists(png));
    EXPECT_EQ(QDir(pasta.Pasta()).entryList({"-*"}, QDir::Files), QStringList());
}

// Every command that opens an office's database says in one line that it cannot (a missing file, a
// path the server does not have, the settings file given by mistake) and ends with status 1.
TEST(QirAdmin, BancoQueNaoAbreEmUmaLinha) {
    PastaProgramaTeste pasta;
    pasta.EscreveArquivo("KORVA_CLIENTE.INI", "[CLIENTE]\nSERVIDOR=localhost\nBANCO=/x.fdb\n");
    const QString modelo = PastaFontes() + "/templates/SENHA.FR3";
    const QString png = pasta.Caminho("x.png");
    for (const QString& local : {QStringLiteral("localhost:/nao/existe.fdb"), pasta.Caminho("nao-existe.fdb"),
                                 pasta.Caminho("KORVA_CLIENTE.INI")}) {
        const QList<QStringList> comandos = {
            {"init", local},
            {"demo", local},
            {"register-version", local, "senhas", "1.0.0.2"},
            {"preview-ticket", modelo, png, local},
            {"mail-account", local, "1", "a@korva.example", "localhost", "587", "N"},
            {"send-test-mail", local, "1", "b@korva.example"},
            {"terminal", local, "02-00-00-00-00-09", "TD", "CA"},
            {"recall-limit", local},
            {"calls", local},
            {"issue-ticket", local, "CA"},
            {"attendant-login", local, "S"},
            {"justification", local, "list"},
        };
        for (const QStringList& argumentos : comandos) {
            if (argumentos[0] == "init" && !local.startsWith("localhost:"))
                continue; // a local path is where init creates the database
            SCOPED_TRACE(argumentos.join(' ').toStdString());
            const Saida s = Admin(argumentos);
            EXPECT_EQ(s.codigo, 1) << s.texto.toStdString();
            EXPECT_TRUE(s.padrao.isEmpty()) << s.padrao.toStdString();
            EXPECT_TRUE(s.texto.startsWith("qir-admin: ")) << s.texto.toStdString();
            EXPECT_EQ(s.texto.count('\n'), 1) << s.texto.toStdString();
            EXPECT_TRUE(s.texto.contains(local)) << s.texto.toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(png));
}

// A new database asks for no login; the demo office asks for logins (its attendants log in with the
// demo passwords) and for justifications; the office adds its own, each text once, listed by key.
TEST(QirAdmin, LoginDoAtendenteEJustificativas) {
    PastaProgramaTeste pasta;
    const QString banco = pasta.Caminho("QIR.FDB");
    ASSERT_EQ(Admin({"init", banco}).codigo, 0);
    const auto padrao = [&](const QStringList& argumentos) {
        const Saida s = Admin(argumentos);
        EXPECT_EQ(s.codigo, 0) << s.texto.toStdString();
        return s.padrao;
    };
    EXPECT_EQ(padrao({"attendant-login", banco}), "N\n");
    EXPECT_EQ(padrao({"justification", banco, "list"}), "");
    ASSERT_EQ(Admin({"demo", banco}).codigo, 0);
    EXPECT_EQ(padrao({"attendant-login", banco}), "S\n");
    EXPECT_EQ(padrao({"justification", banco, "required"}), "S\n");
    EXPECT_EQ(padrao({"justification", banco, "list"}).count(u'\n'), 4);
    EXPECT_EQ(padrao({"justification", banco, "add", "  Fila   errada "}), "5\n");
    EXPECT_EQ(padrao({"justification", banco, "add", "Fila errada"}), "5\n");
    EXPECT_TRUE(padrao({"justification", banco, "list"}).endsWith("5\tFila errada\n"));
    EXPECT_EQ(padrao({"attendant-login", banco, "N"}), "N\n");
    EXPECT_EQ(padrao({"justification", banco, "required", "N"}), "N\n");
    TAnexo anexo(TAdminBanco::ParametrosDoLocal(banco));
    for (const auto& [login, senha, id] :
         {std::tuple{"maria", "maria-demo", 9001}, std::tuple{"joao", "joao-demo", 9002}}) {
        const auto usuario = AutenticaUsuario(anexo, QString::fromLatin1(login), QByteArray(senha));
        ASSERT_TRUE(usuario.has_value()) << login;
        EXPECT_EQ(usuario->id, id);
    }
    EXPECT_EQ(anexo.Consulta("SELECT LOGIN_ATENDENTE || JUSTIFICAR_SENHA FROM ATEND_PARAMETRO")
                  .Fields(0)
                  .AsString(),
              "NN");
}

// A database from before the attendants' cases: its tickets wait in the queue of their own letters
// and nobody is asked to log in.
TEST(QirAdmin, BancoAntigoGanhaAFilaDaSenha) {
    PastaProgramaTeste pasta;
    const QString banco = pasta.Caminho("antigo.fdb");
    TAdminBanco admin(banco);
    ASSERT_EQ(admin.Inicializa(6).aplicadas.size(), 6);
    {
        TAnexo anexo(admin.Parametros());
        anexo.Executa("INSERT INTO ATEND_PARAMETRO (ID_ATEND_PARAM) VALUES (1)");
        anexo.Executa(
            "INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, SIGLA_SENHA, NUMERO_SENHA, DATA_SENHA, STATUS, "
            "PREFERENCIAL, PRESENCIAL) VALUES (1, 'CA', 1, CURRENT_DATE, 'A', 0, 'S')");
    }
    EXPECT_EQ(admin.Inicializa(7).aplicadas, QStringList({"migrations/007_atendente.sql"}));
    TAnexo anexo(admin.Parametros());
    EXPECT_EQ(anexo.Consulta("SELECT SIGLA_FILA FROM ATEND_SENHA").Fields(0).AsString(), "CA");
    EXPECT_EQ(anexo.Consulta("SELECT LOGIN_ATENDENTE FROM ATEND_PARAMETRO").Fields(0).AsString(), "N");
}

// Help is an answer, not an error: on standard output, exit status 0, nothing created.
TEST(QirAdmin, AjudaNaSaidaPadrao) {
    PastaProgramaTeste pasta;
    for (const QStringList& argumentos :
         {QStringList{"--help"}, QStringList{"-h"}, QStringList{"init", "--help"}}) {
        const Saida s = Admin(argumentos);
        EXPECT_EQ(s.codigo, 0) << argumentos.join(' ').toStdString();
        EXPECT_TRUE(s.padrao.startsWith("Uso:")) << s.texto.toStdString();
        for (const char* comando : {"preview-ticket", "user LOCAL LOGIN", "user-password", "demo-day"})
            EXPECT_TRUE(s.padrao.contains(QLatin1String(comando))) << comando;
        EXPECT_TRUE(s.padrao.contains(QString::fromUtf8("Saída: 0 feito; 1 erro"))) << "the exit codes";
        EXPECT_EQ(s.texto, s.padrao) << "nothing on standard error";
    }
    EXPECT_FALSE(QFile::exists(pasta.Caminho("--help")));
}

} // namespace
