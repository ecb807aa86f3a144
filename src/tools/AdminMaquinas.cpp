/*
 * Administers one database user per office machine for the qir-admin machine command:
 * MaquinasAdmin dispatches on the action word to CriaMaquina, ListaMaquinas or RevogaMaquina and
 * writes their results to the output stream. Creating and revoking attach through ComoSYSDBA, and
 * before that pass the name through UsuarioValido and the location through ExigeServidor, because
 * user names are spliced into DDL and an embedded database cannot enforce passwords or roles.
 * Listing attaches with the location's ordinary parameters and joins role grants with the
 * connection log table and the engine's monitoring rows. The roles come from PapeisBanco, which
 * also maps them back to the kind words the list prints.
 */
#include "AdminMaquinas.h"

#include "data/DataSet.h"
#include "data/firebird/Anexo.h"
#include "data/firebird/ParametrosConexao.h"
#include "platform/Excecoes.h"
#include "tools/AdminBanco.h"
#include "tools/AdminInstalacao.h"
#include "tools/PapeisBanco.h"

#include <QRegularExpression>
#include <QTextStream>

namespace {

// Names go into DDL unquoted (users cannot be parameters): letters, digits and "_" only.
QString UsuarioValido(const QString& nome) {
    // Static so the pattern is built once. The anchors make the whole name match, so 'A1' passes
    // but '1A' or 'A-B' throws, and the length runs from 1 to 31 characters.
    static const QRegularExpression valido(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
    if (!valido.match(nome).hasMatch())
        throw EUsoIncorreto(
            QStringLiteral(
                "Nome de máquina inválido: '%1' (letras, dígitos e _, começando por letra, até 31)")
                .arg(nome));
    // Upper-cased because unquoted SQL identifiers fold to upper case, so the parameterised
    // lookups compare against the same spelling that CREATE USER and GRANT produce; 'quiosque1'
    // becomes QUIOSQUE1.
    return nome.toUpper();
}

void ExigeServidor(const QString& local) {
    // Both callers run this before any attachment is opened, so an embedded location fails without
    // touching the database.
    if (TParametrosConexao::LocalEmbutido(local))
        throw Exception(
            QStringLiteral("Máquinas com usuário próprio só num banco de servidor (servidor:caminho): "
                           "o banco embutido não confere senhas nem papéis."));
}

// The programs' roles held by `usuario` in this database.
QStringList PapeisDoUsuario(TAnexo& anexo, const QString& usuario) {
    // TRIM strips trailing blanks so the names compare equal in PapelConhecido and can be spliced
    // into REVOKE.
    TDataSet d =
        anexo.Consulta(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$USER_PRIVILEGES "
                                      "WHERE RDB$USER = ? AND RDB$USER_TYPE = 8 AND RDB$PRIVILEGE = 'M'"),
                       {usuario});
    QStringList papeis;
    // Rows whose role is not one of the programs' roles are skipped, so a user holding only
    // unrelated roles yields an empty list, which RevogaMaquina refuses.
    for (d.First(); !d.Eof(); d.Next())
        if (PapeisBanco::PapelConhecido(d.Fields(0).AsString()))
            papeis << d.Fields(0).AsString();
    return papeis;
}

// Maps a role back to its kind word for the listing; a role with no entry is returned unchanged,
// so the kind column is not left blank.
QString Tipo(const QString& papel) {
    for (const PapeisBanco::TPapel& p : PapeisBanco::Papeis())
        if (p.papel == papel)
            return p.tipo;
    return papel;
}

} // namespace

TMaquinaCriada CriaMaquina(const QString& local, const QString& nome, const QString& tipo) {
    const QString usuario = UsuarioValido(nome);
    // An unknown kind word gives no role and is refused before the location is checked or any
    // attachment is opened.
    const std::optional<PapeisBanco::TPapel> papel = PapeisBanco::PapelDoTipo(tipo);
    if (!papel)
        throw EUsoIncorreto(
            QStringLiteral("Tipo de máquina inválido: '%1' (quiosque, terminal, painel ou web)").arg(tipo));
    ExigeServidor(local);
    // The password is generated before attaching; the struct is returned only after both CREATE
    // and GRANT succeed.
    TMaquinaCriada maquina{usuario, GeraSenhaAleatoria(), papel->papel};
    TAnexo anexo(ComoSYSDBA(local));
    // This pre-check replaces the server's own CREATE USER error with a message naming the revoke
    // command, and keeps an existing user from being given a machine role.
    if (!anexo.Consulta(QStringLiteral("SELECT 1 FROM SEC$USERS WHERE SEC$USER_NAME = ?"), {usuario})
             .IsEmpty())
        throw Exception(
            QStringLiteral("O usuário %1 já existe no servidor: escolha outro nome, ou revogue-o antes "
                           "(qir-admin machine LOCAL revoke %1)")
                .arg(usuario));
    // The password holds letters and digits only, so it is safe inside the quotes.
    anexo.Executa(QStringLiteral("CREATE USER %1 PASSWORD '%2'").arg(usuario, maquina.senha));
    // If the grant fails, the new user is dropped and the grant's exception is rethrown, so a
    // failed add leaves no user without a role; if the DROP also fails, its exception is the one
    // that propagates.
    try {
        anexo.Executa(QStringLiteral("GRANT %1 TO USER %2").arg(maquina.papel, usuario));
    } catch (...) {
        anexo.Executa(QStringLiteral("DROP USER %1").arg(usuario));
        throw;
    }
    return maquina;
}

std::vector<TMaquina> ListaMaquinas(const QString& local) {
    // Listing does not go through ComoSYSDBA: it reads privileges, the connection log and
    // monitoring rows with the location's usual parameters.
    TAnexo anexo(TAdminBanco::ParametrosDoLocal(local));
    // Role names are quoted into the IN list, e.g. roles A and B give 'A','B'; they come from
    // PapeisBanco, never from the command line.
    QStringList marcas;
    for (const PapeisBanco::TPapel& p : PapeisBanco::Papeis())
        marcas << QStringLiteral("'%1'").arg(p.papel);
    // The last attachment is what the database's connect trigger wrote; the open ones, what the
    // engine's monitoring shows the owner now.
    TDataSet d = anexo.Consulta(
        QStringLiteral("SELECT TRIM(P.RDB$USER), TRIM(P.RDB$RELATION_NAME), C.ULTIMA_CONEXAO, C.ENDERECO, "
                       "(SELECT COUNT(*) FROM MON$ATTACHMENTS A WHERE A.MON$USER = P.RDB$USER AND "
                       "A.MON$ATTACHMENT_ID <> CURRENT_CONNECTION) "
                       "FROM RDB$USER_PRIVILEGES P LEFT JOIN QIR_MAQUINA_CONEXAO C ON C.USUARIO = P.RDB$USER "
                       "WHERE P.RDB$USER_TYPE = 8 AND P.RDB$PRIVILEGE = 'M' AND P.RDB$RELATION_NAME IN (%1) "
                       "ORDER BY 1")
            .arg(marcas.join(u',')));
    std::vector<TMaquina> maquinas;
    for (d.First(); !d.Eof(); d.Next()) {
        TMaquina m;
        m.usuario = d.Fields(0).AsString();
        m.papel = d.Fields(1).AsString();
        // A null last connection leaves ultimaConexao invalid, which MaquinasAdmin prints as never
        // connected.
        if (!d.Fields(2).IsNull())
            m.ultimaConexao = d.Fields(2).Value().toDateTime();
        // Trimmed so a padded address does not carry blanks into the line; an empty address is
        // omitted from the list.
        m.endereco = d.Fields(3).AsString().trimmed();
        // The subquery excludes CURRENT_CONNECTION, so the listing's own attachment is never
        // counted, even when the machine user runs it.
        m.conectadaAgora = d.Fields(4).AsInteger();
        maquinas.push_back(m);
    }
    return maquinas;
}

void RevogaMaquina(const QString& local, const QString& nome) {
    const QString usuario = UsuarioValido(nome);
    ExigeServidor(local);
    TAnexo anexo(ComoSYSDBA(local));
    // Reading the roles first both proves the user is a machine and gives exactly what to revoke;
    // a user holding several program roles loses all of them.
    const QStringList papeis = PapeisDoUsuario(anexo, usuario);
    if (papeis.isEmpty())
        throw Exception(
            QStringLiteral("%1 não é uma máquina deste banco (qir-admin machine LOCAL list)").arg(usuario));
    for (const QString& papel : papeis)
        anexo.Executa(QStringLiteral("REVOKE %1 FROM USER %2").arg(papel, usuario));
    // Warm attachments would otherwise outlive the user until their program ends.
    anexo.Executa(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$USER = ?"), {usuario});
    // The connection log row is deleted only after the user is dropped, so a user that could not
    // be dropped still shows its last attachment in the list.
    anexo.Executa(QStringLiteral("DROP USER %1").arg(usuario));
    anexo.Executa(QStringLiteral("DELETE FROM QIR_MAQUINA_CONEXAO WHERE USUARIO = ?"), {usuario});
}

// The location comes from the caller and the charset is fixed here; the password comes from
// SenhaSYSDBADoServidor, never from the arguments.
TParametrosConexao ComoSYSDBA(const QString& local) {
    TParametrosConexao p;
    p.local = local;
    p.usuario = QStringLiteral("SYSDBA");
    p.senha = SenhaSYSDBADoServidor();
    p.charset = QStringLiteral("ISO8859_1");
    return p;
}

// Three KEY=value lines ending in newlines; a user QUIOSQUE1 gives DB_USER=QUIOSQUE1 as the first.
QString LinhasDaMaquina(const TMaquinaCriada& maquina) {
    return QStringLiteral("DB_USER=%1\nDB_PASSWORD=%2\nDB_ROLE=%3\n")
        .arg(maquina.usuario, maquina.senha, maquina.papel);
}

// Argument 0 is the location and 1 the action. Each action needs an exact argument count, so 'add'
// without a kind or 'list' with extras falls to the usage error; value() returns empty strings
// past the end, so an empty list reaches it too.
int MaquinasAdmin(const QStringList& p_Argumentos, QTextStream& saida) {
    const QString local = p_Argumentos.value(0);
    const QString acao = p_Argumentos.value(1);
    if (acao == QLatin1String("add") && p_Argumentos.size() == 4) {
        saida << LinhasDaMaquina(CriaMaquina(local, p_Argumentos[2], p_Argumentos[3]));
    } else if (acao == QLatin1String("list") && p_Argumentos.size() == 2) {
        for (const TMaquina& m : ListaMaquinas(local)) {
            saida << m.usuario << '\t' << Tipo(m.papel) << '\t';
            if (m.ultimaConexao.isValid())
                saida << "última conexão " << m.ultimaConexao.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                      << (m.endereco.isEmpty() ? QString() : QStringLiteral(" de ") + m.endereco);
            else
                saida << "nunca conectou";
            if (m.conectadaAgora > 0)
                saida << '\t' << "conectada agora (" << m.conectadaAgora << ")";
            saida << '\n';
        }
    } else if (acao == QLatin1String("revoke") && p_Argumentos.size() == 3) {
        RevogaMaquina(local, p_Argumentos[2]);
        // The name is echoed upper-cased, as UsuarioValido turned it into the user that was
        // dropped.
        saida << "Usuário " << p_Argumentos[2].toUpper() << " removido: a máquina não conecta mais.\n";
    } else {
        throw EUsoIncorreto(QStringLiteral("use machine LOCAL add NOME quiosque|terminal|painel|web, "
                                           "machine LOCAL list ou machine LOCAL revoke NOME"));
    }
    return 0;
}
