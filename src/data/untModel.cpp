/*
 * Gives entity models their persistence operations by delegating to TFactorySQL. Inserir,
 * Atualizar and Excluir first check permission and required fields. They then append a statement
 * to the shared pending script, and InsertDireto and UpdateDireto can reset that script before and
 * run it after. The file also takes new keys from a named generator through the client data module
 * and builds a data set's field definitions from a select list. It copies a model into a new
 * instance of its own class and compares two models column by column.
 */
#include "untModel.h"

#include "data/DataSet.h"
#include "data/udmDMClient.h"
#include "data/untFactorySQL.h"
#include "platform/gui/CaixaMensagem.h"

#include <QImage>

namespace {
// Operation codes passed to PodeGravar and ValidaRegrasNivelSeguranca to name the operation being
// checked.
const QString kInsercao = QStringLiteral("I");
const QString kAlteracao = QStringLiteral("A");
const QString kExclusao = QStringLiteral("E");

// Pictures are objects: two of them are the same when they share one image (or both are empty).
bool MesmoValor(const TPropriedade& p, const QVariant& a, const QVariant& b) {
    if (p.Tipo() != TTipoValor::Objeto)
        return a == b;
    const QImage ia = a.value<QImage>();
    const QImage ib = b.value<QImage>();
    if (ia.isNull() || ib.isNull())
        return ia.isNull() && ib.isNull();
    // cacheKey matches only when both values share one image, so two separately loaded images with
    // equal pixels compare as different.
    return ia.cacheKey() == ib.cacheKey();
}

TFieldType TipoDoDataSet(TFieldTypeCodigo codigo, const QString& nome) {
    switch (codigo) {
    case ftString:
        return TFieldType::String;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return TFieldType::Integer;
    case ftBoolean:
        return TFieldType::Boolean;
    case ftFloat:
    case ftBCD:
        return TFieldType::Float;
    case ftCurrency:
        return TFieldType::Currency;
    case ftDate:
        return TFieldType::Date;
    case ftTime:
        return TFieldType::Time;
    case ftDateTime:
        return TFieldType::DateTime;
    case ftMemo:
    case ftFmtMemo:
        return TFieldType::Memo;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
        return TFieldType::Blob;
    case ftUnknown:
        break;
    }
    // ftUnknown, and any code not listed in the switch, ends here with the field's name in the
    // message.
    throw Exception(QStringLiteral("Field '%1' is of an unknown type").arg(nome));
}

// A select-list item reduced to the column it names: "S.X" -> "X", "COUNT(S.X) AS Y" -> "Y".
QString ColunaDoItem(const QString& item) {
    QString coluna = item.trimmed();
    // The steps run in order: the dot, then " AS ", then ")". Each keeps at most 100 characters
    // after its cut, so "S.NOME AS N" gives "NOME AS N" and then "N".
    if (const auto ponto = coluna.indexOf(u'.'); ponto >= 0)
        coluna = coluna.mid(ponto + 1, 100).trimmed();
    // Only the uppercase " AS " with spaces on both sides is recognised.
    if (const auto como = coluna.indexOf(QLatin1String(" AS ")); como >= 0)
        coluna = coluna.mid(como + 4, 100).trimmed();
    if (const auto parentese = coluna.indexOf(u')'); parentese >= 0)
        coluna = coluna.left(parentese).trimmed();
    return coluna;
}
} // namespace

void TModel::InicializaScript() {
    TFactorySQL::InicializaScript();
}

bool TModel::Inserir(TModel& p_Objeto, bool p_UsaJSON) {
    // Permission and required fields are checked in every mode, JSON included.
    if (!p_Objeto.PodeGravar(kInsercao) || !TFactorySQL::ValidaCamposObrigatorios(p_Objeto))
        return false;
    // In JSON mode success is returned after those checks, with no security rules, no generator
    // and no statement.
    if (p_UsaJSON)
        return true;
    if (!p_Objeto.ValidaRegrasNivelSeguranca(kInsercao))
        return false;
    // The generator key is set before the statement is built, so the INSERT carries the final key.
    p_Objeto.DefineGeneratorFinal();
    QString script;
    return TFactorySQL::GeraScriptInsert(p_Objeto, script);
}

bool TModel::Atualizar(TModel& p_Objeto, bool p_UsaJSON) {
    if (!p_Objeto.PodeGravar(kAlteracao) || !TFactorySQL::ValidaCamposObrigatorios(p_Objeto))
        return false;
    // Unlike Inserir, JSON mode only skips the security rules here; the UPDATE is still appended
    // to the script.
    if (!p_UsaJSON && !p_Objeto.ValidaRegrasNivelSeguranca(kAlteracao))
        return false;
    QString script;
    return TFactorySQL::GeraScriptAtualizar(p_Objeto, script);
}

bool TModel::Excluir(TModel& p_Objeto, bool p_UsaJSON, TSQLConnection* /*p_SQLConnection*/,
                     const QString& p_FiltroDelete) {
    // Deletion checks no required fields; permission is the only check in either mode.
    if (!p_Objeto.PodeGravar(kExclusao))
        return false;
    if (p_UsaJSON)
        return true;
    QString script;
    return TFactorySQL::GeraScriptExcluir(p_Objeto, script, p_FiltroDelete);
}

void TModel::AdicionaScript(const QString& p_Script) {
    TFactorySQL::AdicionaScript(p_Script);
}

bool TModel::GravaScriptNoBanco() {
    return TFactorySQL::GravaScriptNoBanco();
}

bool TModel::GravaScriptNoBanco(const QList<TSQLDataSet*>& p_ObjListSQLDataSet) {
    return TFactorySQL::GravaScriptNoBanco(p_ObjListSQLDataSet);
}

bool TModel::InsertDireto(TModel& p_Objeto, bool p_InicializaScript, bool p_Grava) {
    if (p_InicializaScript)
        InicializaScript();
    const bool inserido = Inserir(p_Objeto, false);
    // Reads as (inserido && p_Grava) ? run : inserido. Without p_Grava the INSERT stays pending in
    // the shared script.
    return inserido && p_Grava ? GravaScriptNoBanco() : inserido;
}

bool TModel::UpdateDireto(TModel& p_Objeto, bool p_InicializaScript, bool p_Grava) {
    if (p_InicializaScript)
        InicializaScript();
    const bool atualizado = Atualizar(p_Objeto, false);
    // Same shape as InsertDireto: the script runs only when the update succeeded and p_Grava is
    // set.
    return atualizado && p_Grava ? GravaScriptNoBanco() : atualizado;
}

TModel* TModel::Consultar(TModel& pObjeto, const QString& p_CodigoChave, const QString& p_Status,
                          const QString& p_ListaDeCampos, const QString& p_CondicaoWhere) {
    // Null only when the query could not run; an empty result still returns the object.
    return TFactorySQL::ConsultarObjeto(pObjeto, p_CodigoChave, p_Status, p_ListaDeCampos, p_CondicaoWhere)
               ? &pObjeto
               : nullptr;
}

void TModel::DefineChaveFinal(int& p_Chave) const {
    // A key already above zero is kept.
    if (p_Chave > 0)
        return;
    // A generator result of zero or less leaves the key unchanged; with a key of 0 and a generator
    // returning 17, the key becomes 17.
    if (const int chave = RetornaGenerator(*this, 1); chave > 0)
        p_Chave = chave;
}

int TModel::RetornaGenerator(const TModel& pObjeto, int pIncremento) {
    QString generator;
    // The first property with a generator supplies its name; later ones are ignored.
    for (const TPropriedade& p : pObjeto.Metadados().Propriedades())
        if (p.Generator() != nullptr) {
            generator = p.Generator()->Generator();
            break;
        }
    // With no generator the message is shown and 0 is returned, which DefineChaveFinal treats as
    // no key.
    if (generator.isEmpty()) {
        MostraCaixaMensagem(QStringLiteral("Generator inexistente: ") + generator, QString(),
                            IconeCaixa::Nenhum);
        return 0;
    }
    if (DMClient == nullptr)
        throw Exception(QStringLiteral("O módulo de dados do cliente não foi criado."));
    return DMClient->RetornaGenerator(generator, pIncremento);
}

QString TModel::RetornaNome(const QString& pTabela, const QString& pCampoCodigo, const QString& pCodigo,
                            const QString& pCampoRetorno) {
    return TFactorySQL::RetornaNome(pTabela, pCampoCodigo, pCodigo, pCampoRetorno);
}

void TModel::CriaDataSetClasseDoObjeto(const TModel& p_Objeto, const QString& p_SQLSelect,
                                       TDataSet& p_ClientDataSet) {
    // A data set that already has fields is left as it is, so repeated calls do not rebuild it.
    if (p_ClientDataSet.FieldCount() > 0)
        return;
    p_ClientDataSet.FieldDefs().clear();
    // Skips the six characters of "SELECT", keeps up to 1500 characters and splits the rest on
    // commas.
    const QStringList itens = p_SQLSelect.mid(6, 1500).trimmed().split(u',');
    for (const QString& item : itens) {
        const QString coluna = ColunaDoItem(item);
        ParaCadaColuna(p_Objeto, [&](const TPropriedade&, const TCampo& campo) {
            // Only an exact name match adds a field, in select-list order; an item matching no
            // column adds nothing. A column that cannot be null becomes a required field.
            if (coluna == campo.Nome())
                p_ClientDataSet.FieldDefs().push_back({campo.Nome(),
                                                       TipoDoDataSet(campo.TipoCampo(), campo.Nome()),
                                                       campo.Tamanho(), !campo.PodeSerNulo()});
        });
    }
    p_ClientDataSet.CreateDataSet();
}

QString TModel::RetornaScript() {
    return TFactorySQL::RetornaScript();
}

void TModel::CopyObject(const TModel& Source, std::unique_ptr<TModel>& Dest) {
    std::unique_ptr<TObjetoPublicado> novo = Source.Metadados().NovoObjeto();
    // If the new object is not a TModel, the throw below happens while novo still owns it, so it
    // is freed.
    std::unique_ptr<TModel> copia(dynamic_cast<TModel*>(novo.get()));
    if (!copia)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    // Ownership passes to copia only after the cast succeeded.
    novo.release();
    ParaCadaColuna(Source, [&](const TPropriedade& p, const TCampo& campo) {
        // Binary columns are not copied, so pictures and raw bytes stay at the new object's
        // defaults.
        if (campo.TipoCampo() != ftTypedBinary)
            SetPropValue(*copia, p.Nome(), GetPropValue(Source, p.Nome()));
    });
    // The copied values become the copy's old values, and Dest is replaced only after every step
    // succeeded.
    copia->SetOldValue();
    Dest = std::move(copia);
}

bool TModel::ObjetosIguais(const TModel& p_ObjetoOriginal, const TModel& p_ObjetoCopia) {
    bool iguais = true;
    // Only the original's columns are compared. After the first difference no further properties
    // are read.
    ParaCadaColuna(p_ObjetoOriginal, [&](const TPropriedade& p, const TCampo&) {
        if (iguais &&
            !MesmoValor(p, GetPropValue(p_ObjetoOriginal, p.Nome()), GetPropValue(p_ObjetoCopia, p.Nome())))
            iguais = false;
    });
    return iguais;
}

QString TModel::RetornaNomeTabelaObjeto(const TModel& p_Objeto) {
    return TFactorySQL::RetornaNomeTabelaObjeto(p_Objeto);
}

QString TModel::RetornaChaveTabelaObjeto(const TModel& p_Objeto) {
    return TFactorySQL::RetornaChaveTabelaObjeto(p_Objeto);
}

TSQLConnection* TModel::RetornaSQLConnection() {
    // Hands back the process-wide connection as it is, without opening or checking it.
    return gv_SQLConnection;
}

bool TModel::EhCampoNumerico(const TModel& p_Objeto, const QString& p_NomeCampo) {
    return TFactorySQL::EhCampoTipoNumerico(p_Objeto, p_NomeCampo);
}

bool TModel::EhCampoData(const TModel& p_Objeto, const QString& p_NomeCampo) {
    return TFactorySQL::EhCampoTipoData(p_Objeto, p_NomeCampo);
}

bool TModel::EhCampoFonetico(const TModel& p_Objeto, const QString& p_NomeCampo) {
    return TFactorySQL::TemCampoFoneticoAssociado(p_Objeto, p_NomeCampo);
}
