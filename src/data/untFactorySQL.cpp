/*
 * Turns entity objects into SQL statements and fills them back from query rows. Insert, update and
 * delete generators append their statements to the process-wide gv_Script. GravaScriptNoBanco then
 * sends the whole script to the server data module and empties it on every exit. Loading builds a
 * SELECT from the object's column metadata, opens a client data set and converts each selected
 * column back into the property's kind. Database errors are sorted by the words in their message
 * into constraint, connection or general messages for the user.
 */
#include "untFactorySQL.h"

#include "data/DataSet.h"
#include "data/Provedores.h"
#include "data/ufrmDMServer.h"
#include "data/untAtributos.h"
#include "platform/gui/Componentes.h"
#include "services/untLib_Funcoes.h"
#include "services/untLib_Mensagem.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QScopeGuard>

// Shared by every generator and by the TModel wrappers. Statements pile up here until a run or
// InicializaScript empties it, so an unrun statement is still sent by the next GravaScriptNoBanco.
QString gv_Script;

namespace {
// The message is uppercased and the needles are uppercase literals, so the match ignores the case
// of the message.
bool Contem(const Exception& e, const char* palavras) {
    return e.Message().toUpper().contains(QLatin1String(palavras));
}
// Cuts the text at its first NUL character, so "abc\0xyz" becomes "abc" and a text with no NUL
// comes back whole.
QString AteONulo(const QString& texto) {
    const auto nulo = texto.indexOf(QChar(0));
    return nulo < 0 ? texto : texto.left(nulo);
}
} // namespace

bool EDBException::isPK(const Exception& Ae) {
    return Contem(Ae, "KEY VIOLATION");
}
bool EDBException::isFK(const Exception& Ae) {
    return Contem(Ae, "FOREIGN KEY");
}
bool EDBException::isUK(const Exception& Ae) {
    return Contem(Ae, "UNIQUE");
}
bool EDBException::isCK(const Exception& Ae) {
    return Contem(Ae, "CHECK");
}
bool EDBException::isNW(const Exception& Ae) {
    // A message with no network words still counts when the exception carries a connection failure
    // kind.
    return Contem(Ae, "NETWORK") || Ae.Falha() != FalhaConexao::Nenhuma;
}

void EDBException::TrataErroBanco(const Exception& Ae) {
    const QString mensagem = AteONulo(Ae.Message());
    // Constraint tests come first: a message naming both a foreign key and the network is shown as
    // a database error, not a connection error.
    if (isFK(Ae) || isPK(Ae) || isUK(Ae) || isCK(Ae))
        ExibeMensagem(2, QStringLiteral("Erro de Banco de Dados. Mensagem recebida:\r\n") + mensagem, 16);
    else if (isNW(Ae))
        AvisaFalhaConexao(3,
                          QStringLiteral("Erro de conexão com servidor. Mensagem recebida:\r\n") + mensagem);
    else
        ExibeMensagem(
            10, QStringLiteral("Erro ao realizar esta operacao.\r\nMensagem recebida:\r\n") + mensagem, 16);
}

// --- Statement generation ------------------------------------------------------------------------

namespace {

// Shared by MostraFaltando and ValidaCamposObrigatorios, so both show the same heading before the
// field titles.
const QString kCamposObrigatorios = QStringLiteral("Campo(s) de preenchimento obrigatório:\r\n");

// The string list marked TNullable (or TNotNullable); empty when the class has none.
QStringList Lista(const TObjetoPublicado& objeto, bool nulos) {
    // Stops at the first property with the mark, so a second marked list on the same class is
    // never read.
    for (const TPropriedade& p : objeto.Metadados().Propriedades())
        if (nulos ? p.Nullable() : p.NotNullable())
            return p.Valor(objeto).toStringList();
    return {};
}

QString NomeTabela(const TObjetoPublicado& objeto) {
    const TTabela* tabela = objeto.Metadados().Tabela();
    return tabela ? tabela->Nome() : QString();
}

// The value's plain text: integers in decimal, floating-point with the process's decimal
// separator, texts unchanged, booleans True/False.
QString TextoDoValor(const TPropriedade& p, const QVariant& valor) {
    // Texto and Objeto leave the switch and use QVariant's own text conversion below.
    switch (p.Tipo()) {
    case TTipoValor::Inteiro:
        return QString::number(valor.toLongLong());
    case TTipoValor::PontoFlutuante:
        return FloatToStr(valor.toDouble());
    case TTipoValor::Booleano:
        return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TTipoValor::ListaTextos:
        return valor.toStringList().join(QStringLiteral("\r\n"));
    case TTipoValor::Texto:
    case TTipoValor::Objeto:
        break;
    }
    return valor.toString();
}

// Dates month first; a time without date (day 30/12/1899) as the time alone; zero as empty.
QString DataHoraEscrita(double valor) {
    // A zero value writes the quoted empty text, not a date.
    if (valor == 0)
        return QuotedStr(QString());
    const QString texto = DateTimeToStr(valor);
    // Text in day-first form such as dd/mm/yyyy hh:nn:ss is rearranged to mm/dd/yyyy hh:nn:ss by
    // swapping the first two three-character pieces.
    if (texto.left(10) != QLatin1String("30/12/1899"))
        return QuotedStr(texto.mid(3, 3) + texto.left(3) + texto.mid(6, 13));
    // Characters 11 to 18 are the hh:nn:ss part of the formatted text.
    return QuotedStr(texto.mid(11, 8));
}

// Raw bytes cannot travel inside a text literal (quotes, NUL bytes, character set conversion), so
// they go as a binary string literal; a picture goes as its PNG encoding, losslessly.
QString BytesEscritos(const TPropriedade& p, const QVariant& valor) {
    QByteArray bytes;
    if (p.Tipo() == TTipoValor::Objeto) {
        const QImage imagem = valor.value<QImage>();
        if (!imagem.isNull()) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            // A null image leaves the buffer empty, so it is written as the empty literal below.
            imagem.save(&buffer, "PNG");
        }
    } else {
        bytes = TextoDoValor(p, valor).toLatin1();
    }
    // Empty bytes write '' rather than X''.
    if (bytes.isEmpty())
        return QuotedStr(QString());
    // Each byte becomes two uppercase hex digits: the text "AB" becomes X'4142'.
    return QStringLiteral("X'") + QString::fromLatin1(bytes.toHex().toUpper()) + u'\'';
}

QString ValorEscrito(const TPropriedade& p, const TCampo& campo, const TObjetoPublicado& objeto) {
    const QVariant valor = p.Valor(objeto);
    // The timestamp flag takes precedence over the field type, so a timestamp column always goes
    // through DataHoraEscrita.
    if (campo.CampoTimeStamp())
        return DataHoraEscrita(valor.toDouble());
    switch (campo.TipoCampo()) {
    case ftCurrency:
        // The process's decimal comma becomes a dot: 12,5 is written as '12.5'.
        return QuotedStr(TextoDoValor(p, valor).replace(u',', u'.'));
    case ftString: {
        // A size of 0 means unsized: the whole text, on updates too (never the empty text).
        const QString texto = TextoDoValor(p, valor);
        // With a size of 3, "ABCDE" is written as 'ABC'.
        return QuotedStr(campo.Tamanho() > 0 ? texto.left(campo.Tamanho()) : texto);
    }
    case ftTypedBinary:
        return BytesEscritos(p, valor);
    default:
        return QuotedStr(TextoDoValor(p, valor));
    }
}

void MostraFaltando(int numero, QString faltando) {
    // The value parameter is a copy; chopping removes the trailing ", " left by the last title
    // without touching the caller's text.
    faltando.chop(2);
    ExibeMensagem(numero, kCamposObrigatorios + faltando, 64);
}

// "(columns) VALUES (values); " + separator, or empty when a required value is missing.
QString GeraCamposValores(const TObjetoPublicado& objeto) {
    // The names in the nullable list are written as NULL. The names in the not-nullable list are
    // reported missing when their column cannot be null.
    const QStringList nulos = Lista(objeto, true);
    const QStringList naoNulos = Lista(objeto, false);
    QString faltando, colunas, valores;
    ParaCadaColuna(objeto, [&](const TPropriedade& p, const TCampo& campo) {
        // Key columns are included too, so an insert writes every mapped column.
        if (!campo.PodeSerNulo() && naoNulos.contains(campo.Nome()))
            faltando += campo.Titulo() + QStringLiteral(", ");
        colunas += campo.Nome() + u',';
        if (nulos.contains(campo.Nome()))
            valores += campo.TipoCampo() == ftCurrency ? QStringLiteral("0,") : QStringLiteral("NULL,");
        else
            valores += ValorEscrito(p, campo, objeto) + u',';
    });
    // The missing-field message is shown once with every title, and nothing is appended to the
    // script.
    if (!faltando.isEmpty()) {
        MostraFaltando(11, faltando);
        return QString();
    }
    // Drops the trailing commas. For columns A and B this gives "(A,B) VALUES ('x',NULL); "
    // followed by the separator.
    colunas.chop(1);
    valores.chop(1);
    return u'(' + colunas + QStringLiteral(") VALUES (") + valores + QStringLiteral("); ") +
           SeparadorScript();
}

// The key condition of a row: each key column compared with its value, joined by " AND ".
QString CondicaoChave(const TObjetoPublicado& objeto) {
    QStringList condicoes;
    ParaCadaColuna(objeto, [&](const TPropriedade& p, const TCampo& campo) {
        if (campo.Chave())
            condicoes << campo.Nome() + QStringLiteral(" = ") + QuotedStr(TextoDoValor(p, p.Valor(objeto)));
    });
    // Empty when no column is a key; both callers treat that as a refusal.
    return condicoes.join(QStringLiteral(" AND "));
}

// A statement without any condition would touch every row of the table: refused.
void RecusaSemCondicao(const QString& comando, const QString& tabela) {
    ExibeMensagem(
        0,
        QStringLiteral("Comando %1 recusado: a tabela %2 não tem coluna chave e nenhuma condição foi "
                       "informada; ele alteraria todas as linhas.")
            .arg(comando, tabela),
        16);
}

} // namespace

void TFactorySQL::InicializaScript() {
    gv_Script.clear();
}

void TFactorySQL::AdicionaScript(const QString& p_Script) {
    gv_Script += p_Script + SeparadorScript();
}

QString TFactorySQL::RetornaScript() {
    return gv_Script;
}

bool TFactorySQL::GeraScriptInsert(const TObjetoPublicado& pObjeto, QString& p_ScriptInsert) {
    TCursorOcupado cursor;
    // Cleared before any check, so on failure the caller's text is empty rather than stale.
    p_ScriptInsert.clear();
    if (pObjeto.Metadados().Tabela() == nullptr)
        return false;
    const QString camposValores = GeraCamposValores(pObjeto);
    if (camposValores.isEmpty())
        return false;
    // The statement is appended to the shared script; the caller receives the whole pending
    // script, earlier statements included.
    gv_Script += QStringLiteral("INSERT INTO ") + NomeTabela(pObjeto) + camposValores;
    p_ScriptInsert = gv_Script;
    return true;
}

bool TFactorySQL::GeraScriptAtualizar(const TObjetoPublicado& pObjeto, QString& p_ScriptUpdate) {
    TCursorOcupado cursor;
    if (pObjeto.Metadados().Tabela() == nullptr)
        return false;
    const QStringList nulos = Lista(pObjeto, true);
    const QStringList naoNulos = Lista(pObjeto, false);
    QString faltando, itens, memos;
    ParaCadaColuna(pObjeto, [&](const TPropriedade& p, const TCampo& campo) {
        // Key columns never appear in SET; they only form the WHERE condition.
        if (campo.Chave())
            return;
        if (!campo.PodeSerNulo() && naoNulos.contains(campo.Nome()))
            faltando += campo.Titulo() + QStringLiteral(", ");
        if (nulos.contains(campo.Nome())) {
            itens += campo.Nome() + QStringLiteral(" = NULL,");
            return;
        }
        const QString item = campo.Nome() + QStringLiteral(" = ") + ValorEscrito(p, campo, pObjeto) + u',';
        (campo.TipoCampo() == ftMemo ? memos : itens) += item;
    });
    itens += memos;
    // Missing required fields are reported before the key check, and on either failure
    // p_ScriptUpdate is left as it was.
    if (!faltando.isEmpty()) {
        MostraFaltando(11, faltando);
        return false;
    }
    const QString chave = CondicaoChave(pObjeto);
    if (chave.isEmpty()) {
        RecusaSemCondicao(QStringLiteral("UPDATE"), NomeTabela(pObjeto));
        return false;
    }
    // Removes the trailing comma of the last assignment.
    itens.chop(1);
    gv_Script += QStringLiteral("UPDATE ") + NomeTabela(pObjeto) + QStringLiteral(" SET ") + itens +
                 QStringLiteral(" WHERE ") + chave + QStringLiteral("; ") + SeparadorScript();
    p_ScriptUpdate = gv_Script;
    return true;
}

bool TFactorySQL::GeraScriptExcluir(const TObjetoPublicado& pObjeto, QString& p_ScriptDelete,
                                    const QString& p_FiltroDelete) {
    if (pObjeto.Metadados().Tabela() == nullptr)
        return false;
    // A caller's filter is placed after WHERE as given, without quoting or checks; only an empty
    // filter falls back to the key columns.
    const QString condicao = p_FiltroDelete.isEmpty() ? CondicaoChave(pObjeto) : p_FiltroDelete;
    if (condicao.isEmpty()) {
        RecusaSemCondicao(QStringLiteral("DELETE"), NomeTabela(pObjeto));
        return false;
    }
    gv_Script += QStringLiteral("DELETE FROM ") + NomeTabela(pObjeto) + QStringLiteral(" WHERE ") + condicao +
                 QStringLiteral("; ") + SeparadorScript();
    p_ScriptDelete = gv_Script;
    return true;
}

// --- Running the pending script ------------------------------------------------------------------

namespace {

// The user's message for any error: ours keep their connection-failure kind.
void TrataErro(const std::exception& e) {
    // A dynamic_cast keeps the original exception, so its connection failure kind still reaches
    // isNW. A foreign exception is rebuilt from its message alone.
    if (const auto* nosso = dynamic_cast<const Exception*>(&e))
        EDBException::TrataErroBanco(*nosso);
    else
        EDBException::TrataErroBanco(Exception(MensagemDe(e)));
}

bool ExecutaScriptPendente(const QList<TSQLDataSet*>* lista) {
    // The guard empties the script on success, on a non-OK result and on an exception alike, so a
    // failed script is never resent.
    const auto esvazia = qScopeGuard([] { gv_Script.clear(); });
    TCursorOcupado cursor(CursorTela::EsperaBanco);
    QString resultado;
    try {
        // Thrown inside the try so a missing module is shown through TrataErro, like any other
        // failure.
        if (DMServer == nullptr)
            throw Exception(QStringLiteral("O módulo de dados do servidor não foi criado."));
        // With a data set list the list overload is used; otherwise the plain one.
        resultado = lista ? DMServer->DMS_ExecutaScriptNoBanco(gv_Script, *lista, false)
                          : DMServer->DMS_ExecutaScriptNoBanco(gv_Script, false);
    } catch (const std::exception& e) {
        TrataErro(e);
        return false;
    }
    // Only the exact text OK counts as success. Any other text returned by the server module is
    // shown to the user as the error.
    if (resultado == QLatin1String("OK"))
        return true;
    ExibeMensagem(53, resultado, 16);
    return false;
}

} // namespace

bool TFactorySQL::GravaScriptNoBanco() {
    return ExecutaScriptPendente(nullptr);
}

bool TFactorySQL::GravaScriptNoBanco(const QList<TSQLDataSet*>& p_ObjListSQLDataSet) {
    return ExecutaScriptPendente(&p_ObjListSQLDataSet);
}

bool TFactorySQL::ValidaCamposObrigatorios(const TObjetoPublicado& p_Objeto) {
    // Uses the same rule as the generators: a column is reported when it cannot be null and its
    // name is in the not-nullable list.
    const QStringList naoNulos = Lista(p_Objeto, false);
    QStringList faltando;
    ParaCadaColuna(p_Objeto, [&](const TPropriedade&, const TCampo& campo) {
        if (!campo.PodeSerNulo() && naoNulos.contains(campo.Nome()))
            faltando << campo.Titulo();
    });
    if (faltando.isEmpty())
        return true;
    // Titles are joined by ", ", so Nome and CPF give "Nome, CPF".
    ExibeMensagem(16, kCamposObrigatorios + faltando.join(QStringLiteral(", ")), 64);
    return false;
}

// --- Loading -------------------------------------------------------------------------------------

namespace {

void MostraErroCarga(const QString& mensagem) {
    AvisaFalhaConexao(3, QStringLiteral("Erro de conexão com servidor. Mensagem recebida:\r\n") + mensagem);
}

// The stored bytes through the temporary file, read as whatever picture format they hold.
QImage ImagemDosBytes(const QByteArray& bytes) {
    // Every load writes to the same fixed path, overwriting the previous picture.
    const QString caminho = TFactorySQL::ArquivoImagemTemporaria();
    QFile arquivo(caminho);
    // A failed open or a short write throws EInOutError with the path and the file's error text.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) || arquivo.write(bytes) != bytes.size())
        throw EInOutError(
            QStringLiteral("Não foi possível gravar %1: %2").arg(caminho, arquivo.errorString()));
    arquivo.close();
    QImageReader leitor(caminho);
    // The format comes from the bytes, not the .jpg suffix, so the PNG written by BytesEscritos
    // reads back.
    leitor.setDecideFormatFromContent(true);
    QImage imagem = leitor.read();
    // Undecodable bytes throw, which ConsultarObjeto reports through TrataErro.
    if (imagem.isNull())
        throw Exception(QStringLiteral("Imagem inválida em %1: %2").arg(caminho, leitor.errorString()));
    return imagem;
}

void CarregaColuna(TObjetoPublicado& objeto, const TPropriedade& p, const TCampo& campo,
                   const TField& campoDados) {
    if (campo.TipoCampo() == ftTypedBinary) {
        // A null binary column leaves the property as it was.
        if (campoDados.IsNull())
            return;
        if (p.Tipo() == TTipoValor::Objeto)
            p.DefineValor(objeto, ImagemDosBytes(campoDados.AsBytes()));
        else
            p.DefineValor(objeto, QString::fromLatin1(campoDados.AsBytes())); // raw bytes kept as text
        return;
    }
    const QString texto = campoDados.AsString();
    // The timestamp flag is checked before the field type, as in ValorEscrito.
    if (campo.CampoTimeStamp()) {
        // An empty time flags the column as returned null on the object, and the value is still
        // set to 0 below.
        if (campo.TipoCampo() == ftTime && texto.isEmpty())
            campo.SetCampoRetornouNulo(objeto, campo.Nome());
        // Text that does not parse as a date and time gives 0.
        p.DefineValor(objeto, StrToDateTimeDef(texto, 0));
        return;
    }
    if (campo.TipoCampo() == ftMemo) {
        p.DefineValor(objeto, texto);
        return;
    }
    if (campo.TipoCampo() == ftCurrency) {
        p.DefineValor(objeto, StrToFloatDef(texto, 0));
        return;
    }
    switch (p.Tipo()) {
    case TTipoValor::Inteiro: {
        bool ok = false;
        // Surrounding spaces are trimmed, so " 42 " loads 42; text that is not a whole number,
        // such as "4.2", loads 0.
        const int valor = texto.trimmed().toInt(&ok);
        p.DefineValor(objeto, ok ? valor : 0);
        break;
    }
    case TTipoValor::PontoFlutuante:
        p.DefineValor(objeto, StrToFloatDef(texto, 0));
        break;
    case TTipoValor::Texto:
        p.DefineValor(objeto, texto);
        break;
    default:
        // Booleans, text lists and non-binary objects keep their current value.
        break; // other kinds are not converted
    }
}

} // namespace

TObjetoPublicado* TFactorySQL::ConsultarObjeto(TObjetoPublicado& p_Objeto, const QString& p_CodigoChave,
                                               const QString& p_Status, const QString& p_ListaDeCampos,
                                               const QString& p_CondicaoWhere) {
    // An empty code becomes "0", so the key condition still has a value.
    const QString codigo = p_CodigoChave.isEmpty() ? QStringLiteral("0") : p_CodigoChave;
    QString condicao = p_CondicaoWhere.isEmpty() ? QString() : QStringLiteral(" WHERE ") + p_CondicaoWhere;
    // The first condition opens with WHERE and later ones join with AND. For key ID, code "" and
    // status column STATUS with "A", this gives " WHERE ID = '0' AND STATUS = 'A'".
    auto acrescenta = [&condicao](const QString& nome, const QString& valor) {
        condicao += (condicao.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + nome +
                    QStringLiteral(" = ") + QuotedStr(valor);
    };
    std::vector<std::pair<const TPropriedade*, const TCampo*>> selecionadas;
    QStringList nomes;
    ParaCadaColuna(p_Objeto, [&](const TPropriedade& p, const TCampo& campo) {
        // The field list is tested as text, so a column is selected when its name appears anywhere
        // in it; an empty list selects every column.
        if (p_ListaDeCampos.isEmpty() || p_ListaDeCampos.contains(campo.Nome())) {
            selecionadas.emplace_back(&p, &campo);
            nomes << campo.Nome();
        }
        // Key columns join the condition only when no custom WHERE is given. The status column
        // joins whenever a status is given, because with a custom WHERE a key column falls through
        // to the status test.
        if (campo.Chave() && p_CondicaoWhere.isEmpty())
            acrescenta(campo.Nome(), codigo);
        else if (campo.CampoStatus() && !p_Status.isEmpty())
            acrescenta(campo.Nome(), p_Status);
    });

    TClientDataSet dados;
    try {
        dados.RemoteServer = gv_LocalConnection;
        dados.ProviderName = QStringLiteral("DSPConsulta");
        dados.CommandText = QStringLiteral("SELECT ") + nomes.join(u',') + QStringLiteral(" FROM ") +
                            NomeTabela(p_Objeto) + condicao;
        // A failure while opening is treated as a connection failure and gives null.
        dados.Open();
    } catch (const std::exception& e) {
        MostraErroCarga(MensagemDe(e));
        return nullptr;
    }
    try {
        // An empty result leaves the object untouched, and the object is still returned. Otherwise
        // each selected column is loaded from the current row after Open.
        if (!dados.IsEmpty())
            for (const auto& [p, campo] : selecionadas)
                CarregaColuna(p_Objeto, *p, *campo, dados.FieldByName(campo->Nome()));
    } catch (const std::exception& e) {
        // The rows are already here: what failed is a value, not the connection.
        TrataErro(e);
    }
    return &p_Objeto;
}

QString TFactorySQL::RetornaNome(const QString& pTabela, const QString& pCampoCodigo, const QString& pCodigo,
                                 const QString& pCampoRetorno) {
    TClientDataSet dados;
    dados.RemoteServer = gv_LocalConnection;
    dados.ProviderName = QStringLiteral("DSPConsulta");
    dados.CommandText = QStringLiteral("SELECT ") + pCampoRetorno + QStringLiteral(" FROM ") + pTabela +
                        QStringLiteral(" WHERE ") + pCampoCodigo + QStringLiteral(" = ") + QuotedStr(pCodigo);
    // No exception is caught here; an open failure propagates to the caller.
    dados.Open();
    return dados.IsEmpty() ? QString() : dados.FieldByName(pCampoRetorno).AsString();
}

// --- Metadata queries ----------------------------------------------------------------------------

QString TFactorySQL::RetornaNomeTabelaObjeto(const TObjetoPublicado& pObjeto) {
    return NomeTabela(pObjeto);
}

QString TFactorySQL::RetornaChaveTabelaObjeto(const TObjetoPublicado& pObjeto) {
    QStringList chaves;
    ParaCadaColuna(pObjeto, [&](const TPropriedade&, const TCampo& campo) {
        if (campo.Chave())
            chaves << campo.Nome();
    });
    // Names come in the order ParaCadaColuna visits them, e.g. "ID,SEQ"; empty when there is no
    // key.
    return chaves.join(u',');
}

namespace {
const TCampo* CampoPeloNome(const TObjetoPublicado& objeto, const QString& nome) {
    const TPropriedade* p = objeto.Metadados().PropriedadeDoCampo(nome);
    // Null when no property maps to the name or the property has no column, so the type tests
    // below return false.
    return p ? p->Campo() : nullptr;
}
} // namespace

bool TFactorySQL::EhCampoTipoNumerico(const TObjetoPublicado& pObjeto, const QString& p_NomeCampo) {
    const TCampo* campo = CampoPeloNome(pObjeto, p_NomeCampo);
    // Only ftCurrency and ftInteger count; other codes such as ftFloat return false.
    return campo && (campo->TipoCampo() == ftCurrency || campo->TipoCampo() == ftInteger);
}

bool TFactorySQL::EhCampoTipoData(const TObjetoPublicado& pObjeto, const QString& p_NomeCampo) {
    const TCampo* campo = CampoPeloNome(pObjeto, p_NomeCampo);
    // Only ftDate and ftDateTime count; ftTime returns false.
    return campo && (campo->TipoCampo() == ftDate || campo->TipoCampo() == ftDateTime);
}

bool TFactorySQL::TemCampoFoneticoAssociado(const TObjetoPublicado& pObjeto, const QString& p_NomeCampo) {
    const TCampo* campo = CampoPeloNome(pObjeto, p_NomeCampo);
    return campo && campo->CampoFonetico();
}

QString TFactorySQL::ArquivoImagemTemporaria() {
    // The folder text is joined to the file name without adding a separator.
    return PastaAplicacao() + QStringLiteral("ImgTemp.jpg");
}
