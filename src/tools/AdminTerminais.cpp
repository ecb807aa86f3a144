/*
 * Implements the attendant-side qir-admin commands. RegistraTerminal validates its arguments,
 * resolves ticket letters to type keys in a read-only transaction, then creates or updates the
 * terminal keyed by its MAC through TConfiguracaoEscritorio and prints the name the display uses.
 * EmiteSenhas connects through TProgramaDados and the global DMClient connection rather than a
 * TAnexo, and issues tickets with TAtend_SenhaCTR::GeraSenha. LimiteRechamadas and ChamadasDoDia
 * read, and optionally write, the office rules and the call log. Issued and listed tickets alike
 * are formatted by TAtend_SenhaCTR::LinhaExibicao from '#'-joined fields.
 */
#include "AdminTerminais.h"

#include "data/Provedores.h"
#include "data/firebird/Anexo.h"
#include "data/firebird/Transacao.h"
#include "data/udmDMClient.h"
#include "environment/ConfiguracaoEscritorio.h"
#include "environment/ProgramaDados.h"
#include "platform/Excecoes.h"
#include "queue/untAtend_SenhaCTR.h"
#include "services/MensagensNoTerminal.h"
#include "services/untLib_Funcoes.h"
#include "tools/AdminBanco.h"
#include "tools/AdminConfiguracao.h"

#include <QTextStream>

namespace {

// Upper bounds for command-line values, checked before any database work.
constexpr int kTamanhoMac = 50;
constexpr int kTamanhoNome = 30;
constexpr int kMaximoSenhas = 1000;
constexpr int kMaximoRechamadas = 99;

// A type reached through a letter; the letter is kept because several types may share it.
struct TTipo {
    int id = 0;
    QString titulo;
    QString sigla;
};

// Splits on commas, trims and drops repeats, keeping first order: ' A, B,A' gives A, B. An empty
// part throws, so a trailing comma or an empty argument is refused.
QStringList Siglas(const QString& lista) {
    QStringList siglas;
    for (const QString& parte : lista.split(u',')) {
        const QString sigla = parte.trimmed();
        if (sigla.isEmpty() || sigla.size() > 2)
            throw EUsoIncorreto(
                QStringLiteral("Sigla inválida: '%1' (uma ou duas letras, separadas por vírgula)")
                    .arg(sigla));
        if (!siglas.contains(sigla))
            siglas << sigla;
    }
    return siglas;
}

// Every type with the given letters; tickets reach a terminal by their letters, so a terminal
// that attends one of two types sharing letters gets the tickets of both.
std::vector<TTipo> TiposDasSiglas(TTransacao& transacao, const QStringList& siglas, QTextStream& erro) {
    std::vector<TTipo> tipos;
    for (const QString& sigla : siglas) {
        TDataSet linhas = transacao.Consulta(
            QStringLiteral(
                "SELECT ID_ATEND_TIPO, TITULO FROM ATEND_TIPO WHERE SIGLA = ? ORDER BY ID_ATEND_TIPO"),
            {sigla});
        // A letter that no type uses stops the whole command before anything is written.
        if (linhas.IsEmpty())
            throw Exception(QStringLiteral("Nenhum tipo de atendimento tem a sigla %1").arg(sigla));
        // Shared letters only warn on `erro`; every matching type is added, in key order.
        if (linhas.RecordCount() > 1)
            erro << "Aviso: " << linhas.RecordCount() << " tipos têm a sigla " << sigla
                 << "; o terminal recebe as senhas de todos eles.\n";
        for (linhas.First(); !linhas.Eof(); linhas.Next())
            tipos.push_back({linhas.Fields(0).AsInteger(), linhas.Fields(1).AsString(), sigla});
    }
    return tipos;
}

// The terminal with this identity (the first, should there be several); 0 when none.
int TerminalDoMac(TAnexo& anexo, const QString& mac) {
    // FIRST 1 with ORDER BY makes the pick deterministic when a MAC repeats: the lowest key wins.
    const TDataSet existente = anexo.Consulta(
        QStringLiteral(
            "SELECT FIRST 1 ID_ATEND_TERM FROM ATEND_TERMINAL WHERE MAC_ADDRESS = ? ORDER BY ID_ATEND_TERM"),
        {mac});
    return existente.IsEmpty() ? 0 : existente.Fields(0).AsInteger();
}

} // namespace

int RegistraTerminal(const QStringList& p_Argumentos, QTextStream& saida, QTextStream& erro) {
    // value() gives empty strings for missing arguments, so a missing MAC is reported as invalid
    // instead of being read past the end.
    const QString mac = p_Argumentos.value(1).trimmed();
    const QString modo = p_Argumentos.value(2);
    if (mac.isEmpty() || mac.size() > kTamanhoMac)
        throw EUsoIncorreto(
            QStringLiteral("MAC inválido: '%1' (de 1 a %2 caracteres)").arg(mac).arg(kTamanhoMac));
    if (!ModosAtendimento().contains(modo))
        throw EUsoIncorreto(QStringLiteral("Modo de atendimento inválido: '%1' (use %2)")
                                .arg(modo, ModosAtendimento().join(QStringLiteral(", "))));
    const QStringList siglas = Siglas(p_Argumentos.value(3));
    // Presence, not content, decides whether nome_exibicao is sent: without a fifth argument the
    // field is left out of campos entirely.
    const bool comNome = p_Argumentos.size() > 4;
    const QString nome = p_Argumentos.value(4).trimmed();
    if (nome.size() > kTamanhoNome)
        throw EUsoIncorreto(
            QStringLiteral("Nome longo demais: '%1' (até %2 caracteres)").arg(nome).arg(kTamanhoNome));

    TAnexo anexo(TAdminBanco::ParametrosDoLocal(p_Argumentos.value(0)));
    std::vector<TTipo> tipos;
    {
        // Scoped so this read-only transaction ends with the block, before the configuration
        // writes below.
        TTransacao leitura(anexo, TAcessoTransacao::SomenteLeitura);
        tipos = TiposDasSiglas(leitura, siglas, erro);
    }
    QStringList descricao;
    QStringList chaves;
    // A type reached through two letters appears once: keys are deduplicated by their text, e.g.
    // 3,5,3 give '3,5', and the description keeps only the first letter seen.
    for (const TTipo& tipo : tipos) {
        if (chaves.contains(QString::number(tipo.id)))
            continue;
        chaves << QString::number(tipo.id);
        descricao << QStringLiteral("%1 (%2)").arg(tipo.titulo, tipo.sigla);
    }
    TCampos campos{{QStringLiteral("mac_address"), mac},
                   {QStringLiteral("atendimento"), modo},
                   {QStringLiteral("tipos"), chaves.join(u',')}};
    if (comNome)
        campos.insert(QStringLiteral("nome_exibicao"), nome);
    TConfiguracaoEscritorio config(anexo, UsuarioDaLinhaDeComando());
    // The MAC decides between create and update; a key of 0 from TerminalDoMac is taken to mean no
    // terminal.
    int chave = TerminalDoMac(anexo, mac);
    const bool novo = chave == 0;
    if (novo)
        chave = config.CriaGuiche(campos);
    else
        config.AlteraGuiche(chave, campos);
    // The name printed is whatever SP_NOME_TERMINAL returns for the key, not the argument as
    // given.
    const QString painel =
        anexo.Consulta(QStringLiteral("SELECT NOME FROM SP_NOME_TERMINAL(?)"), {chave}).Fields(0).AsString();
    saida << chave << "\n"
          << "Terminal " << chave << (novo ? " cadastrado" : " atualizado") << ": MAC " << mac << ", modo "
          << modo << ", tipos " << descricao.join(QStringLiteral(", ")) << ", nome no painel " << painel
          << "\n";
    return 0;
}

int EmiteSenhas(const QStringList& p_Argumentos, QTextStream& saida, QTextStream& /*erro*/) {
    const QString sigla = p_Argumentos.value(1).trimmed();
    const QString tipoSenha = p_Argumentos.value(2, QStringLiteral("normal"));
    if (tipoSenha != QLatin1String("normal") && tipoSenha != QLatin1String("preferential"))
        throw EUsoIncorreto(QStringLiteral("Use normal ou preferential, não '%1'").arg(tipoSenha));
    bool numero = true;
    // numero starts true so a missing count defaults to 1 and passes the check; a given count must
    // parse and lie within 1 to 1000.
    const int quantidade = p_Argumentos.size() > 3 ? p_Argumentos[3].toInt(&numero) : 1;
    if (!numero || quantidade < 1 || quantidade > kMaximoSenhas)
        throw EUsoIncorreto(QStringLiteral("Quantidade inválida: '%1' (de 1 a %2)")
                                .arg(p_Argumentos.value(3))
                                .arg(kMaximoSenhas));

    DesviaMensagensParaTerminal(); // nobody would answer a dialog
    TProgramaDados dados(p_Argumentos.value(0), QStringLiteral("ADMIN QIR"));
    if (!dados.Conectado())
        throw Exception(
            QStringLiteral("Não foi possível abrir o banco de dados %1").arg(p_Argumentos.value(0)));
    // The letter is spliced into the SQL through QuotedStr; only active types match, and among
    // those sharing a letter the lowest key is used.
    const auto tipo = DMClient->GetClientDataSet(
        gv_SQLConnection,
        QStringLiteral(
            "SELECT FIRST 1 ID_ATEND_TIPO, TITULO FROM ATEND_TIPO WHERE SITUACAO = 'A' AND SIGLA = ") +
            QuotedStr(sigla) + QStringLiteral(" ORDER BY ID_ATEND_TIPO"),
        QString(), QString(), false);
    if (tipo->IsEmpty())
        throw Exception(QStringLiteral("Nenhum tipo de atendimento ativo tem a sigla %1").arg(sigla));
    // 1 for preferential, 0 for normal, as GeraSenha receives it.
    const int preferencial = tipoSenha == QLatin1String("preferential") ? 1 : 0;
    for (int i = 0; i < quantidade; ++i) {
        // Tickets are generated one at a time; a non-positive key stops the loop with a message
        // saying which one failed, e.g. 'A senha 3 de 10'.
        const int chave = TAtend_SenhaCTR::GeraSenha(sigla, tipo->Fields(1).AsString(), preferencial,
                                                     tipo->Fields(0).AsInteger(), QStringLiteral("S"), 0, 0);
        if (chave <= 0)
            throw Exception(QStringLiteral("A senha %1 de %2 não foi gravada").arg(i + 1).arg(quantidade));
        const auto senha = DMClient->GetClientDataSet(
            gv_SQLConnection,
            QStringLiteral(
                "SELECT ID_ATEND_SENHA, SIGLA_SENHA, NUMERO_SENHA, PREFERENCIAL FROM ATEND_SENHA WHERE "
                "ID_ATEND_SENHA = ") +
                QString::number(chave),
            QString(), QString(), false);
        // Fields are trimmed and joined with '#' in query order (key, letters, number,
        // preferential), the form LinhaExibicao reads.
        QStringList campos;
        for (int c = 0; c < senha->FieldCount(); ++c)
            campos << senha->Fields(c).AsString().trimmed();
        saida << TAtend_SenhaCTR::LinhaExibicao(campos.join(u'#')).trimmed() << "\n";
    }
    return 0;
}

int LimiteRechamadas(const QStringList& p_Argumentos, QTextStream& saida, QTextStream& /*erro*/) {
    TAnexo anexo(TAdminBanco::ParametrosDoLocal(p_Argumentos.value(0)));
    if (p_Argumentos.size() > 1) {
        bool numero = false;
        const int limite = p_Argumentos[1].toInt(&numero);
        // 0 is accepted and means no recalls; the 0 to 99 range is checked before the rules are
        // written.
        if (!numero || limite < 0 || limite > kMaximoRechamadas)
            throw EUsoIncorreto(QStringLiteral("Limite inválido: '%1' (de 0 a %2; 0: nenhuma)")
                                    .arg(p_Argumentos[1])
                                    .arg(kMaximoRechamadas));
        // Written only when a limit is given; with just the location the command only shows the
        // limit.
        TConfiguracaoEscritorio(anexo, UsuarioDaLinhaDeComando())
            .AlteraRegras({{QStringLiteral("limite_rechamadas"), QString::number(limite)}});
    }
    // As the recall procedure reads the setting.
    const int vigente =
        anexo.Consulta(QStringLiteral("SELECT LIMITE FROM SP_LIMITE_RECHAMADAS")).Fields(0).AsInteger();
    saida << vigente << "\n";
    return 0;
}

int ChamadasDoDia(const QStringList& p_Argumentos, QTextStream& saida, QTextStream& /*erro*/) {
    const QString texto = p_Argumentos.value(1);
    // An empty date leaves `dia` invalid, which binds NULL, so COALESCE picks the server's
    // CURRENT_DATE rather than the local clock.
    const QDate dia = texto.isEmpty() ? QDate() : QDate::fromString(texto, Qt::ISODate);
    if (!texto.isEmpty() && !dia.isValid())
        throw EUsoIncorreto(QStringLiteral("Data inválida: '%1' (use AAAA-MM-DD)").arg(texto));
    TAnexo anexo(TAdminBanco::ParametrosDoLocal(p_Argumentos.value(0)));
    TDataSet chamadas = anexo.Consulta(
        QStringLiteral(
            "SELECT CAST(MOMENTO AS TIME), TIPO, SIGLA_SENHA, NUMERO_SENHA, PREFERENCIAL, NOME_TERMINAL "
            "FROM ATEND_CHAMADA WHERE CAST(MOMENTO AS DATE) = COALESCE(?, CURRENT_DATE) "
            "ORDER BY MOMENTO, ID_ATEND_CHAMADA"),
        {dia.isValid() ? QVariant(dia) : QVariant()});
    for (chamadas.First(); !chamadas.Eof(); chamadas.Next()) {
        // The key field is 0 because the call log row carries only letters, number and
        // preferential flag, laid out in the same '#' order EmiteSenhas uses.
        const QString senha = TAtend_SenhaCTR::LinhaExibicao(QStringLiteral("0#%1#%2#%3")
                                                                 .arg(chamadas.Fields(2).AsString().trimmed(),
                                                                      chamadas.Fields(3).AsString(),
                                                                      chamadas.Fields(4).AsString()));
        // left(8) keeps HH:mm:ss from the time's text; kind 'R' prints as a recall, anything else
        // as a call.
        saida << chamadas.Fields(0).AsString().left(8) << '\t'
              << (chamadas.Fields(1).AsString() == u'R' ? "rechamada" : "chamada") << '\t' << senha.trimmed()
              << '\t' << chamadas.Fields(5).AsString() << '\n';
    }
    return 0;
}
