// What qir-web reads from a request before any page sees it: the head (request line, fields,
// Content-Length), the path's ticket token, the session cookie, a WebSocket upgrade's origin and
// the form body. Input: a raw request as it would arrive on the socket.
#include "Fuzz.h"
#include "web/PedidoWeb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QByteArray entrada = Bytes(dados, tamanho);
    TCabecalhoPedido cabecalho;
    qsizetype fim = 0;
    if (LeCabecalhoPedido(entrada, cabecalho, fim) != ELeituraCabecalho::Completo)
        return 0;
    QIR_EXIGE(fim > 0 && fim <= entrada.size(), QString::number(fim));
    // The head ends where it was found: one byte less is never a complete head.
    TCabecalhoPedido parte;
    qsizetype fimParte = 0;
    QIR_EXIGE(LeCabecalhoPedido(entrada.left(fim - 1), parte, fimParte) == ELeituraCabecalho::Incompleto,
              QString::fromLatin1(entrada.left(fim).toHex()));
    QIR_EXIGE(!cabecalho.tamanhoCorpo || *cabecalho.tamanhoCorpo >= 0, QString());
    for (const auto& [nome, valor] : cabecalho.campos)
        QIR_EXIGE(!nome.isEmpty() && nome == nome.toLower() && valor == valor.trimmed(),
                  QString::fromLatin1(nome));

    const QString caminho = cabecalho.Caminho();
    const QString token = TokenDoCaminho(caminho);
    QIR_EXIGE(!token.contains(QLatin1String("/s/")) &&
                  (token.isEmpty() || caminho.contains(QStringLiteral("/s/") + token)),
              caminho);

    const QByteArray cookie = cabecalho.Valor("cookie");
    QIR_EXIGE(cookie.contains(ValorCookie(cookie, "qir_sessao")), QString::fromLatin1(cookie));
    const QByteArray host = cabecalho.Valor("host");
    const QString origem = QString::fromUtf8(cabecalho.Valor("origin"));
    if (MesmaOrigem(host, origem))
        QIR_EXIGE(!host.isEmpty() && origem.endsWith(QStringLiteral("://") + QString::fromUtf8(host)),
                  origem);

    const QUrlQuery campos = CamposFormulario(entrada.mid(fim));
    for (const char* nome : {"login", "senha", "csrf", "rotulo", "sigla"})
        QIR_EXIGE(CampoLimitado(campos, nome, 200).size() <= 200, QString::fromLatin1(nome));
    return 0;
}
