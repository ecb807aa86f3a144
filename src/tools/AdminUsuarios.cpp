/*
 * Implements qir-admin's user commands and the demonstration day. GravaUsuarioAdmin and
 * DefineSenhaAdmin hand their arguments to GravaUsuario and DefineSenhaUsuario. DiaDemonstracao
 * fills a past day that has no tickets: it reads the active types, makes sure at least four
 * terminals exist by registering missing ones through RegistraTerminal, and simulates arrivals and
 * service with a generator seeded by the day. It then writes every ticket in one transaction
 * through GravaSenha, which calls the same procedure the terminals use and then overwrites the
 * times with the simulated ones.
 */
#include "AdminUsuarios.h"

#include "data/firebird/Anexo.h"
#include "data/firebird/Transacao.h"
#include "environment/AcessoUsuario.h"
#include "platform/Excecoes.h"
#include "queue/untAtend_SenhaCTR.h"
#include "tools/AdminBanco.h"
#include "tools/AdminEmail.h"
#include "tools/AdminTerminais.h"

#include <QDate>
#include <QTextStream>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// A type as the demo sees it; the mean service time comes from a fixed cycle in TiposAtivos, not
// from the database.
struct TTipoDemo {
    int id = 0;
    QString sigla;
    double minutosAtendimento = 5; // mean service time
};

// A simulated ticket; all times are seconds since midnight. Terminal 0 means no terminal served
// it, and a ticket that was not printed is never served.
struct TSenhaDemo {
    int chegada = 0; // seconds since midnight
    const TTipoDemo* tipo = nullptr;
    int preferencial = 0;
    bool naoImpressa = false;
    int terminal = 0;
    int chamada = 0;
    int inicio = 0;
    int fim = 0;
};

// Arrivals per hour from 8 to 17 h: a peak mid-morning, a dip at lunch, a second peak after it.
constexpr int kChegadasPorHora[] = {16, 30, 46, 40, 18, 24, 42, 30, 16};
// Index 0 of kChegadasPorHora is 8 h, so a day has 262 arrivals over 9 hours.
constexpr int kPrimeiraHora = 8;

// Adds seconds to midnight: 30600 gives 08:30:00.
QTime Hora(int segundos) {
    return QTime(0, 0).addSecs(segundos);
}

std::vector<TTipoDemo> TiposAtivos(TAnexo& anexo) {
    TDataSet d = anexo.Consulta(QStringLiteral(
        "SELECT ID_ATEND_TIPO, SIGLA FROM ATEND_TIPO WHERE SITUACAO = 'A' AND SIGLA IS NOT NULL ORDER BY ORDEM, "
        "ID_ATEND_TIPO"));
    std::vector<TTipoDemo> tipos;
    // Service means are assigned by position and repeat every seven types, so the eighth type gets
    // 4 minutes again.
    static constexpr double kMinutos[] = {4, 9, 6, 12, 7, 5, 8};
    for (d.First(); !d.Eof(); d.Next())
        tipos.push_back({d.Fields(0).AsInteger(), d.Fields(1).AsString().trimmed(),
                         kMinutos[tipos.size() % std::size(kMinutos)]});
    // The query leaves out types without a letter, so an office whose active types all lack one is
    // refused.
    if (tipos.empty())
        throw Exception(QStringLiteral("O escritório não tem tipos de atendimento ativos com sigla."));
    return tipos;
}

// The office's terminals and the types each attends; the demo needs four, so missing ones are
// registered (attending every active type) and their names added to `cadastrados`.
std::vector<std::pair<int, std::vector<int>>> Terminais(const QString& local, TAnexo& anexo,
                                                        const std::vector<TTipoDemo>& tipos,
                                                        QStringList& cadastrados) {
    // Rows are ordered by terminal key so grouping only compares with the last entry; the LEFT
    // JOIN keeps a terminal with no types, giving it an empty list.
    auto le = [&] {
        std::vector<std::pair<int, std::vector<int>>> terminais;
        TDataSet d = anexo.Consulta(QStringLiteral(
            "SELECT T.ID_ATEND_TERM, TT.ID_ATEND_TIPO FROM ATEND_TERMINAL T LEFT JOIN ATEND_TERM_TIPO TT ON "
            "TT.ID_ATEND_TERM = T.ID_ATEND_TERM ORDER BY T.ID_ATEND_TERM"));
        for (d.First(); !d.Eof(); d.Next()) {
            const int id = d.Fields(0).AsInteger();
            if (terminais.empty() || terminais.back().first != id)
                terminais.push_back({id, {}});
            if (!d.Fields(1).IsNull())
                terminais.back().second.push_back(d.Fields(1).AsInteger());
        }
        return terminais;
    };
    auto terminais = le();
    // More are added only when fewer than four exist; extra terminals are used as they are.
    if (terminais.size() >= 4)
        return terminais;
    QStringList siglas;
    for (const TTipoDemo& t : tipos)
        if (!siglas.contains(t.sigla))
            siglas << t.sigla;
    QString descarte;
    QTextStream nada(&descarte);
    // Numbering continues after the existing count: with one terminal, 2 to 4 are added, with MACs
    // ending -02 to -04 and named Guichê 2 to 4. If such a MAC is already registered,
    // RegistraTerminal updates that terminal instead.
    for (int n = static_cast<int>(terminais.size()) + 1; n <= 4; ++n) {
        const QString mac = QStringLiteral("02-00-00-00-00-%1").arg(n, 2, 10, QLatin1Char('0'));
        const QString nome = QStringLiteral("Guichê %1").arg(n);
        // RegistraTerminal's output and warnings go into a discarded string; its exceptions still
        // propagate.
        RegistraTerminal({local, mac, QStringLiteral("TD"), siglas.join(u','), nome}, nada, nada);
        cadastrados << QStringLiteral("%1 (%2, modo TD, tipos %3)").arg(nome, mac, siglas.join(u','));
    }
    // Read again so the added terminals come back with their keys and type lists.
    return le();
}

std::vector<TSenhaDemo> SimulaDia(const std::vector<TTipoDemo>& tipos,
                                  const std::vector<std::pair<int, std::vector<int>>>& terminais, quint32 semente) {
    // The same seed replays the same arrivals and service for the same types and terminals.
    std::mt19937 gerador(semente);
    std::vector<TSenhaDemo> senhas;
    std::uniform_int_distribution<int> segundoDaHora(0, 3599);
    // An index is drawn with these seven weights and then taken modulo the type count: with three
    // types, index 4 maps to the second type, so weights fold onto fewer types.
    std::discrete_distribution<size_t> qualTipo({30, 20, 25, 10, 15, 10, 10});
    for (size_t h = 0; h < std::size(kChegadasPorHora); ++h)
        for (int i = 0; i < kChegadasPorHora[h]; ++i) {
            TSenhaDemo s;
            // A uniform second within the hour: hour index 2 gives 10:00:00 to 10:59:59.
            s.chegada = (kPrimeiraHora + static_cast<int>(h)) * 3600 + segundoDaHora(gerador);
            s.tipo = &tipos[qualTipo(gerador) % tipos.size()];
            // About one ticket in five is preferential and one in fifty is not printed.
            s.preferencial = std::bernoulli_distribution(0.2)(gerador) ? 1 : 0;
            s.naoImpressa = std::bernoulli_distribution(0.02)(gerador);
            senhas.push_back(s);
        }
    // Needed because arrivals were generated hour by hour, in random order within each hour.
    std::sort(senhas.begin(), senhas.end(), [](const auto& a, const auto& b) { return a.chegada < b.chegada; });
    // First come, first served at whichever terminal that attends the type is free first.
    std::vector<int> livreEm(terminais.size(), kPrimeiraHora * 3600);
    for (TSenhaDemo& s : senhas) {
        if (s.naoImpressa)
            continue;
        // terminais.size() marks none found; among the terminals that attend the type, the
        // earliest free wins, and a tie keeps the lower index.
        size_t melhor = terminais.size();
        for (size_t t = 0; t < terminais.size(); ++t) {
            const auto& atende = terminais[t].second;
            if (std::find(atende.begin(), atende.end(), s.tipo->id) == atende.end())
                continue;
            if (melhor == terminais.size() || livreEm[t] < livreEm[melhor])
                melhor = t;
        }
        if (melhor == terminais.size())
            continue; // no terminal attends the type: the ticket waits all day
        // Shape 4 with scale mean/4 keeps the type's mean: 5 minutes gives scale 75 s and a mean
        // of 300 s.
        std::gamma_distribution<double> atendimento(4.0, s.tipo->minutosAtendimento * 60 / 4.0);
        s.terminal = terminais[melhor].first;
        // The call comes at least 5 s after arrival, or when the terminal frees up if that is
        // later.
        s.chamada = std::max(s.chegada + 5, livreEm[melhor]);
        s.inicio = s.chamada + std::uniform_int_distribution<int>(15, 75)(gerador);
        // Service lasts at least 45 s; the terminal is free again 5 to 40 s after it ends.
        s.fim = s.inicio + std::max(45, static_cast<int>(std::lround(atendimento(gerador))));
        livreEm[melhor] = s.fim + std::uniform_int_distribution<int>(5, 40)(gerador);
    }
    return senhas;
}

void GravaSenha(TTransacao& t, const QDate& dia, const TSenhaDemo& s) {
    // The key is taken from the generator first so the insert and every later update name the same
    // ticket.
    const int chave =
        t.Consulta(QStringLiteral("SELECT NEXT VALUE FOR GEN_ID_ATEND_SENHA FROM RDB$DATABASE")).Fields(0).AsInteger();
    // As the kiosk inserts a ticket; the trigger gives its number.
    t.Executa(
        QStringLiteral("INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, ID_ATEND_TIPO, SIGLA_SENHA, DATA_SENHA, "
                       "HORA_SENHA, STATUS, PREFERENCIAL, PRESENCIAL, TOKEN_SENHA) "
                       "VALUES (?, ?, ?, ?, ?, 'A', ?, 'S', ?)"),
        {chave, s.tipo->id, s.tipo->sigla, dia, Hora(s.chegada), s.preferencial,
         TAtend_SenhaCTR::NovoToken()});
    if (s.naoImpressa) {
        // An unprinted ticket is marked 'I' and goes no further; the update applies only while it
        // is still 'A' with no terminal.
        t.Executa(QStringLiteral("UPDATE ATEND_SENHA SET STATUS = 'I' WHERE ID_ATEND_SENHA = ? AND STATUS = 'A' "
                                 "AND ID_ATEND_TERM IS NULL"),
                  {chave});
        return;
    }
    // Tickets that no terminal attends are left as inserted.
    if (s.terminal == 0)
        return;
    // The terminals' call, which logs it; then the log gets the simulated moment.
    if (t.Consulta(QStringLiteral("SELECT ID_ATENDIMENTO FROM SP_CHAMASENHA(?, ?)"), {chave, s.terminal}).IsEmpty())
        throw Exception(QStringLiteral("A senha %1 não pôde ser chamada").arg(chave));
    t.Executa(QStringLiteral("UPDATE ATEND_CHAMADA SET MOMENTO = ? WHERE ID_ATEND_SENHA = ?"),
              {QDateTime(dia, Hora(s.chamada)), chave});
    // Start and end are two separate updates, so the status passes through 'E' before reaching
    // 'F'.
    t.Executa(QStringLiteral("UPDATE ATEND_SENHA SET STATUS = 'E', HORA_ATEND = ? WHERE ID_ATEND_SENHA = ?"),
              {Hora(s.inicio), chave});
    t.Executa(QStringLiteral("UPDATE ATEND_SENHA SET STATUS = 'F', HORA_FIM_ATEND = ? WHERE ID_ATEND_SENHA = ?"),
              {Hora(s.fim), chave});
}

} // namespace

int GravaUsuarioAdmin(const QStringList& p_Argumentos, QTextStream& saida) {
    // Only --supervisor may follow the first three arguments; anything else is refused before
    // attaching.
    const QStringList opcoes = p_Argumentos.mid(3);
    for (const QString& o : opcoes)
        if (o != QLatin1String("--supervisor"))
            throw Exception(QStringLiteral("Opção desconhecida: %1").arg(o));
    const bool supervisor = opcoes.contains(QLatin1String("--supervisor"));
    TAnexo anexo(TAdminBanco::ParametrosDoLocal(p_Argumentos.value(0)));
    const int id = GravaUsuario(anexo, p_Argumentos.value(1), p_Argumentos.value(2), supervisor);
    saida << id << "\n"
          << "Usuário " << p_Argumentos.value(1) << " gravado (chave " << id << ")"
          << (supervisor ? ", supervisor" : "") << ". Defina a senha com qir-admin user-password.\n";
    return 0;
}

int DefineSenhaAdmin(const QStringList& p_Argumentos, QTextStream& saida) {
    // The password is read before attaching and is passed on as UTF-8 bytes.
    const QString senha = LeSenha("Senha: ");
    TAnexo anexo(TAdminBanco::ParametrosDoLocal(p_Argumentos.value(0)));
    DefineSenhaUsuario(anexo, p_Argumentos.value(1), senha.toUtf8());
    saida << "Senha de " << p_Argumentos.value(1) << " definida.\n";
    return 0;
}

int DiaDemonstracao(const QStringList& p_Argumentos, QTextStream& saida) {
    const QString local = p_Argumentos.value(0);
    const QString texto = p_Argumentos.value(1);
    // No date means yesterday by the local clock, while the check below compares against the
    // server's date.
    const QDate dia = texto.isEmpty() ? QDate::currentDate().addDays(-1) : QDate::fromString(texto, Qt::ISODate);
    if (!dia.isValid())
        throw Exception(QStringLiteral("Data inválida: '%1' (use AAAA-MM-DD)").arg(texto));
    TAnexo anexo(TAdminBanco::ParametrosDoLocal(local));
    const QDate hoje = anexo.Consulta(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).Fields(0).Value().toDate();
    // Today or later is refused, and so is a day that already has tickets, so the demo does not
    // add to a day that has them.
    if (dia >= hoje)
        throw Exception(QStringLiteral("O dia de demonstração deve ser passado (antes de %1).")
                            .arg(hoje.toString(Qt::ISODate)));
    if (anexo.Consulta(QStringLiteral("SELECT COUNT(*) FROM ATEND_SENHA WHERE DATA_SENHA = ?"), {dia})
            .Fields(0)
            .AsInteger() > 0)
        throw Exception(QStringLiteral("%1 já tem senhas; escolha outro dia.").arg(dia.toString(Qt::ISODate)));
    const std::vector<TTipoDemo> tipos = TiposAtivos(anexo);
    QStringList cadastrados;
    const auto terminais = Terminais(local, anexo, tipos, cadastrados);
    // Seeding with the Julian day makes a given date simulate the same way, given the same types
    // and terminals.
    const std::vector<TSenhaDemo> senhas = SimulaDia(tipos, terminais, static_cast<quint32>(dia.toJulianDay()));
    // Every ticket is written in this one transaction, which is committed only after the loop; a
    // failure throws before Commit is reached.
    TTransacao transacao(anexo);
    for (const TSenhaDemo& s : senhas)
        GravaSenha(transacao, dia, s);
    transacao.Commit();
    // Counted from the simulation, not read back from the database.
    const auto naoImpressas = std::count_if(senhas.begin(), senhas.end(), [](const auto& s) { return s.naoImpressa; });
    // The terminals it had to add stay in the office's set-up: say so.
    for (const QString& terminal : std::as_const(cadastrados))
        saida << "Terminal cadastrado para o dia de demonstração: " << terminal << "\n";
    saida << "Dia " << dia.toString(Qt::ISODate) << ": " << senhas.size() << " senhas (" << naoImpressas
          << " não impressas) em " << terminais.size() << " terminais.\n";
    return 0;
}
