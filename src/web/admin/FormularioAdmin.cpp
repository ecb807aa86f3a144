/*
 * Turns an admin form's body into named text fields and uploaded files. DoCorpo accepts
 * url-encoded bodies, an empty body with no type, and multipart/form-data; any other type, too
 * many parts, or a multipart body whose boundaries, headers or Content-Disposition do not line up
 * gives nullopt rather than a partial form. Each repetition of a text field's name is kept, cut to
 * a maximum length, and Campo reads the first.
 */
#include "FormularioAdmin.h"

#include <QHttpServerRequest>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {

// A parameter of a header value: `boundary=...` of Content-Type, `name="..."` of
// Content-Disposition; quoted or not.
std::optional<QByteArray> Parametro(const QByteArray& valor, const QByteArray& nome) {
    // Anchoring on the start or a ';' keeps "name" from matching inside "filename"; the name
    // enters the pattern unescaped, so it must hold no regex metacharacters.
    const QRegularExpression re(
        QStringLiteral("(?:^|;)\\s*%1=(?:\"([^\"]*)\"|([^;\\s]*))").arg(QString::fromLatin1(nome)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(valor));
    if (!m.hasMatch())
        return std::nullopt;
    // A quoted empty value such as name="" gives an empty array, not nullopt, because the quoted
    // group started.
    return (m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2)).toUtf8();
}

} // namespace

std::optional<TFormularioAdmin> TFormularioAdmin::Le(const QHttpServerRequest& request) {
    return DoCorpo(request.value("content-type"), request.body());
}

std::optional<TFormularioAdmin> TFormularioAdmin::DoCorpo(const QByteArray& tipo, const QByteArray& corpo) {
    TFormularioAdmin f;
    const QByteArray tipoBase = tipo.split(';').value(0).trimmed().toLower();
    // An empty body with no Content-Type reads as an empty form.
    if (tipoBase == "application/x-www-form-urlencoded" || (tipoBase.isEmpty() && corpo.isEmpty())) {
        QByteArray texto = corpo;
        // Form encoding writes spaces as '+', which QUrlQuery leaves undecoded; a literal '+'
        // arrives as %2B and is untouched.
        texto.replace('+', "%20");
        const QUrlQuery q(QString::fromUtf8(texto));
        const auto itens = q.queryItems(QUrl::FullyDecoded);
        if (itens.size() > kMaximoPartes)
            return std::nullopt;
        for (const auto& [nome, valor] : itens)
            f.Adiciona(nome, valor);
        return f;
    }
    if (tipoBase != "multipart/form-data")
        return std::nullopt;
    const std::optional<QByteArray> fronteira = Parametro(tipo, "boundary");
    if (!fronteira || fronteira->isEmpty() || fronteira->size() > 200)
        return std::nullopt;
    const QByteArray separador = "--" + *fronteira;
    // Anything before the first boundary is skipped.
    qsizetype inicio = corpo.indexOf(separador);
    if (inicio < 0)
        return std::nullopt;
    int partes = 0;
    while (true) {
        inicio += separador.size();
        // With boundary X, "--X\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--X--"
        // gives a = "1": CRLF follows "--X", headers end before "\r\n--X", the content is "1", and
        // inicio then lands on "--X" followed by "--".
        if (corpo.mid(inicio, 2) == "--")
            return f; // the closing boundary
        if (corpo.mid(inicio, 2) != "\r\n" || ++partes > kMaximoPartes)
            return std::nullopt;
        inicio += 2;
        const qsizetype fimCabecalhos = corpo.indexOf("\r\n\r\n", inicio);
        const qsizetype proxima = corpo.indexOf("\r\n" + separador, inicio);
        // Headers must end before the next boundary, or the part has no content section.
        if (fimCabecalhos < 0 || proxima < 0 || fimCabecalhos > proxima)
            return std::nullopt;
        QByteArray disposicao;
        // Splitting on '\n' leaves a '\r' that trimmed() removes; a later Content-Disposition line
        // replaces an earlier one.
        for (const QByteArray& linha : corpo.mid(inicio, fimCabecalhos - inicio).split('\n')) {
            const qsizetype dois = linha.indexOf(':');
            if (dois > 0 && linha.left(dois).trimmed().toLower() == "content-disposition")
                disposicao = linha.mid(dois + 1).trimmed();
        }
        const std::optional<QByteArray> nome = Parametro(disposicao, "name");
        if (!disposicao.toLower().startsWith("form-data") || !nome)
            return std::nullopt;
        const QByteArray conteudo = corpo.mid(fimCabecalhos + 4, proxima - fimCabecalhos - 4);
        const QString campo = QString::fromUtf8(*nome);
        if (const std::optional<QByteArray> arquivo = Parametro(disposicao, "filename")) {
            // A file input left empty sends an empty filename and no content; such parts are not
            // stored.
            if (!arquivo->isEmpty() || !conteudo.isEmpty())
                f.m_arquivos.insert(campo, {QString::fromUtf8(*arquivo), conteudo});
        } else {
            f.Adiciona(campo, QString::fromUtf8(conteudo));
        }
        // Skipping the CRLF leaves inicio on the next separator, which the loop's first step
        // passes over.
        inicio = proxima + 2;
    }
}

void TFormularioAdmin::Adiciona(const QString& nome, const QString& valor) {
    m_campos[nome].append(valor.left(kTamanhoMaximoCampo));
}

QString TFormularioAdmin::Campo(const QString& nome) const {
    // A missing field gives an empty string, since value(0) of an empty list is a default QString.
    return m_campos.value(nome).value(0).trimmed();
}

const TArquivoEnviado* TFormularioAdmin::Arquivo(const QString& nome) const {
    const auto it = m_arquivos.constFind(nome);
    return it == m_arquivos.constEnd() ? nullptr : &*it;
}
