/*
 * Holds a database error with its message, engine codes, SQLSTATE and class, and sorts a list of
 * engine codes into a class. The checks run in a fixed order, so a list that matches several
 * groups takes the first one. The queries on the error look only at the codes and, for a named
 * database exception, at the message lines.
 */
#include "ErroFirebird.h"

#include <QStringList>
#include <algorithm>
#include <ibase.h>
#include <initializer_list>

namespace {

// True when any code in `codigos` is one of `procurados`. An empty list never matches, so an error
// raised by this layer itself classifies as Outra.
bool Contem(const std::vector<long>& codigos, std::initializer_list<long> procurados) {
    return std::any_of(codigos.begin(), codigos.end(), [&](long c) {
        return std::find(procurados.begin(), procurados.end(), c) != procurados.end();
    });
}

} // namespace

EFirebird::EFirebird(QString mensagem, std::vector<long> codigos, QString sqlState, ClasseErroFirebird classe)
    : Exception(std::move(mensagem)), m_codigos(std::move(codigos)), m_sqlState(std::move(sqlState)),
      m_classe(classe) {}

bool EFirebird::TemCodigo(long codigo) const {
    return std::find(m_codigos.begin(), m_codigos.end(), codigo) != m_codigos.end();
}

bool EFirebird::LoginRecusado() const {
    return TemCodigo(isc_login);
}

// Matches a whole line "-" plus the upper-cased name. For example, "saldo" matches the line
// "-SALDO", but not "-SALDO_MINIMO".
bool EFirebird::ExcecaoDoBanco(const QString& nome) const {
    // The engine names the exception on a line of its own, right after "exception N".
    return TemCodigo(isc_except) && Message().split(u'\n').contains(u'-' + nome.toUpper());
}

bool EFirebird::AbertoPorOutroProcesso() const {
    return TemCodigo(isc_already_opened);
}

// Conflito, Restricao and Outra all report Nenhuma. Only the two connection classes count as a
// failed connection.
FalhaConexao EFirebird::Falha() const {
    switch (m_classe) {
    case ClasseErroFirebird::Recusada:
        return FalhaConexao::Recusada;
    case ClasseErroFirebird::Perdida:
        return FalhaConexao::Perdida;
    default:
        return FalhaConexao::Nenhuma;
    }
}

ClasseErroFirebird ClassificaErroFirebird(const std::vector<long>& codigos, bool anexando) {
    // isc_network_error and isc_shutdown are in both lists, so `anexando` decides between them.
    // {isc_network_error} gives Recusada on attach and Perdida later.
    if (anexando && Contem(codigos, {isc_network_error, isc_net_connect_err, isc_net_lookup_err,
                                     isc_unavailable, isc_connect_reject, isc_shutdown, isc_shutinprog}))
        return ClasseErroFirebird::Recusada;
    // A killed attachment answers att_shutdown once and bad_db_handle afterwards.
    if (Contem(codigos, {isc_network_error, isc_net_read_err, isc_net_write_err, isc_conn_lost,
                         isc_lost_db_connection, isc_att_shutdown, isc_shutdown, isc_bad_db_handle}))
        return ClasseErroFirebird::Perdida;
    // Tested before constraints, so a list holding both isc_deadlock and isc_foreign_key gives
    // Conflito.
    if (Contem(codigos, {isc_update_conflict, isc_deadlock, isc_lock_conflict, isc_lock_timeout}))
        return ClasseErroFirebird::Conflito;
    if (Contem(codigos, {isc_unique_key_violation, isc_primary_key_exists, isc_no_dup, isc_foreign_key,
                         isc_check_constraint, isc_not_valid, isc_not_valid_for_var, isc_not_valid_for}))
        return ClasseErroFirebird::Restricao;
    return ClasseErroFirebird::Outra;
}
