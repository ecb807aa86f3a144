// The office's configuration through the core, on a copy of the demo database: what each entity
// accepts and refuses (a refusal names the field and writes nothing, history included), the
// history of a change, and the whole configuration to a file and into another empty database.
#include "data/firebird/Anexo.h"
#include "data/firebird/OuvinteEventos.h"
#include "environment/AcessoUsuario.h"
#include "environment/ConfiguracaoEscritorio.h"
#include "support/BancoTeste.h"
#include "tools/AdminBanco.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Fixture that gives each test its own database, a core attachment to it and the configuration
// core. Members are built in declaration order, so `banco` must come before `anexo`, which opens
// its file, and `anexo` before `config`, which uses it. The user `teste` is the name the history
// records as the author of every change.
class ConfiguracaoEscritorio : public ::testing::Test {
protected:
    BancoTeste banco;
    TAnexo anexo{TAdminBanco::ParametrosDoLocal(banco.CaminhoBanco())};
    TConfiguracaoEscritorio config{anexo, QStringLiteral("teste")};

    // Everything a refused change could have touched, as one text.
    QString Estado() {
        // Joins, with `|` between them, the history row count and one LIST per table of every
        // column a change could touch. A single string comparison then shows whether anything was
        // written. COALESCE keeps a NULL CNPJ, CPF or display name from making the whole
        // concatenation NULL. The logo enters only as its byte length.
        return banco.Valor("SELECT COUNT(*) FROM ADM_HISTORICO") + u'|' +
               banco.Valor(
                   "SELECT LIST(RAZAOSOCIAL || COALESCE(CNPJ, '-') || COALESCE(CPF, '-') || CEP || ESTADO || "
                   "TELEFONE || COALESCE(OCTET_LENGTH(LOGOTIPO), 0), ',') FROM EMPRESA") +
               u'|' +
               banco.Valor("SELECT LIST(ID_ATEND_TIPO || SIGLA || TITULO || SITUACAO, ',') FROM ATEND_TIPO") +
               u'|' +
               banco.Valor("SELECT LIST(ID_GRUPO_TIPO || TITULO || COR_BOTAO, ',') FROM ATEND_GRUPO_TIPO") +
               u'|' +
               banco.Valor("SELECT LIST(ID_ATEND_TERM || MAC_ADDRESS || ATENDIMENTO || "
                           "COALESCE(NOME_EXIBICAO, '-'), ',') "
                           "FROM ATEND_TERMINAL") +
               u'|' + banco.Valor("SELECT COUNT(*) FROM ATEND_TERM_TIPO") + u'|' +
               banco.Valor("SELECT LIST(RELACAO_PREF_NORMAL || LOGIN_ATENDENTE, ',') FROM ATEND_PARAMETRO") +
               u'|' + banco.Valor("SELECT COUNT(*) FROM CONFIGURACAO") + u'|' +
               banco.Valor("SELECT LIST(UCLOGIN || UCPRIVILEGED, ',') FROM UC_USUARIOS");
    }

    // The field a change is refused for; empty when it is accepted. A refusal must leave
    // everything as it was.
    QString Recusa(const std::function<void()>& mudanca) {
        // The snapshot is taken before the change runs, so any row it writes, including a history
        // row, makes the later comparison fail.
        const QString antes = Estado();
        try {
            // Only EValorRecusado is caught here. Any other exception leaves this helper and fails
            // the test, as does a refusal that writes data.
            mudanca();
        } catch (const EValorRecusado& e) {
            EXPECT_FALSE(e.Message().isEmpty());
            EXPECT_EQ(Estado(), antes) << e.Campo().toStdString() << " refused, but something was written";
            // The refused field is returned so each case can check that the refusal names the
            // right field, not just that something was refused.
            return e.Campo();
        }
        // An empty string means the change went through. A case expecting a refusal then fails on
        // its EXPECT_EQ.
        return QString();
    }
};

// One row of a table-driven case: the fields sent to the core and the field its refusal must name.
struct TCaso {
    TCampos campos;
    QString recusado; // the field named by the refusal; empty: accepted
};

// Each badly formed value is refused under its own key. Only the last, accepted case writes, and
// its values come back normalized: CNPJ, CEP and phone as digits only, and the state in upper
// case.
TEST_F(ConfiguracaoEscritorio, EmpresaConfereCadaCampo) {
    const TCaso casos[] = {
        {{{"cnpj", "11.444.777/0001-62"}}, "cnpj"},
        {{{"cpf", "111.444.777-36"}}, "cpf"},
        {{{"cep", "8021-000"}}, "cep"},
        {{{"estado", "XX"}}, "estado"},
        {{{"telefone", "3333-4444"}}, "telefone"},
        {{{"razaosocial", "  "}}, "razaosocial"},
        {{{"fantasia", QString(51, u'x')}}, "fantasia"},
        {{{"email", "a@b.c"}}, "email"},
        // A valid value beside a refused one: neither is written.
        {{{"fantasia", "Outro Nome"}, {"cnpj", "11444777000162"}}, "cnpj"},
        {{{"cnpj", "11.222.333/0001-81"},
          {"cep", "01310-100"},
          {"estado", "sp"},
          {"telefone", "(11) 3333-4444"}},
         ""},
    };
    // The first key only labels the failure message so a failing case can be found.
    for (const TCaso& c : casos)
        EXPECT_EQ(Recusa([&] { config.AlteraEmpresa(c.campos); }), c.recusado)
            << c.campos.firstKey().toStdString();
    // The fantasia is still the demo's, because "Outro Nome" was sent together with a refused CNPJ
    // and so was never written either.
    const TCampos gravada = config.LeEmpresa().campos;
    EXPECT_EQ(gravada.value("cnpj"), "11222333000181");
    EXPECT_EQ(gravada.value("cep"), "01310100");
    EXPECT_EQ(gravada.value("estado"), "SP");
    EXPECT_EQ(gravada.value("telefone"), "1133334444");
    EXPECT_EQ(gravada.value("fantasia"), "KORVA Atendimento");
}

// A service's letters must be exactly two upper-case letters and unique among active types. Title,
// group, colour, font size and situation are each checked on their own.
TEST_F(ConfiguracaoEscritorio, ServicoTemSiglaUnicaEntreOsAtivos) {
    // Builds the service's fields from the extras plus sigla, titulo and id_grupo_tipo. Those
    // three overwrite any extra with the same key. It returns what Recusa reports.
    const auto cria = [&](const QString& sigla, const QString& titulo, const QString& grupo,
                          const TCampos& extra = {}) {
        TCampos campos = extra;
        campos.insert("sigla", sigla);
        campos.insert("titulo", titulo);
        campos.insert("id_grupo_tipo", grupo);
        return Recusa([&] { config.CriaServico(campos); });
    };
    const struct {
        QString sigla, titulo, grupo;
        TCampos extra;
        QString recusado;
    } casos[] = {
        {"XYZ", "Três letras", "1", {}, "sigla"},
        {"xy", "Minúsculas", "1", {}, "sigla"},
        {"", "Sem sigla", "1", {}, "sigla"},
        {"CA", "Sigla de um ativo", "1", {}, "sigla"},
        {"XY", "", "1", {}, "titulo"},
        {"XY", "Grupo que não há", "999", {}, "id_grupo_tipo"},
        {"XY", "Cor", "1", {{"cor_botao", "roxo"}}, "cor_botao"},
        {"XY", "Fonte", "1", {{"tamanho_fonte", "200"}}, "tamanho_fonte"},
        {"XY", "Situação", "1", {{"situacao", "X"}}, "situacao"},
        {"XY", "Serviço XY", "1", {{"cor_botao", "$00804000"}, {"cor_fonte", "clYellow"}}, ""},
        {"XY", "Outro XY", "2", {}, "sigla"},
        // The letters of an inactive type (the demo's TR) are free.
        {"TR", "Nova triagem", "2", {}, ""},
    };
    // The cases run in order and build on each other: XY is accepted in group 1, so the next XY,
    // in group 2, is refused. TR is then accepted because the demo's TR is inactive.
    for (const auto& c : casos)
        EXPECT_EQ(cria(c.sigla, c.titulo, c.grupo, c.extra), c.recusado)
            << c.sigla.toStdString() << " " << c.titulo.toStdString();
    // These dereferences assume both lookups find an active type. That holds only if CA exists in
    // the demo and XY was accepted above.
    const int ca = *config.ChaveServicoAtivo("CA");
    const int xy = *config.ChaveServicoAtivo("XY");
    // CA is active, so XY cannot take its letters.
    EXPECT_EQ(Recusa([&] { config.AlteraServico(xy, {{"sigla", "CA"}}); }), "sigla");
    // Deactivated, CA's letters can go to another type; switching it on again then is refused.
    EXPECT_EQ(Recusa([&] { config.AlteraServico(ca, {{"situacao", "I"}}); }), "");
    // Once CA is inactive, XY may take its letters.
    EXPECT_EQ(Recusa([&] { config.AlteraServico(xy, {{"sigla", "CA"}}); }), "");
    // Turning CA back on would give two active types the letters CA, so it is refused, and the
    // refusal names sigla.
    EXPECT_EQ(Recusa([&] { config.AlteraServico(ca, {{"situacao", "A"}}); }), "sigla");
    // A type with tickets is kept; one that never had any may go.
    banco.InsereSenha(900, "CA", 1, 0);
    banco.Executa(
        QStringLiteral("UPDATE ATEND_SENHA SET ID_ATEND_TIPO = %1 WHERE ID_ATEND_SENHA = 900").arg(ca));
    // A type that has a ticket is not deleted. The refusal names situacao, not chave.
    EXPECT_EQ(Recusa([&] { config.ExcluiServico(ca); }), "situacao");
    // The TR found here is the one created above, since the demo's TR is inactive.
    const int tr = *config.ChaveServicoAtivo("TR");
    EXPECT_EQ(Recusa([&] { config.ExcluiServico(tr); }), "");
    // After deletion no active type has the letters TR.
    EXPECT_FALSE(config.ChaveServicoAtivo("TR"));
}

// Refusals for groups, terminals, rules and justifications, then one accepted terminal and rule
// change, checked through the core's listing and through the stored procedures other programs
// read.
TEST_F(ConfiguracaoEscritorio, GruposGuichesRegrasEJustificativas) {
    // Created first so the "ordem" case targets a group that exists, leaving the key check for the
    // 9999 case.
    const int grupo = config.CriaGrupo({{"titulo", "Atendimento"}});
    const int tipo = *config.ChaveServicoAtivo("IN");
    const struct {
        const char* nome;
        std::function<void()> mudanca;
        QString recusado;
    } casos[] = {
        {"grupo sem título",
         [&] {
             config.CriaGrupo({{"titulo", ""}});
         },
         "titulo"},
        {"grupo com ordem em letras",
         [&] {
             config.AlteraGrupo(grupo, {{"ordem", "abc"}});
         },
         "ordem"},
        {"grupo que não existe",
         [&] {
             // A key with no row is refused under the pseudo-field "chave".
             config.AlteraGrupo(9999, {{"titulo", "X"}});
         },
         "chave"},
        {"modo desconhecido",
         [&] {
             config.CriaGuiche({{"mac_address", "AA"}, {"atendimento", "XX"}});
         },
         "atendimento"},
        {"identidade de outro guichê",
         [&] {
             // kTerminal1 is already another terminal's identity, which the case's name says is
             // refused.
             config.CriaGuiche({{"mac_address", kTerminal1}});
         },
         "mac_address"},
        {"serviço que não existe",
         [&] {
             config.CriaGuiche({{"mac_address", "AA"}, {"tipos", "1,9999"}});
         },
         "tipos"},
        {"nome longo no painel",
         [&] {
             config.CriaGuiche({{"mac_address", "AA"}, {"nome_exibicao", QString(31, u'x')}});
         },
         "nome_exibicao"},
        {"relação zero",
         [&] {
             config.AlteraRegras({{"relacao_pref_normal", "0"}});
         },
         "relacao_pref_normal"},
        {"rechamadas demais",
         [&] {
             config.AlteraRegras({{"limite_rechamadas", "100"}});
         },
         "limite_rechamadas"},
        {"login nem S nem N",
         [&] {
             config.AlteraRegras({{"login_atendente", "talvez"}});
         },
         "login_atendente"},
        {"tela desconhecida",
         [&] {
             config.AlteraRegras({{"tela_pref_normal", "X"}});
         },
         "tela_pref_normal"},
        {"justificativa vazia",
         [&] {
             config.CriaJustificativa({{"descricao", " "}});
         },
         "descricao"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Recusa(c.mudanca), c.recusado) << c.nome;

    // The mode is sent in lower case and the types out of order. Both are normalized on the way
    // in.
    const int guiche = config.CriaGuiche({{"mac_address", "02-00-00-00-00-09"},
                                          {"nome_exibicao", "Guichê 9"},
                                          {"atendimento", "pn"},
                                          {"tipos", QStringLiteral("%1,1").arg(tipo)}});
    // A limit of 0 is accepted where 100 was refused, so zero lies inside the allowed range.
    config.AlteraRegras({{"relacao_pref_normal", "5"},
                         {"limite_rechamadas", "0"},
                         {"login_atendente", "S"},
                         {"tela_pref_normal", "F"}});
    const TCampos regras = config.LeRegras();
    EXPECT_EQ(regras.value("relacao_pref_normal"), "5");
    EXPECT_EQ(regras.value("login_atendente"), "S");
    EXPECT_EQ(regras.value("tela_pref_normal"), "F"); // the type's page asks normal or preferential
    // Read through SP_LIMITE_RECHAMADAS, the same source the recall uses, not through the core.
    EXPECT_EQ(banco.Valor("SELECT LIMITE FROM SP_LIMITE_RECHAMADAS"), "0"); // as the recall reads it
    for (const TRegistroConfig& g : config.ListaGuiches())
        if (g.chave == guiche) {
            EXPECT_EQ(g.campos.value("atendimento"), "PN");
            // With IN's key above 1, "tipo,1" comes back as "1,tipo".
            EXPECT_EQ(g.campos.value("tipos"), QStringLiteral("1,%1").arg(tipo)); // in key order
        }
    // The display name is what SP_NOME_TERMINAL returns for the new terminal's key.
    EXPECT_EQ(banco.Valor(QStringLiteral("SELECT NOME FROM SP_NOME_TERMINAL(%1)").arg(guiche)),
              QString::fromUtf8("Guichê 9"));
}

// Only fields whose value really changes get a history row: one row per field, with the old value,
// the new value, the user, the table and the key.
TEST_F(ConfiguracaoEscritorio, HistoricoGuardaCadaCampoMudado) {
    const int grupo = config.CriaGrupo({{"titulo", "Atendimento"}, {"cor_botao", "clRed"}});
    const QString antes = banco.Valor("SELECT COUNT(*) FROM ADM_HISTORICO");
    // Writing back the same title and colour adds no history row.
    config.AlteraGrupo(grupo, {{"titulo", "Atendimento"}, {"cor_botao", "clRed"}}); // nothing changes
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM ADM_HISTORICO"), antes);
    // Title goes from Atendimento to Geral and ordem from 0 to 4, while cor_botao stays clRed.
    // That makes exactly two rows, which is why ListaHistorico is asked for 2.
    config.AlteraGrupo(grupo, {{"titulo", "Geral"}, {"cor_botao", "clRed"}, {"ordem", "4"}});
    const QList<THistoricoConfig> historico = config.ListaHistorico(2);
    ASSERT_EQ(historico.size(), 2);
    QStringList linhas;
    for (const THistoricoConfig& h : historico) {
        EXPECT_EQ(h.usuario, "teste");
        EXPECT_EQ(h.tabela, "ATEND_GRUPO_TIPO");
        EXPECT_EQ(h.chave, QString::number(grupo));
        EXPECT_TRUE(h.momento.isValid());
        linhas << h.campo + u':' + h.valorAntigo + QStringLiteral("->") + h.valorNovo;
    }
    // Sorted because the test does not rely on the order of rows written by one change.
    linhas.sort();
    EXPECT_EQ(linhas, QStringList({"ORDEM:0->4", "TITULO:Atendimento->Geral"}));
}

// Logins must be new and free of spaces, a name is required, and short passwords are refused.
// Deactivation and a role change are done by altering the user, and the history never holds the
// stored hash.
TEST_F(ConfiguracaoEscritorio, UsuariosNuncaSaoExcluidosNemGuardamASenhaNoHistorico) {
    // The demo already has a user maria.
    EXPECT_EQ(Recusa([&] { config.CriaUsuario("maria", "Outra Maria", TPapelUsuario::Atendente); }), "login");
    EXPECT_EQ(Recusa([&] { config.CriaUsuario("com espaço", "Nome", TPapelUsuario::Atendente); }), "login");
    EXPECT_EQ(Recusa([&] { config.CriaUsuario("ana", "", TPapelUsuario::Atendente); }), "nome");
    const int ana = config.CriaUsuario("ana", "Ana Gerente", TPapelUsuario::Supervisor);
    EXPECT_EQ(Recusa([&] { config.DefineSenha(ana, "curta"); }), "senha");
    config.DefineSenha(ana, "senha-da-ana");
    auto usuario = LeUsuarioPorLogin(anexo, "ana");
    ASSERT_TRUE(usuario);
    EXPECT_TRUE(AutenticaUsuario(anexo, "ana", "senha-da-ana"));
    EXPECT_TRUE(PodeSupervisionar(anexo, *usuario, "QIR"));
    // No history value contains "argon", so the stored password hash is not copied into the
    // history.
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM ADM_HISTORICO WHERE VALOR_NOVO CONTAINING 'argon'"), "0");

    config.AlteraUsuario(ana, "Ana Atendente", TPapelUsuario::Atendente, false);
    usuario = LeUsuarioPorLogin(anexo, "ana");
    EXPECT_FALSE(PodeSupervisionar(anexo, *usuario, "QIR"));
    // The password is unchanged, yet an inactive user does not authenticate.
    EXPECT_FALSE(AutenticaUsuario(anexo, "ana", "senha-da-ana")); // inactive
    config.AlteraUsuario(ana, "Ana Atendente", TPapelUsuario::Administrador, true);
    for (const TUsuarioConfig& u : config.ListaUsuarios())
        if (u.login == "ana") {
            EXPECT_EQ(u.papel, TPapelUsuario::Administrador);
            EXPECT_TRUE(u.ativo);
            // Reactivating and changing the role keeps the password set earlier.
            EXPECT_TRUE(u.temSenha);
        }
}

// Encodes a solid-colour image in the given format. With noise, every pixel is random, so PNG
// cannot compress it: 900×900 pixels at three colour bytes each is about 2.4 MB.
QByteArray Imagem(int largura, int altura, const char* formato, bool ruido = false) {
    QImage imagem(largura, altura, QImage::Format_RGB32);
    imagem.fill(QColor(20, 90, 160));
    if (ruido)
        for (int y = 0; y < altura; ++y)
            for (int x = 0; x < largura; ++x)
                imagem.setPixel(x, y, QRandomGenerator::global()->generate());
    QByteArray bytes;
    QBuffer saida(&bytes);
    saida.open(QIODevice::WriteOnly);
    // The result of save is not checked. The callers' sizes and the assertion above catch an empty
    // encoding.
    imagem.save(&saida, formato);
    return bytes;
}

// Only data that decodes as an image and is small enough is accepted as a logo. Each refusal names
// the field "logotipo".
TEST_F(ConfiguracaoEscritorio, LogotiposSoDeImagensAte1MB) {
    const QByteArray grande = Imagem(900, 900, "PNG", true);
    // Guards the premise of the first case: if the random PNG came out small, that case would not
    // test the size limit.
    ASSERT_GT(grande.size(), 2 * 1000 * 1000);
    const struct {
        const char* nome;
        QByteArray arquivo;
        bool aceito;
    } casos[] = {
        {"PNG de 2 MB", grande, false},
        {"texto chamado .png", "isto não é uma imagem\n", false},
        {"PNG cortado", Imagem(64, 32, "PNG").left(60), false},
        {"vazio", QByteArray(), false},
        {"JPEG", Imagem(120, 40, "JPEG"), true},
        {"BMP", Imagem(80, 30, "BMP"), true},
        {"PNG", Imagem(64, 32, "PNG"), true},
    };
    for (const auto& c : casos) {
        const QString recusado = Recusa([&] { config.DefineLogo(c.arquivo, false); });
        EXPECT_EQ(recusado.isEmpty(), c.aceito) << c.nome;
        if (!c.aceito) {
            EXPECT_EQ(recusado, "logotipo") << c.nome;
        }
    }
    // Stored re-encoded as PNG, whatever came in.
    config.DefineLogo(Imagem(120, 40, "JPEG"), true);
    // The stored copy decodes as PNG at the JPEG's 120×40 size, so re-encoding keeps the
    // dimensions.
    const QImage guardada = QImage::fromData(config.LeEmpresa().logorel, "PNG");
    EXPECT_EQ(guardada.size(), QSize(120, 40));
}

// The demo office (with its pictures and a terminal, changed rules and a user) to a file, into a
// database fresh from init, and out again: the same bytes. Tickets and passwords stay home.
TEST_F(ConfiguracaoEscritorio, ExportaImportaEExportaDeNovoIgual) {
    // Rules, a password and a ticket are set beforehand, so the export is checked to carry the
    // rules and to leave the password and the ticket out.
    config.AlteraRegras({{"limite_rechamadas", "5"}, {"tempo_painel", "7"}});
    config.DefineSenha(LeUsuarioPorLogin(anexo, "maria")->id, "segredo-da-maria");
    banco.InsereSenha(901, "CA", 1, 0);
    const QByteArray primeiro = config.Exporta();
    EXPECT_FALSE(primeiro.contains("segredo")) << primeiro.constData();
    EXPECT_FALSE(primeiro.contains("argon2")) << primeiro.constData();
    EXPECT_FALSE(primeiro.contains("SENHA\""));
    const QJsonObject raiz = QJsonDocument::fromJson(primeiro).object();
    // The logo travels inside the JSON as a non-empty string.
    EXPECT_FALSE(raiz.value("empresa").toObject().value("logotipo").toString().isEmpty());

    const QString vazio = banco.pasta.Caminho("vazio.fdb");
    // A database freshly initialized has none of the demo's rows, so everything the export carries
    // comes from the file.
    TAdminBanco(vazio).Inicializa();
    TAnexo outro(TAdminBanco::ParametrosDoLocal(vazio));
    TConfiguracaoEscritorio destino(outro, QStringLiteral("teste"));
    destino.Importa(primeiro, true); // only checked
    // A check-only import writes nothing, so there is still no company.
    EXPECT_FALSE(destino.LeEmpresa().existe);
    destino.Importa(primeiro, false);
    // Export, import, export again yields byte-identical output, so nothing is lost or reordered
    // on the way.
    EXPECT_EQ(destino.Exporta(), primeiro);
    EXPECT_EQ(outro.Consulta("SELECT COUNT(*) FROM ATEND_SENHA").Fields(0).AsInteger(), 0);
    EXPECT_EQ(outro.Consulta("SELECT COUNT(*) FROM UC_USUARIOS").Fields(0).AsInteger(), 0);
    // Keys taken from the file are not handed out again.
    EXPECT_GT(destino.CriaGrupo({{"titulo", "Novo"}}), 2);
}

// An import holding one refused value writes nothing anywhere, and the refusal names the value by
// its path in the file.
TEST_F(ConfiguracaoEscritorio, ImportacaoComUmValorRecusadoNaoGravaNada) {
    QJsonObject raiz = QJsonDocument::fromJson(config.Exporta()).object();
    QJsonArray servicos = raiz.value("servicos").toArray();
    QJsonObject ultimo = servicos.last().toObject();
    // Three letters are refused for a service sigla, so the import must fail on this last service.
    ultimo.insert("sigla", "XYZ");
    servicos.replace(servicos.size() - 1, ultimo);
    raiz.insert("servicos", servicos);
    const QString vazio = banco.pasta.Caminho("vazio.fdb");
    TAdminBanco(vazio).Inicializa();
    TAnexo outro(TAdminBanco::ParametrosDoLocal(vazio));
    TConfiguracaoEscritorio destino(outro, QStringLiteral("teste"));
    try {
        destino.Importa(QJsonDocument(raiz).toJson(), false);
        FAIL() << "imported three letters";
    } catch (const EValorRecusado& e) {
        // The path is section, the service's own "chave" from the file, and then the field.
        EXPECT_EQ(e.Campo(), QStringLiteral("servicos/%1/sigla").arg(ultimo.value("chave").toInt()));
    }
    // Every table, history included, is still empty: the valid services before the bad one were
    // not kept.
    for (const char* tabela :
         {"EMPRESA", "ATEND_GRUPO_TIPO", "ATEND_TIPO", "ATEND_TERMINAL", "ADM_HISTORICO"})
        EXPECT_EQ(outro.Consulta(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabela)).Fields(0).AsInteger(),
                  0)
            << tabela;
    // A JSON object of the wrong format and text that is not JSON are both reported as
    // EValorRecusado.
    EXPECT_THROW(destino.Importa("{\"formato\": \"outro\"}", false), EValorRecusado);
    EXPECT_THROW(destino.Importa("não é json", false), EValorRecusado);
}

// Running programs reload on QIR_CONFIGURACAO: a change posts it when it commits; a call, which
// counts itself in its type's row, must not, or every kiosk would rebuild its pages at every call.
TEST_F(ConfiguracaoEscritorio, EventoSoParaMudancasDeConfiguracao) {
    // Listens on its own connection for the event that makes running programs reload their
    // configuration.
    TOuvinteEventos ouvinte(TAdminBanco::ParametrosDoLocal(banco.CaminhoBanco()),
                            {QStringLiteral("QIR_CONFIGURACAO")});
    QSignalSpy recebidos(&ouvinte, &TOuvinteEventos::Recebidos);
    ouvinte.Inicia();
    ASSERT_TRUE(recebidos.wait(3000)); // the registration's first answer
    // The extra wait and clear drop any signal that comes late from registration, so later checks
    // see only new events.
    QTest::qWait(200);
    recebidos.clear();

    banco.InsereSenha(902, "CA", 1, 0);
    // Calling ticket 902 bumps CA's counter, shown as 1 below, yet no event must arrive within
    // half a second.
    banco.Executa("SELECT * FROM SP_CHAMASENHA(902, 1)");
    EXPECT_EQ(banco.Valor("SELECT CONTADOR_ATENDIMENTO FROM ATEND_TIPO WHERE SIGLA = 'CA'"), "1");
    QTest::qWait(500);
    EXPECT_TRUE(recebidos.isEmpty());

    const struct {
        const char* nome;
        std::function<void()> mudanca;
    } mudancas[] = {
        {"serviço",
         [&] {
             config.AlteraServico(*config.ChaveServicoAtivo("CA"), {{"cor_fonte", "clBlack"}});
         }},
        {"empresa",
         [&] {
             config.AlteraEmpresa({{"fantasia", "Outro"}});
         }},
        {"regras",
         [&] {
             config.AlteraRegras({{"limite_rechamadas", "7"}});
         }},
        {"guichê",
         [&] {
             // Terminal key 1 is taken to exist in the demo database.
             config.AlteraGuiche(1, {{"tipos", "1"}});
         }},
    };
    for (const auto& m : mudancas) {
        recebidos.clear();
        m.mudanca();
        // Each kind of change must post the event within two seconds of committing.
        EXPECT_TRUE(recebidos.wait(2000)) << m.nome;
    }
}

} // namespace
