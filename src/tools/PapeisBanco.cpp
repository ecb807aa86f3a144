/*
 * Builds the sorted list of database rights that the programs' roles, procedures and triggers
 * hold, from three constant tables. kModulos holds what procedures and triggers need themselves,
 * kLeiturasDeInicio holds the tables each role reads at start, and kPapeis holds the per-role
 * rights. Direitos expands each entry through Expande into one line per privilege and column, adds
 * a SELECT on each start-up table for each role returned by Papeis(), then sorts. Because of the
 * sort, the order of the tables never matters to the result. Papeis() also holds the mapping from
 * kind of machine to role that PapelDoTipo and PapelConhecido search.
 */
#include "PapeisBanco.h"

#include <algorithm>

namespace PapeisBanco {

namespace {

// As the GRANT statements say it: who, the privileges (comma-separated; UPDATE(A|B) for columns)
// and the object.
struct TConcessao {
    // The grantee exactly as it appears in the output lines: a role's name, or "PROCEDURE name" or
    // "TRIGGER name".
    const char* quem;
    // Split on commas only, so "SELECT,INSERT" yields two lines. A privilege with parentheses
    // lists its columns separated by '|', and each column becomes a line of its own.
    const char* privilegios;
    // The table, generator, exception or procedure the privilege applies to; it is written as is,
    // after a single space.
    const char* objeto;
};

// What procedures and triggers need of their own, so that a role needs only to execute them.
constexpr TConcessao kModulos[] = {
    {"PROCEDURE GERACODIGO", "USAGE", "E_GENERATOR_INEXISTENTE"},
    {"PROCEDURE SP_NUMERO_SENHA", "SELECT,INSERT,UPDATE", "ATEND_SENHA_CONTADOR"},
    {"PROCEDURE SP_NUMERO_SENHA", "USAGE", "E_NUMERO_SENHA"},
    {"TRIGGER ATEND_SENHA_BI", "EXECUTE", "SP_NUMERO_SENHA"},
    {"PROCEDURE SP_CHAMASENHA", "SELECT,UPDATE", "ATEND_SENHA"},
    {"PROCEDURE SP_CHAMASENHA", "SELECT,UPDATE", "ATEND_TIPO"},
    {"PROCEDURE SP_CHAMASENHA", "SELECT", "ATEND_TRANSFERENCIA"},
    {"PROCEDURE SP_CHAMASENHA", "SELECT", "ATEND_TERM_TIPO"},
    {"PROCEDURE SP_SEMAFORO", "SELECT,INSERT,UPDATE,DELETE", "SEMAFORO"},
    {"PROCEDURE SP_SEMAFORO", "USAGE", "E_SEMAFORO_OPERACAO"},
    {"PROCEDURE SP_NOME_TERMINAL", "SELECT", "ATEND_TERMINAL"},
    {"PROCEDURE SP_REGISTRA_CHAMADA", "EXECUTE", "SP_NOME_TERMINAL"},
    {"PROCEDURE SP_REGISTRA_CHAMADA", "INSERT", "ATEND_CHAMADA"},
    {"PROCEDURE SP_REGISTRA_CHAMADA", "SELECT", "ATEND_SENHA"},
    {"PROCEDURE SP_REGISTRA_CHAMADA", "USAGE", "GEN_ID_ATEND_CHAMADA"},
    {"TRIGGER ATEND_SENHA_AIUD_PAINEL", "EXECUTE", "SP_REGISTRA_CHAMADA"},
    {"TRIGGER ATEND_SENHA_AIUD_PAINEL", "SELECT,DELETE", "ATEND_CHAMADA"},
    {"PROCEDURE SP_LIMITE_RECHAMADAS", "SELECT", "CONFIGURACAO"},
    {"PROCEDURE SP_RECHAMASENHA", "SELECT", "ATEND_SENHA"},
    {"PROCEDURE SP_RECHAMASENHA", "SELECT", "ATEND_CHAMADA"},
    {"PROCEDURE SP_RECHAMASENHA", "EXECUTE", "SP_LIMITE_RECHAMADAS"},
    {"PROCEDURE SP_RECHAMASENHA", "EXECUTE", "SP_REGISTRA_CHAMADA"},
    {"PROCEDURE SP_TRANSFERESENHA", "SELECT,UPDATE", "ATEND_SENHA"},
    {"PROCEDURE SP_TRANSFERESENHA", "SELECT", "ATEND_TIPO"},
    {"PROCEDURE SP_TRANSFERESENHA", "INSERT", "ATEND_TRANSFERENCIA"},
    {"PROCEDURE SP_TRANSFERESENHA", "USAGE", "GEN_ID_ATEND_TRANSFERENCIA"},
    {"PROCEDURE SP_INICIA_PAUSA", "SELECT", "ATEND_SENHA"},
    {"PROCEDURE SP_INICIA_PAUSA", "SELECT,INSERT", "ATEND_PAUSA"},
    {"PROCEDURE SP_INICIA_PAUSA", "USAGE", "GEN_ID_ATEND_PAUSA"},
    {"PROCEDURE SP_ENCERRA_PAUSA", "SELECT,UPDATE", "ATEND_PAUSA"},
    {"PROCEDURE SP_CANCELASENHA", "SELECT,UPDATE", "ATEND_SENHA"},
    {"PROCEDURE SP_CANCELASENHA", "INSERT", "ATEND_AUDITORIA"},
    {"PROCEDURE SP_CANCELASENHA", "USAGE", "GEN_ID_ATEND_AUDITORIA"},
    {"PROCEDURE SP_MARCA_DIA_ALTERADO", "SELECT,INSERT", "ATEND_DIA_ALTERADO"},
    {"PROCEDURE SP_MARCA_DIA_ALTERADO", "USAGE", "GEN_ID_ATEND_DIA_ALTERADO"},
    {"TRIGGER ATEND_SENHA_AIUD_DIA", "EXECUTE", "SP_MARCA_DIA_ALTERADO"},
    {"TRIGGER ATEND_CHAMADA_AIUD_DIA", "EXECUTE", "SP_MARCA_DIA_ALTERADO"},
    {"TRIGGER ATEND_CHAMADA_AIUD_DIA", "SELECT", "ATEND_SENHA"},
    {"PROCEDURE SP_USUARIO_LOGIN", "SELECT", "UC_USUARIOS"},
    {"PROCEDURE SP_SENHA_NAO_IMPRESSA", "SELECT,UPDATE", "ATEND_SENHA"},
    {"TRIGGER QIR_MAQUINA_CONECTA", "SELECT,INSERT,UPDATE", "QIR_MAQUINA_CONEXAO"},
    {"PROCEDURE SP_USUARIO_DADOS", "SELECT", "UC_USUARIOS"},
    {"PROCEDURE SP_DEFINE_LIMITE_RECHAMADAS", "SELECT,INSERT,UPDATE", "CONFIGURACAO"},
};

// What every program reads at start: the connection settings, the module and the company.
constexpr const char* kLeiturasDeInicio[] = {"EMPRESA", "CONFIGURACAO", "PARAMETRO_SISTEMA", "UC_MODULOS"};

// The start-up reads are not repeated here because Direitos adds them for every role. The sort
// keeps duplicates, so a row here that repeats one of those reads appears twice in Direitos().
constexpr TConcessao kPapeis[] = {
    // The kiosk: its office, pages and version; issues tickets and reads them back.
    {"QIR_QUIOSQUE", "SELECT", "CIDADE"},
    {"QIR_QUIOSQUE", "SELECT", "UC_VERSAO"},
    {"QIR_QUIOSQUE", "SELECT", "ATEND_PARAMETRO"},
    {"QIR_QUIOSQUE", "SELECT", "ATEND_GRUPO_TIPO"},
    {"QIR_QUIOSQUE", "SELECT", "ATEND_TIPO"},
    {"QIR_QUIOSQUE", "SELECT", "ATEND_TERMINAL"},
    {"QIR_QUIOSQUE", "SELECT", "ATEND_TERM_TIPO"},
    {"QIR_QUIOSQUE", "SELECT,INSERT", "ATEND_SENHA"},
    {"QIR_QUIOSQUE", "USAGE", "GEN_ID_ATEND_SENHA"},
    {"QIR_QUIOSQUE", "EXECUTE", "GERACODIGO"},
    {"QIR_QUIOSQUE", "EXECUTE", "SP_SEMAFORO"},
    {"QIR_QUIOSQUE", "EXECUTE", "SP_NOME_TERMINAL"},
    {"QIR_QUIOSQUE", "EXECUTE", "SP_SENHA_NAO_IMPRESSA"},
    // ...and the day's calls and pauses with the published range, for the place and wait it prints.
    {"QIR_QUIOSQUE", "SELECT", "ATEND_CHAMADA"},
    {"QIR_QUIOSQUE", "SELECT", "ATEND_PAUSA"},
    {"QIR_QUIOSQUE", "SELECT", "ATEND_ESTIMATIVA_FAIXA"},
    // The attendant: the queue and its terminal; calls, serves, passes on and pauses.
    {"QIR_TERMINAL", "SELECT", "ATEND_PARAMETRO"},
    {"QIR_TERMINAL", "SELECT", "ATEND_TIPO"},
    {"QIR_TERMINAL", "SELECT", "ATEND_TERMINAL"},
    {"QIR_TERMINAL", "SELECT", "ATEND_TERM_TIPO"},
    {"QIR_TERMINAL", "SELECT", "ATEND_JUSTIFICATIVA"},
    {"QIR_TERMINAL", "SELECT", "ATEND_PAUSA"},
    {"QIR_TERMINAL", "SELECT", "ATEND_CHAMADA"},
    {"QIR_TERMINAL", "SELECT", "ATEND_SENHA"},
    {"QIR_TERMINAL", "UPDATE(STATUS|ID_ATEND_JUST|ID_COLABORADOR|HORA_ATEND|HORA_FIM_ATEND)", "ATEND_SENHA"},
    {"QIR_TERMINAL", "EXECUTE", "SP_CHAMASENHA"},
    {"QIR_TERMINAL", "EXECUTE", "SP_RECHAMASENHA"},
    {"QIR_TERMINAL", "EXECUTE", "SP_LIMITE_RECHAMADAS"},
    {"QIR_TERMINAL", "EXECUTE", "SP_TRANSFERESENHA"},
    {"QIR_TERMINAL", "EXECUTE", "SP_INICIA_PAUSA"},
    {"QIR_TERMINAL", "EXECUTE", "SP_ENCERRA_PAUSA"},
    {"QIR_TERMINAL", "EXECUTE", "SP_SEMAFORO"},
    {"QIR_TERMINAL", "EXECUTE", "SP_NOME_TERMINAL"},
    {"QIR_TERMINAL", "EXECUTE", "SP_USUARIO_LOGIN"},
    // The display reads the calls, the waiting count and the queue for the wait by service.
    {"QIR_PAINEL", "SELECT", "ATEND_CHAMADA"},
    {"QIR_PAINEL", "SELECT", "ATEND_SENHA"},
    {"QIR_PAINEL", "SELECT", "ATEND_PARAMETRO"},
    {"QIR_PAINEL", "SELECT", "ATEND_TIPO"},
    {"QIR_PAINEL", "SELECT", "ATEND_TERMINAL"},
    {"QIR_PAINEL", "SELECT", "ATEND_TERM_TIPO"},
    {"QIR_PAINEL", "SELECT", "ATEND_PAUSA"},
    {"QIR_PAINEL", "SELECT", "ATEND_ESTIMATIVA_FAIXA"},
    {"QIR_PAINEL", "EXECUTE", "SP_NOME_TERMINAL"},
    // The web server: figures and pages; the supervisor's actions with their trail.
    {"QIR_WEB", "SELECT", "UC_PERMISSOESEX"},
    {"QIR_WEB", "SELECT", "UC_USUARIOS_NOMES"},
    {"QIR_WEB", "SELECT", "ATEND_PARAMETRO"},
    {"QIR_WEB", "SELECT", "ATEND_TIPO"},
    {"QIR_WEB", "SELECT", "ATEND_TERMINAL"},
    {"QIR_WEB", "SELECT", "ATEND_TERM_TIPO"},
    {"QIR_WEB", "SELECT", "ATEND_SENHA"},
    {"QIR_WEB", "SELECT", "ATEND_CHAMADA"},
    {"QIR_WEB", "SELECT", "ATEND_PAUSA"},
    {"QIR_WEB", "SELECT", "ATEND_DIA_ALTERADO"},
    {"QIR_WEB", "INSERT", "ATEND_AUDITORIA"},
    {"QIR_WEB", "USAGE", "GEN_ID_ATEND_AUDITORIA"},
    {"QIR_WEB", "EXECUTE", "SP_CANCELASENHA"},
    {"QIR_WEB", "EXECUTE", "SP_TRANSFERESENHA"},
    {"QIR_WEB", "EXECUTE", "SP_NOME_TERMINAL"},
    {"QIR_WEB", "EXECUTE", "SP_USUARIO_LOGIN"},
    // ...and the estimate measured on the closed days, with the range it publishes.
    {"QIR_WEB", "SELECT,INSERT,UPDATE", "ATEND_ESTIMATIVA_FAIXA"},
    {"QIR_WEB", "SELECT,INSERT", "ATEND_ESTIMATIVA_DIA"},
    {"QIR_WEB", "SELECT,INSERT", "ATEND_ESTIMATIVA_MEDIDA"},
    // ...and the office set-up of /admin with its history; users and versions stay the owner's.
    {"QIR_WEB", "EXECUTE", "SP_USUARIO_DADOS"},
    {"QIR_WEB", "INSERT,UPDATE", "EMPRESA"},
    {"QIR_WEB", "SELECT,INSERT,UPDATE", "ATEND_GRUPO_TIPO"},
    {"QIR_WEB", "USAGE", "GEN_ID_GRUPO_TIPO"},
    {"QIR_WEB", "INSERT,UPDATE", "ATEND_TIPO"},
    {"QIR_WEB", "USAGE", "GEN_ID_ATEND_TIPO"},
    {"QIR_WEB", "INSERT,UPDATE", "ATEND_TERMINAL"},
    {"QIR_WEB", "USAGE", "GEN_ID_ATEND_TERM"},
    {"QIR_WEB", "INSERT,DELETE", "ATEND_TERM_TIPO"},
    {"QIR_WEB", "INSERT,UPDATE", "ATEND_PARAMETRO"},
    {"QIR_WEB", "EXECUTE", "SP_LIMITE_RECHAMADAS"},
    {"QIR_WEB", "EXECUTE", "SP_DEFINE_LIMITE_RECHAMADAS"},
    {"QIR_WEB", "SELECT,INSERT,UPDATE", "ATEND_JUSTIFICATIVA"},
    {"QIR_WEB", "USAGE", "GEN_ID_ATEND_JUST"},
    {"QIR_WEB", "SELECT,INSERT", "ADM_HISTORICO"},
    {"QIR_WEB", "USAGE", "GEN_ID_ADM_HISTORICO"},
    {"QIR_WEB", "SELECT", "UC_VERSAO"},
};

// Appends one line per privilege, and for a column list one line per column. {"QIR_TERMINAL",
// "UPDATE(STATUS|HORA_ATEND)", "ATEND_SENHA"} gives "QIR_TERMINAL: UPDATE ATEND_SENHA.STATUS" and
// "QIR_TERMINAL: UPDATE ATEND_SENHA.HORA_ATEND". {"PROCEDURE SP_SEMAFORO", "USAGE",
// "E_SEMAFORO_OPERACAO"} gives a single line.
void Expande(const TConcessao& c, QStringList& linhas) {
    const QString quem = QString::fromLatin1(c.quem);
    const QString objeto = QString::fromLatin1(c.objeto);
    for (const QString& privilegio : QString::fromLatin1(c.privilegios).split(u',')) {
        // No '(' means the privilege covers the whole object.
        const qsizetype abre = privilegio.indexOf(u'(');
        if (abre < 0) {
            linhas << quem + QStringLiteral(": ") + privilegio + u' ' + objeto;
            continue;
        }
        // mid(abre + 1) drops everything up to '(' and chopped(1) drops the last character, taken
        // to be ')'. For "UPDATE(A|B)" this leaves "A|B", then {"A", "B"}; left(abre) gives
        // "UPDATE".
        const QStringList colunas = privilegio.mid(abre + 1).chopped(1).split(u'|');
        for (const QString& coluna : colunas)
            linhas << quem + QStringLiteral(": ") + privilegio.left(abre) + u' ' + objeto + u'.' + coluna;
    }
}

} // namespace

// A function-local static, built on the first call and kept for the program's life. Callers hold a
// reference into it, in the order quiosque, terminal, painel, web.
const std::vector<TPapel>& Papeis() {
    static const std::vector<TPapel> papeis = {
        {QStringLiteral("quiosque"), QStringLiteral("QIR_QUIOSQUE")},
        {QStringLiteral("terminal"), QStringLiteral("QIR_TERMINAL")},
        {QStringLiteral("painel"), QStringLiteral("QIR_PAINEL")},
        {QStringLiteral("web"), QStringLiteral("QIR_WEB")},
    };
    return papeis;
}

// The comparison is exact and case-sensitive, so "Quiosque" or "QUIOSQUE" returns nullopt.
std::optional<TPapel> PapelDoTipo(const QString& tipo) {
    for (const TPapel& p : Papeis())
        if (p.tipo == tipo)
            return p;
    return std::nullopt;
}

// Compares with the role's name, case-sensitively: "QIR_WEB" matches, "qir_web" does not.
bool PapelConhecido(const QString& papel) {
    return std::any_of(Papeis().begin(), Papeis().end(), [&](const TPapel& p) { return p.papel == papel; });
}

// Each role gets its start-up reads from kLeiturasDeInicio, so adding a role to Papeis() also adds
// those four SELECT lines for it.
QStringList Direitos() {
    QStringList linhas;
    for (const TConcessao& c : kModulos)
        Expande(c, linhas);
    for (const TPapel& p : Papeis())
        for (const char* tabela : kLeiturasDeInicio)
            Expande({p.papel.toLatin1().constData(), "SELECT", tabela}, linhas);
    for (const TConcessao& c : kPapeis)
        Expande(c, linhas);
    // A plain case-sensitive sort, so the lines can be compared with grants read from a database
    // in any order. "PROCEDURE ..." lines come before "QIR_..." lines, and those come before
    // "TRIGGER ..." lines.
    linhas.sort();
    return linhas;
}

} // namespace PapeisBanco
