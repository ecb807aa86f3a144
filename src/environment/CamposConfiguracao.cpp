/*
 * Checks typed configuration values and writes them, with history rows, in the caller's
 * transaction. Each TColunaConfig holds a converter built by ConverteConfig, a closure that
 * captures its label and limits and turns typed text into the stored QVariant or throws
 * EValorRecusado. ConverteCampos and CompletaNovaLinha convert everything before any write. The
 * read functions select the key column first and then the configured columns in order.
 * AtualizaLinhaConfig and InsereLinhaConfig write only changed or non-empty values and record each
 * one in ADM_HISTORICO.
 */
#include "CamposConfiguracao.h"

#include "data/firebird/Transacao.h"
#include "platform/gui/Cores.h"

#include <QRegularExpression>

namespace {

// History values longer than this are cut before they are stored.
constexpr int kTamanhoValorHistorico = 1000;

QString ListaOpcoes(const QStringList& opcoes) {
    return opcoes.join(QStringLiteral(", "));
}

} // namespace

EValorRecusado::EValorRecusado(QString campo, const QString& mensagem)
    : Exception(mensagem), m_campo(std::move(campo)) {}

bool SiglaValida(const QString& sigla) {
    // Compiled once; accepts exactly one or two letters A to Z, so "ab" and "ABC" are refused.
    static const QRegularExpression formato(QStringLiteral("^[A-Z]{1,2}$"));
    return formato.match(sigla).hasMatch();
}

// A linear, case-sensitive search; columns are listed in lower case, so "NOME" is not found.
const TColunaConfig* TTabelaConfig::Coluna(const QString& campo) const {
    for (const TColunaConfig& c : colunas)
        if (c.campo == campo)
            return &c;
    return nullptr;
}

namespace ConverteConfig {

TConversor Texto(const QString& rotulo, int maximo, bool obrigatorio) {
    // Captured by copy, so the converter outlives the label passed in.
    return [=](const QString& campo, const QString& texto) -> QVariant {
        const QString valor = texto.trimmed();
        if (valor.isEmpty()) {
            if (obrigatorio)
                throw EValorRecusado(campo, QStringLiteral("%1: preencha este campo.").arg(rotulo));
            return QVariant();
        }
        // Length is measured after trimming: with maximo 5, "  abcdef " is refused as 6
        // characters.
        if (valor.size() > maximo)
            throw EValorRecusado(campo, QStringLiteral("%1: no máximo %2 caracteres (há %3).")
                                            .arg(rotulo)
                                            .arg(maximo)
                                            .arg(valor.size()));
        return valor;
    };
}

TConversor TextoOuVazio(const QString& rotulo, int maximo) {
    const TConversor texto = Texto(rotulo, maximo, false);
    return [=](const QString& campo, const QString& valor) -> QVariant {
        const QVariant v = texto(campo, valor);
        // Turns the NULL that Texto gives for empty text into an empty string, for NOT NULL
        // columns.
        return v.isNull() ? QVariant(QString()) : v;
    };
}

TConversor Inteiro(const QString& rotulo, int minimo, int maximo) {
    return [=](const QString& campo, const QString& texto) -> QVariant {
        bool numero = false;
        // toInt fails on empty text and on text such as "12a"; the message quotes the text as
        // typed.
        const int valor = texto.trimmed().toInt(&numero);
        if (!numero || valor < minimo || valor > maximo)
            throw EValorRecusado(campo, QStringLiteral("%1: um número inteiro de %2 a %3, não '%4'.")
                                            .arg(rotulo)
                                            .arg(minimo)
                                            .arg(maximo)
                                            .arg(texto));
        return valor;
    };
}

TConversor Opcao(const QString& rotulo, const QStringList& opcoes) {
    return [=](const QString& campo, const QString& texto) -> QVariant {
        // Compared and stored in upper case, so `opcoes` must be listed in upper case to match at
        // all; "sim" matches "SIM".
        const QString valor = texto.trimmed().toUpper();
        if (!opcoes.contains(valor))
            throw EValorRecusado(
                campo, QStringLiteral("%1: use %2, não '%3'.").arg(rotulo, ListaOpcoes(opcoes), texto));
        return valor;
    };
}

TConversor Cor(const QString& rotulo) {
    return [=](const QString& campo, const QString& texto) -> QVariant {
        const QString valor = texto.trimmed();
        QColor cor;
        // The trimmed text is stored as typed, not the parsed colour; text over 30 characters is
        // refused before parsing.
        if (valor.isEmpty() || valor.size() > 30 || !ConverteCor(valor, cor))
            throw EValorRecusado(campo,
                                 QStringLiteral("%1: '%2' não é uma cor (um nome como clNavy, $00BBGGRR "
                                                "em hexadecimal ou um número).")
                                     .arg(rotulo, texto));
        return valor;
    };
}

TConversor Sigla() {
    return [](const QString& campo, const QString& texto) -> QVariant {
        const QString valor = texto.trimmed();
        if (!SiglaValida(valor))
            throw EValorRecusado(
                campo, QStringLiteral("Sigla: uma ou duas letras maiúsculas (A a Z), não '%1'.").arg(texto));
        return valor;
    };
}

} // namespace ConverteConfig

TValores ConverteCampos(const TTabelaConfig& tabela, const TCampos& campos) {
    TValores valores;
    // TValores is a QMap, so later SQL lists its columns in key order; the first refused field
    // stops the whole conversion.
    for (auto it = campos.cbegin(); it != campos.cend(); ++it) {
        const TColunaConfig* coluna = tabela.Coluna(it.key());
        if (coluna == nullptr)
            throw EValorRecusado(it.key(), QStringLiteral("Campo desconhecido: %1.").arg(it.key()));
        valores.insert(it.key(), coluna->converte(it.key(), it.value()));
    }
    return valores;
}

TValores CompletaNovaLinha(const TTabelaConfig& tabela, TValores valores) {
    for (const TColunaConfig& c : tabela.colunas) {
        if (valores.contains(c.campo))
            continue;
        if (c.obrigatorio)
            c.converte(c.campo, QString()); // refuses with the field's own words
        // Defaults go through the same converter, so an empty padrao under Texto stores NULL.
        valores.insert(c.campo, c.converte(c.campo, c.padrao));
    }
    return valores;
}

QString TextoDoValor(const QVariant& valor) {
    return valor.isNull() ? QString() : valor.toString();
}

namespace {

QString ListaColunas(const TTabelaConfig& tabela) {
    // Key first, then the columns in configured order, matching the Fields(i + 1) indexes in
    // RegistroDaLinha.
    QStringList colunas{tabela.colunaChave};
    for (const TColunaConfig& c : tabela.colunas)
        colunas << c.campo.toUpper();
    return colunas.join(QStringLiteral(", "));
}

TRegistroConfig RegistroDaLinha(const TTabelaConfig& tabela, const TDataSet& linha) {
    TRegistroConfig r;
    r.chave = linha.Fields(0).AsInteger();
    for (size_t i = 0; i < tabela.colunas.size(); ++i) {
        const TField campo = linha.Fields(static_cast<int>(i) + 1);
        // Values are trimmed so they compare equal to the trimmed values the converters produce.
        r.campos.insert(tabela.colunas[i].campo, campo.IsNull() ? QString() : campo.AsString().trimmed());
    }
    return r;
}

} // namespace

std::optional<TCampos> LeLinhaConfig(TTransacao& transacao, const TTabelaConfig& tabela, int chave) {
    const TDataSet linha =
        transacao.Consulta(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                               .arg(ListaColunas(tabela), tabela.tabela, tabela.colunaChave),
                           {chave});
    if (linha.IsEmpty())
        return std::nullopt;
    return RegistroDaLinha(tabela, linha).campos;
}

QList<TRegistroConfig> LeLinhasConfig(TTransacao& transacao, const TTabelaConfig& tabela,
                                      const QString& ordem) {
    TDataSet linhas = transacao.Consulta(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
            .arg(ListaColunas(tabela), tabela.tabela, ordem.isEmpty() ? tabela.colunaChave : ordem));
    QList<TRegistroConfig> registros;
    for (linhas.First(); !linhas.Eof(); linhas.Next())
        registros << RegistroDaLinha(tabela, linhas);
    return registros;
}

bool AtualizaLinhaConfig(TTransacao& transacao, const TTabelaConfig& tabela, int chave,
                         const TCampos& antigos, const TValores& novos, const QString& usuario) {
    QStringList atribuicoes;
    QVariantList parametros;
    for (auto it = novos.cbegin(); it != novos.cend(); ++it) {
        // Comparison is by text: a missing old field reads as empty and NULL prints as empty, so
        // NULL over "" is no change, and 5 over "5" is none either.
        const QString antigo = antigos.value(it.key());
        const QString novo = TextoDoValor(it.value());
        if (antigo == novo)
            continue;
        atribuicoes << it.key().toUpper() + QStringLiteral(" = ?");
        parametros << it.value();
        // One history row per changed column, written before the UPDATE in the same transaction.
        RegistraHistorico(transacao, usuario, tabela.tabela, QString::number(chave), it.key().toUpper(),
                          antigo, novo);
    }
    if (atribuicoes.isEmpty())
        return false;
    // The key goes last to fill the WHERE placeholder after the SET ones.
    parametros << chave;
    transacao.Executa(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                          .arg(tabela.tabela, atribuicoes.join(QStringLiteral(", ")), tabela.colunaChave),
                      parametros);
    return true;
}

void InsereLinhaConfig(TTransacao& transacao, const TTabelaConfig& tabela, int chave, const TValores& valores,
                       const QString& usuario) {
    QStringList colunas{tabela.colunaChave};
    QVariantList parametros{chave};
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
        colunas << it.key().toUpper();
        parametros << it.value();
        // Empty or NULL values get no history row; the old value is recorded as empty.
        if (const QString novo = TextoDoValor(it.value()); !novo.isEmpty())
            RegistraHistorico(transacao, usuario, tabela.tabela, QString::number(chave), it.key().toUpper(),
                              QString(), novo);
    }
    // One "?" per column, the key's included, in the same order as `parametros`.
    transacao.Executa(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(tabela.tabela, colunas.join(QStringLiteral(", ")),
                               QStringList(colunas.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                      parametros);
}

void RegistraHistorico(TTransacao& transacao, const QString& usuario, const QString& tabela,
                       const QString& chave, const QString& campo, const QString& antigo,
                       const QString& novo) {
    const auto valor = [](const QString& texto) {
        // Empty text is stored as NULL; longer text is cut to kTamanhoValorHistorico characters.
        return texto.isEmpty() ? QVariant() : QVariant(texto.left(kTamanhoValorHistorico));
    };
    transacao.Executa(
        QStringLiteral(
            "INSERT INTO ADM_HISTORICO (ID_ADM_HISTORICO, DATAHORA, USUARIO, TABELA, CHAVE, CAMPO, "
            "VALOR_ANTIGO, VALOR_NOVO) VALUES (NEXT VALUE FOR GEN_ID_ADM_HISTORICO, CURRENT_TIMESTAMP, "
            "?, ?, ?, ?, ?, ?)"),
        {usuario.left(60), tabela, chave, campo, valor(antigo), valor(novo)});
}

int ProximaChave(TTransacao& transacao, const QString& generator) {
    // The generator name is placed in the SQL text; every call advances the generator, whether or
    // not the key is used.
    return transacao.Consulta(QStringLiteral("SELECT NEXT VALUE FOR %1 FROM RDB$DATABASE").arg(generator))
        .Fields(0)
        .AsInteger();
}
