// qir-admin's user commands and demo day, run as the program on a copy of the demo office; the
// password hashes and the login check they feed; an old database brought up to date.
#include "data/firebird/Anexo.h"
#include "environment/AcessoUsuario.h"
#include "environment/VersaoECifra.h"
#include "support/BancoTeste.h"
#include "support/Programa.h"
#include "tools/AdminBanco.h"

#include <QDate>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class AdminUsuarios : public ::testing::Test {
protected:
    SaidaPrograma Admin(const QString& comando, const QStringList& argumentos) const {
        return ExecutaAdmin(QStringList{comando, banco.CaminhoBanco()} + argumentos);
    }
    SaidaPrograma Senha(const QString& login, const QByteArray& entrada) const {
        QProcess p;
        p.start(QStringLiteral(QIR_ADMIN_EXE), {"user-password", banco.CaminhoBanco(), login});
        p.waitForStarted();
        p.write(entrada);
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    std::optional<TUsuarioAcesso> Autentica(const QString& login, const QByteArray& senha) const {
        TAnexo anexo(TAdminBanco::ParametrosDoLocal(banco.CaminhoBanco()));
        return AutenticaUsuario(anexo, login, senha);
    }
    BancoTeste banco;
};

TEST(HashSenha, Argon2idConfereSoASenhaCerta) {
    const QString hash = GeraHashSenha("senha certa ç");
    EXPECT_TRUE(hash.startsWith(QLatin1String("$argon2id$"))) << hash.toStdString();
    EXPECT_NE(hash, GeraHashSenha("senha certa ç")); // a salt of its own each time
    EXPECT_TRUE(ConfereHashSenha(hash, "senha certa ç"));
    for (const QByteArray& errada : {QByteArray("senha certa c"), QByteArray(), QByteArray("senha certa ç ")})
        EXPECT_FALSE(ConfereHashSenha(hash, errada)) << errada.toStdString();
    EXPECT_FALSE(ConfereHashSenha(QString(), "x"));
    EXPECT_FALSE(ConfereHashSenha(QStringLiteral("texto qualquer"), "texto qualquer"));
}

TEST_F(AdminUsuarios, CriaSupervisorDefineSenhaEAutentica) {
    SaidaPrograma s = Admin("user", {"gerente", "Gerente Geral", "--supervisor"});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    const QString id = s.Linhas().value(0);
    EXPECT_EQ(banco.Valor("SELECT UCUSERNAME FROM UC_USUARIOS WHERE UCLOGIN = 'gerente'"), "Gerente Geral");
    // The supervisor's row carries the key the programs check.
    EXPECT_EQ(
        banco.Valor(
            "SELECT UCKEY FROM UC_PERMISSOESEX WHERE UCIDUSER = " + id +
            " AND UCMODULO = 'QIR' AND UCFORMULARIO = 'frmUC_Usuarios' AND UCCOMPONENTE = 'BtnPermissoes'"),
        ChavePermissao(id + QStringLiteral("frmUC_UsuariosBtnPermissoes")));
    EXPECT_FALSE(Autentica("gerente", "qualquer").has_value()); // no password yet

    s = Senha("gerente", "curta\n");
    EXPECT_NE(s.codigo, 0);
    EXPECT_TRUE(s.erros.contains(QLatin1String("8 caracteres"))) << s.erros.toStdString();
    s = Senha("gerente", "uma senha boa\r\n");
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    // Stored as a hash only; the line end is not part of the password.
    EXPECT_TRUE(banco.Valor("SELECT UCSENHA_HASH FROM UC_USUARIOS WHERE UCLOGIN = 'gerente'")
                    .startsWith("$argon2id$"));
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM UC_USUARIOS WHERE UCSENHA_HASH CONTAINING 'uma senha'"), "0");
    const auto usuario = Autentica("gerente", "uma senha boa");
    ASSERT_TRUE(usuario.has_value());
    EXPECT_EQ(QString::number(usuario->id), id);
    EXPECT_FALSE(Autentica("gerente", "uma senha boa ").has_value());
    EXPECT_FALSE(Autentica("Gerente", "uma senha boa").has_value());
    EXPECT_FALSE(Autentica("ninguem", "uma senha boa").has_value());
    banco.Executa("UPDATE UC_USUARIOS SET UCINATIVE = 1 WHERE UCLOGIN = 'gerente'");
    EXPECT_FALSE(Autentica("gerente", "uma senha boa").has_value());

    // The same login again renames it and keeps its key; a password for nobody is refused.
    s = Admin("user", {"gerente", "Outro Nome"});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    EXPECT_EQ(s.Linhas().value(0), id);
    EXPECT_NE(Senha("ninguem", "uma senha boa\n").codigo, 0);
    for (const QStringList& ruins :
         {QStringList{" espaco", "Nome"}, QStringList{"x", "Nome", "--outra"}, QStringList{"x", ""}})
        EXPECT_NE(Admin("user", ruins).codigo, 0) << ruins.join(u',').toStdString();
}

TEST_F(AdminUsuarios, DiaDeDemonstracaoRealista) {
    const QString dia = QDate::currentDate().addDays(-3).toString(Qt::ISODate);
    SaidaPrograma s = Admin("demo-day", {dia});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    const QString filtro = " FROM ATEND_SENHA WHERE DATA_SENHA = '" + dia + "'";
    const int total = banco.Valor("SELECT COUNT(*)" + filtro).toInt();
    EXPECT_GT(total, 150);
    // Peaks mid-morning and after lunch, with a dip between.
    auto naHora = [&](int h) {
        return banco
            .Valor("SELECT COUNT(*)" + filtro + " AND EXTRACT(HOUR FROM HORA_SENHA) = " + QString::number(h))
            .toInt();
    };
    EXPECT_GT(naHora(10), naHora(8));
    EXPECT_GT(naHora(10), naHora(12));
    EXPECT_GT(naHora(14), naHora(12));
    const int naoImpressas = banco.Valor("SELECT COUNT(*)" + filtro + " AND STATUS = 'I'").toInt();
    EXPECT_GT(naoImpressas, 0);
    EXPECT_LT(naoImpressas, total / 10);
    // Four terminals worked, the one the demo office lacked registered and named in the output;
    // every served ticket was called (logged) before it started.
    EXPECT_EQ(banco.Valor("SELECT COUNT(DISTINCT ID_ATEND_TERM)" + filtro), "4");
    EXPECT_TRUE(s.saida.contains(QString::fromUtf8("Terminal cadastrado para o dia de demonstração: Guichê 4 "
                                                   "(02-00-00-00-00-04")))
        << s.saida.toStdString();
    // Each ticket has its own private link, as the kiosk's have.
    EXPECT_EQ(
        banco.Valor("SELECT COUNT(DISTINCT TOKEN_SENHA)" + filtro + " AND CHAR_LENGTH(TOKEN_SENHA) = 32"),
        QString::number(total));
    EXPECT_EQ(
        banco.Valor(
            "SELECT COUNT(*)" + filtro +
            " AND STATUS = 'F' AND (HORA_FIM_ATEND <= HORA_ATEND OR "
            "NOT EXISTS (SELECT 1 FROM ATEND_CHAMADA C WHERE C.ID_ATEND_SENHA = ATEND_SENHA.ID_ATEND_SENHA "
            "AND CAST(C.MOMENTO AS TIME) <= ATEND_SENHA.HORA_ATEND AND CAST(C.MOMENTO AS DATE) = '" +
            dia + "'))"),
        "0");
    // Service times differ per type.
    EXPECT_GT(banco
                  .Valor("SELECT COUNT(DISTINCT CAST(A / 60 AS INTEGER)) FROM (SELECT AVG(DATEDIFF(SECOND "
                         "FROM HORA_ATEND TO "
                         "HORA_FIM_ATEND)) A" +
                         filtro + " AND STATUS = 'F' GROUP BY ID_ATEND_TIPO)")
                  .toInt(),
              1);
    // A day with tickets, today and a day to come are refused.
    EXPECT_NE(Admin("demo-day", {dia}).codigo, 0);
    EXPECT_NE(Admin("demo-day", {QDate::currentDate().toString(Qt::ISODate)}).codigo, 0);
    EXPECT_NE(Admin("demo-day", {"31/12/2020"}).codigo, 0);
}

TEST(MigracaoSenhas, BancoAntigoGanhaAColunaDoHash) {
    QTemporaryDir pasta;
    const QString local = pasta.filePath(QStringLiteral("ANTIGO.FDB"));
    TAdminBanco(local).Inicializa(4);
    const auto r = TAdminBanco(local).Inicializa();
    EXPECT_TRUE(r.aplicadas.join(u',').contains(QLatin1String("005")))
        << r.aplicadas.join(u',').toStdString();
    TAnexo anexo(TAdminBanco::ParametrosDoLocal(local));
    EXPECT_EQ(
        anexo
            .Consulta(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                     "'UC_USUARIOS' AND RDB$FIELD_NAME = 'UCSENHA_HASH'"))
            .Fields(0)
            .AsInteger(),
        1);
}

} // namespace
