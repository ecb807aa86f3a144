/*
 * Parses the head of an HTTP/1 request from raw bytes, and reads cookies, form fields, origins and
 * ticket tokens from request data. LeCabecalhoPedido finds the empty line that ends the head and
 * checks the request line. It then fills a TCabecalhoPedido, which Valor and Caminho read
 * afterwards. It returns Incompleto until that empty line has arrived, so the caller keeps
 * buffering and calls again.
 */
#include "PedidoWeb.h"

#include <QUrl>

namespace {

// True only for a non-empty run of printable ASCII without the listed separators: "GET" passes,
// while "a b" and "x:y" fail.
bool Token(const QByteArray& texto) {
    if (texto.isEmpty())
        return false;
    for (const char c : texto)
        if (c <= ' ' || c >= 0x7f || QByteArrayView("()<>@,;:\\\"/[]?={}").contains(c))
            return false;
    return true;
}

// Content-Length's digits only: no sign, no spaces inside, no overflow.
std::optional<qint64> Tamanho(const QByteArray& texto) {
    // Fifteen digits at most keep n below 10^15, so the loop cannot overflow qint64; "+5" and "1
    // 2" give nothing.
    if (texto.isEmpty() || texto.size() > 15)
        return std::nullopt;
    qint64 n = 0;
    for (const char c : texto) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

// Returns the first match, so `nome` must be lower case to match the stored names; a missing field
// and an empty value both give an empty array.
QByteArray TCabecalhoPedido::Valor(const QByteArray& nome) const {
    for (const auto& [chave, valor] : campos)
        if (chave == nome)
            return valor;
    return {};
}

QString TCabecalhoPedido::Caminho() const {
    // Latin-1 keeps every byte of the target; QUrl drops the query, so "/dia?x=1" gives "/dia".
    return QUrl(QString::fromLatin1(alvo)).path();
}

ELeituraCabecalho LeCabecalhoPedido(const QByteArray& dados, TCabecalhoPedido& cabecalho,
                                    qsizetype& tamanho) {
    qsizetype inicio = 0;
    // Blank lines before a request are allowed between kept-alive requests.
    while (inicio < dados.size() && (dados[inicio] == '\r' || dados[inicio] == '\n'))
        ++inicio;
    qsizetype fim = -1;
    // The head ends at the first line end followed at once by an empty line, "\n\n" or "\n\r\n",
    // and fim points just past it.
    for (qsizetype i = dados.indexOf('\n', inicio); i >= 0; i = dados.indexOf('\n', i + 1)) {
        const qsizetype seguinte = i + 1;
        if (seguinte < dados.size() && dados[seguinte] == '\n') {
            fim = seguinte + 1;
            break;
        }
        if (seguinte + 1 < dados.size() && dados[seguinte] == '\r' && dados[seguinte + 1] == '\n') {
            fim = seguinte + 2;
            break;
        }
    }
    if (fim < 0)
        return ELeituraCabecalho::Incompleto;
    // Includes the skipped leading blank lines, so the caller can drop exactly this many bytes
    // before the body.
    tamanho = fim;
    cabecalho = TCabecalhoPedido();
    const QList<QByteArray> linhas = dados.mid(inicio, fim - inicio).split('\n');
    const QList<QByteArray> pedido = linhas.front().trimmed().split(' ');
    if (pedido.size() != 3 || !Token(pedido[0]) || pedido[1].isEmpty() || !pedido[2].startsWith("HTTP/1."))
        return ELeituraCabecalho::Invalido;
    cabecalho.metodo = pedido[0];
    cabecalho.alvo = pedido[1];
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QByteArray linha = linhas[i].endsWith('\r') ? linhas[i].chopped(1) : linhas[i];
        if (linha.isEmpty())
            continue;
        const qsizetype dois = linha.indexOf(':');
        const QByteArray nome = linha.left(dois).toLower();
        // indexOf gives -1 when there is no colon and 0 for an empty name, and both are rejected.
        if (dois <= 0 || !Token(nome)) // also a folded line (starting with a space)
            return ELeituraCabecalho::Invalido;
        const QByteArray valor = linha.mid(dois + 1).trimmed();
        cabecalho.campos.append({nome, valor});
        // Any Transfer-Encoding value sets the flag.
        if (nome == "transfer-encoding") {
            cabecalho.emPedacos = true;
        } else if (nome == "content-length") {
            const std::optional<qint64> n = Tamanho(valor);
            // Repeated Content-Length fields must agree; differing values reject the head instead
            // of picking one.
            if (!n || (cabecalho.tamanhoCorpo && *cabecalho.tamanhoCorpo != *n))
                return ELeituraCabecalho::Invalido;
            cabecalho.tamanhoCorpo = n;
        }
    }
    return ELeituraCabecalho::Completo;
}

QByteArray ValorCookie(const QByteArray& cabecalho, const QByteArray& nome) {
    for (const QByteArray& parte : cabecalho.split(';')) {
        const QByteArray item = parte.trimmed();
        // The first item wins, and "ab=1" does not match `nome` "a".
        if (item.startsWith(nome + '='))
            return item.mid(nome.size() + 1);
    }
    return {};
}

QUrlQuery CamposFormulario(const QByteArray& corpo) {
    QByteArray texto = corpo;
    // QUrlQuery leaves '+' as it is, so it becomes "%20" before decoding; a literal plus arrives
    // as "%2B" and is unaffected.
    texto.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(texto));
}

QString CampoLimitado(const QUrlQuery& q, const char* nome, int maximo) {
    return q.queryItemValue(QString::fromLatin1(nome), QUrl::FullyDecoded).left(maximo);
}

bool MesmaOrigem(const QByteArray& host, const QString& origem) {
    // Compared as the browser writes it ("scheme://host[:port]"), not as a URL parser would mend it.
    const QByteArray texto = origem.toUtf8();
    // The bytes must match exactly, so a trailing slash in the origin makes it fail.
    return !host.isEmpty() && (texto == "http://" + host || texto == "https://" + host);
}

QString TokenDoCaminho(const QString& caminho) {
    static const QString prefixo = QStringLiteral("/s/");
    static const QString aoVivo = QStringLiteral("/ao-vivo");
    // lastIndexOf means "/e/NOME/s/abc" gives "abc"; a path without "/s/" gives an empty token.
    const qsizetype inicio = caminho.lastIndexOf(prefixo);
    QString token = inicio < 0 ? QString() : caminho.mid(inicio + prefixo.size());
    if (token.endsWith(aoVivo))
        token.chop(aoVivo.size());
    return token;
}
