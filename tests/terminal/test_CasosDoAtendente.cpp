// The attendant's everyday cases through qir-terminal's command form, run as the program it is,
// against a copy of the demo office on the Firebird server: a customer who never came, a ticket
// sent to another service, a paused terminal, and the office asking for the attendant's login and a
// justification (the demo's users maria and joao, with their demo passwords).
#include "support/MaquinaTeste.h"
#include "support/Programa.h"
#include "support/ServidorTeste.h"

#include <gtest/gtest.h>

namespace {

const QString kTerminalCA = QStringLiteral("02-00-00-00-00-01"); // mode TD: CA, IN, AP
const QString kTerminalPG = QStringLiteral("02-00-00-00-00-02"); // mode PN: PG, ND

class CasosDoAtendente : public TesteNoServidor {
public:
    void SetUp() override {
        TesteNoServidor::SetUp();
        if (IsSkipped())
            return;
        for (const auto& [id, sigla, numero] :
             {std::tuple{1, "CA", 1}, std::tuple{2, "CA", 2}, std::tuple{3, "IN", 1}, std::tuple{4, "PG", 1}})
            direto->Executa(
                QStringLiteral("INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, SIGLA_SENHA, NUMERO_SENHA, "
                               "STATUS, PREFERENCIAL, PRESENCIAL) VALUES (%1, '%2', %3, 'A', 0, 'S')")
                    .arg(id)
                    .arg(QLatin1String(sigla))
                    .arg(numero));
        // Every command below runs as an office's attendant machine does: its own user and role.
        maquina = std::make_unique<MaquinaTeste>(banco.Local(), QStringLiteral("terminal"));
        maquina->Assume();
    }
    SaidaPrograma Terminal(const QString& mac, const QStringList& argumentos,
                           const QByteArray& entrada = QByteArray()) const {
        return ExecutaPrograma(QStringLiteral(QIR_TERMINAL_EXE),
                               QStringList{"--local", banco.Local(), "--mac", mac} + argumentos, QString(),
                               120000, entrada);
    }
    // "STATUS:terminal:queue letters:letters-number" of a ticket.
    QString Senha(int id) const {
        return Valor(
            QStringLiteral("SELECT STATUS || ':' || COALESCE(ID_ATEND_TERM, 0) || ':' || SIGLA_FILA || ':' "
                           "|| SIGLA_SENHA || '-' || NUMERO_SENHA FROM ATEND_SENHA WHERE ID_ATEND_SENHA = %1")
                .arg(id));
    }
    std::unique_ptr<MaquinaTeste> maquina;
};

struct Passo {
    QString mac;
    QString comando;
    int codigo;
    QStringList linhas;
    const char* erro; // a part of stderr, or nothing
};

void Executa(const CasosDoAtendente& teste, const Passo& p, const QByteArray& entrada = QByteArray());

// A no-show ends the ticket for good and frees the terminal; a transferred ticket keeps its letters
// and number, leaves the first queue, waits in the second in the place its key gives it, and is
// called there (and announced again).
TEST_F(CasosDoAtendente, NaoCompareceuEEncaminhamento) {
    direto->Executa(
        "INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, SIGLA_SENHA, NUMERO_SENHA, STATUS, PREFERENCIAL, "
        "PRESENCIAL) VALUES (5, 'PG', 2, 'A', 0, 'S')");
    const Passo passos[] = {
        {kTerminalCA, "call", 0, {"1 CA-1"}, ""},
        {kTerminalCA, "transfer", 2, {}, "transfer pede a sigla"},
        {kTerminalCA, "noshow", 0, {"1 CA-1"}, ""},
        {kTerminalCA, "noshow", 3, {}, "Nenhuma senha chamada aguardando"},
        {kTerminalCA, "queue", 0, {"CA-2", "IN-1"}, ""},
        {kTerminalCA, "call", 0, {"2 CA-2"}, ""},
        {kTerminalCA, "transfer ZZ", 2, {}, "Nenhum tipo de atendimento ativo tem a sigla ZZ"},
        {kTerminalCA, "transfer SV", 2, {}, "Nenhum tipo de atendimento ativo tem a sigla SV"}, // inactive
        {kTerminalCA, "transfer CA", 1, {}, "já é da fila CA"},
        {kTerminalCA, "start", 0, {"2 CA-2"}, ""},
        {kTerminalCA, "noshow", 3, {}, "já está em atendimento"},
        {kTerminalCA, "transfer PG", 0, {"2 CA-2 -> PG"}, ""},
        {kTerminalCA, "last", 0, {}, ""},
        {kTerminalCA, "queue", 0, {"IN-1"}, ""},
        {kTerminalPG, "queue", 0, {"CA-2", "PG-1", "PG-2"}, ""}, // by issue, before the tickets after it
        {kTerminalPG, "call", 0, {"2 CA-2"}, ""},
        {kTerminalCA, "call", 0, {"3 IN-1"}, ""},
    };
    for (const Passo& p : passos)
        Executa(*this, p);
    EXPECT_EQ(Senha(1), "N:1:CA:CA-1");
    EXPECT_EQ(Senha(2), "A:2:PG:CA-2");
    // Started at the first counter: the start went with the transfer.
    EXPECT_EQ(Valor("SELECT IIF(HORA_ATEND IS NULL, '-', '+') FROM ATEND_SENHA WHERE ID_ATEND_SENHA = 2"),
              "-");
    EXPECT_EQ(
        Valor("SELECT LIST(SIGLA_DE || '>' || SIGLA_PARA || '@' || ID_ATEND_TERM) FROM ATEND_TRANSFERENCIA "
              "WHERE ID_ATEND_SENHA = 2"),
        "CA>PG@1");
    // Called at both counters, so the room hears it twice; the no-show once, never again.
    EXPECT_EQ(Valor("SELECT LIST(ID_ATEND_TERM, ',') FROM (SELECT ID_ATEND_TERM FROM ATEND_CHAMADA WHERE "
                    "ID_ATEND_SENHA = 2 ORDER BY ID_ATEND_CHAMADA)"),
              "1,2");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ATEND_CHAMADA WHERE ID_ATEND_SENHA = 1"), "1");
}

// A paused terminal calls nothing (exit 6) until it resumes; the pause is logged with its reason
// and length, and a terminal with a ticket in hand cannot pause.
TEST_F(CasosDoAtendente, PausaERetomada) {
    const Passo passos[] = {
        {kTerminalCA, "resume", 3, {}, "não estava em pausa"},
        {kTerminalCA, "pause Almoço", 0, {"Em pausa: Almoço"}, ""},
        {kTerminalCA, "pause", 0, {}, "já estava em pausa"},
        {kTerminalCA, "call", 6, {}, "em pausa"},
        {kTerminalCA, "queue", 0, {"CA-1", "CA-2", "IN-1"}, ""},
        {kTerminalPG, "call", 0, {"4 PG-1"}, ""}, // another terminal is not paused
        {kTerminalCA, "resume", 0, {}, ""},
        {kTerminalCA, "call", 0, {"1 CA-1"}, ""},
        {kTerminalCA, "pause", 1, {}, "finalize-a"},
    };
    for (const Passo& p : passos)
        Executa(*this, p);
    EXPECT_EQ(Senha(1), "A:1:CA:CA-1");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ATEND_PAUSA"), "1");
    EXPECT_EQ(Valor("SELECT MOTIVO || ':' || ID_ATEND_TERM || ':' || IIF(FIM >= INICIO, 'fechada', 'aberta') "
                    "FROM ATEND_PAUSA"),
              QString::fromUtf8("Almoço:1:fechada"));
}

// With the office asking for logins and justifications: the actions need a user whose password
// matches, start, finish and no-show record who served and why; reading the queue needs none.
TEST_F(CasosDoAtendente, LoginEJustificativa) {
    direto->Executa("UPDATE ATEND_PARAMETRO SET LOGIN_ATENDENTE = 'S', JUSTIFICAR_SENHA = 'S'");
    const QByteArray maria = "maria-demo\n";
    const struct {
        Passo passo;
        QByteArray entrada;
    } passos[] = {
        {{kTerminalCA, "call", 7, {}, "use --user LOGIN"}, {}},
        {{kTerminalCA, "--user maria call", 7, {}, "Login ou senha incorretos"}, "joao-demo\n"},
        {{kTerminalCA, "--user ninguem call", 7, {}, "Login ou senha incorretos"}, maria},
        {{kTerminalCA, "queue", 0, {"CA-1", "CA-2", "IN-1"}, ""}, {}},
        {{kTerminalCA, "--user maria call", 0, {"1 CA-1"}, ""}, maria},
        {{kTerminalCA, "--user maria start", 0, {"1 CA-1"}, ""}, maria},
        {{kTerminalCA, "--user maria finish", 2, {}, "4  Cliente não atendeu à chamada"}, maria},
        {{kTerminalCA, "--user maria --justificativa 99 finish", 2, {}, "Nenhuma justificativa ativa"},
         maria},
        {{kTerminalCA, "--user maria --justificativa 1 finish", 0, {"1 CA-1"}, ""}, maria},
        {{kTerminalCA, "--user joao call", 0, {"2 CA-2"}, ""}, "joao-demo\n"},
        {{kTerminalCA, "--user joao --justificativa 4 noshow", 0, {"2 CA-2"}, ""}, "joao-demo\n"},
    };
    for (const auto& p : passos)
        Executa(*this, p.passo, p.entrada);
    EXPECT_EQ(
        Valor("SELECT STATUS || ':' || ID_COLABORADOR || ':' || ID_ATEND_JUST || ':' || IIF(HORA_ATEND IS "
              "NULL, '-', '+') FROM ATEND_SENHA WHERE ID_ATEND_SENHA = 1"),
        "F:9001:1:+");
    EXPECT_EQ(Valor("SELECT STATUS || ':' || ID_COLABORADOR || ':' || ID_ATEND_JUST FROM ATEND_SENHA WHERE "
                    "ID_ATEND_SENHA = 2"),
              "N:9002:4");
}

TEST_F(CasosDoAtendente, AjudaEUsoIncorreto) {
    const SaidaPrograma ajuda = ExecutaPrograma(QStringLiteral(QIR_TERMINAL_EXE), {"--help"});
    EXPECT_EQ(ajuda.codigo, 0);
    for (const char* parte : {"noshow", "transfer SIGLA", "pause [MOTIVO]", "resume", "--user LOGIN",
                              "--justificativa ID", "6 terminal em pausa"})
        EXPECT_TRUE(ajuda.saida.contains(QString::fromUtf8(parte))) << parte;
    const struct {
        QStringList argumentos;
        const char* erro;
    } casos[] = {
        {{"--justificativa", "1", "call"}, "--justificativa só vale para os comandos finish e noshow"},
        {{"--justificativa", "x", "finish"}, "justificativa inválida: x"},
        {{"transfer", "PGX"}, "sigla inválida"},
        {{"transfer", "PG", "ND"}, "transfer pede a sigla"},
        {{"queue", "CA"}, "argumento não reconhecido: CA"},
        {{"--user", "maria"}, "valem só com um comando"},
        {{"call", "--user"}, "falta o valor de --user"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.argumentos.join(u' ').toStdString());
        const SaidaPrograma s = Terminal(kTerminalCA, c.argumentos);
        EXPECT_EQ(s.codigo, 2) << s.erros.toStdString();
        EXPECT_TRUE(s.erros.contains(QString::fromUtf8(c.erro))) << s.erros.toStdString();
    }
    EXPECT_EQ(Senha(1), "A:0:CA:CA-1");
}

void Executa(const CasosDoAtendente& teste, const Passo& p, const QByteArray& entrada) {
    SCOPED_TRACE((p.mac + u' ' + p.comando).toStdString());
    // A reason with spaces stays one argument, as a shell passes a quoted one.
    const QStringList argumentos = p.comando.startsWith(QLatin1String("pause "))
                                       ? QStringList{"pause", p.comando.mid(6)}
                                       : p.comando.split(u' ');
    const SaidaPrograma s = teste.Terminal(p.mac, argumentos, entrada);
    EXPECT_EQ(s.codigo, p.codigo) << s.erros.toStdString();
    if (p.codigo == 0 && p.comando.startsWith(QLatin1String("resume")))
        EXPECT_TRUE(s.saida.startsWith(QString::fromUtf8("Pausa encerrada após 0 min ")))
            << s.saida.toStdString();
    else
        EXPECT_EQ(s.Linhas(), p.linhas);
    EXPECT_TRUE(s.erros.contains(QString::fromUtf8(p.erro))) << s.erros.toStdString();
}

} // namespace
