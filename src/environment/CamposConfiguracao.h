#pragma once

#include "environment/ConfiguracaoEscritorio.h"

#include <QVariant>
#include <functional>
#include <vector>

// The machinery under TConfiguracaoEscritorio: what each field of a configuration table accepts,
// and how a checked change is written with its history rows. Values are checked before anything
// is written; the writing runs in the caller's transaction.

// Turns the text as typed into the value stored (a null QVariant stores NULL); raises
// EValorRecusado naming the field.
using TConversor = std::function<QVariant(const QString& campo, const QString& texto)>;

struct TColunaConfig {
    QString campo; // the column in lower case
    TConversor converte;
    QString padrao{};         // a new row's text when the field is not given
    bool obrigatorio = false; // a new row must give it (padrao is then unused)
};

struct TTabelaConfig {
    QString tabela;
    QString colunaChave;
    std::vector<TColunaConfig> colunas;

    const TColunaConfig* Coluna(const QString& campo) const;
};

using TValores = QMap<QString, QVariant>; // field -> value to store

namespace ConverteConfig {
// Trimmed text up to `maximo` characters; empty stores NULL unless `obrigatorio` refuses it.
TConversor Texto(const QString& rotulo, int maximo, bool obrigatorio);
// Texts of NOT NULL columns that may stay empty (a company given only its names).
TConversor TextoOuVazio(const QString& rotulo, int maximo);
TConversor Inteiro(const QString& rotulo, int minimo, int maximo);
TConversor Opcao(const QString& rotulo, const QStringList& opcoes);
// A colour as the kiosk reads it (name, "$" + hexadecimal or a decimal number); required.
TConversor Cor(const QString& rotulo);
TConversor Sigla();
} // namespace ConverteConfig

// The values of the given fields; an unknown field is refused.
TValores ConverteCampos(const TTabelaConfig& tabela, const TCampos& campos);
// A new row's values: the given ones, then the defaults; a missing required field is refused.
TValores CompletaNovaLinha(const TTabelaConfig& tabela, TValores valores);

// The stored row as text (NULL as empty); none when there is no row with that key.
std::optional<TCampos> LeLinhaConfig(TTransacao& transacao, const TTabelaConfig& tabela, int chave);
// Every row as text, in key order.
QList<TRegistroConfig> LeLinhasConfig(TTransacao& transacao, const TTabelaConfig& tabela,
                                      const QString& ordem = QString());

// Writes the fields that differ from `antigos` and one history row for each; false when none did.
bool AtualizaLinhaConfig(TTransacao& transacao, const TTabelaConfig& tabela, int chave,
                         const TCampos& antigos, const TValores& novos, const QString& usuario);
// Inserts the row with its key and one history row per field with a value.
void InsereLinhaConfig(TTransacao& transacao, const TTabelaConfig& tabela, int chave, const TValores& valores,
                       const QString& usuario);

void RegistraHistorico(TTransacao& transacao, const QString& usuario, const QString& tabela,
                       const QString& chave, const QString& campo, const QString& antigo,
                       const QString& novo);

// A stored value as the history and the listings show it.
QString TextoDoValor(const QVariant& valor);

// The next value of a generator.
int ProximaChave(TTransacao& transacao, const QString& generator);

// The company's row of EMPRESA.
constexpr int kIdEmpresa = 1;

// ---- The office's tables and their checks, shared by the single changes and the import ----------

const TTabelaConfig& TabelaEmpresa();
const TTabelaConfig& TabelaGrupo();
const TTabelaConfig& TabelaServico();
const TTabelaConfig& TabelaGuiche();
const TTabelaConfig& TabelaJustificativa();
const TTabelaConfig& TabelaRegras(); // without limite_rechamadas, kept in the configuration store

// A picture file checked (PNG, JPEG or BMP, at most 1 MB) and re-encoded as PNG in one pixel
// format, so that storing a stored picture again gives the same bytes.
QByteArray ImagemValidada(const QByteArray& arquivo, const QString& campo);
void GravaLogoConfig(TTransacao& transacao, const QByteArray& png, bool relatorio, const QString& usuario);

// A type's group exists and its letters are free among the active types, once `valores` apply
// to `antigos` (empty for a new type, key 0).
void ConfereServicoConfig(TTransacao& transacao, int chave, const TCampos& antigos, const TValores& valores);
// A terminal's identity is unique and the types it calls exist; `tipos` as in TCampos.
void ConfereGuicheConfig(TTransacao& transacao, int chave, const TValores& valores);
QList<int> TiposDoTextoConfig(TTransacao& transacao, const QString& tipos);
void GravaTiposGuicheConfig(TTransacao& transacao, int chave, const QList<int>& tipos,
                            const QString& usuario);
void GravaRegrasConfig(TTransacao& transacao, const TCampos& campos, const QString& usuario);
