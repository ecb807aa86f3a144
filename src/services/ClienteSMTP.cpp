/*
 * Sends one e-mail over SMTP through libcurl. Envia checks the server, then Transfere builds a
 * fresh connection each time: envelope addresses, headers from Cabecalhos and a MIME body from
 * Corpo with the attachments. The helpers make each header value safe for the wire: control
 * characters are blanked, non-ASCII text becomes RFC 2047 encoded words, and envelope addresses
 * that could alter an SMTP command are refused with EEnvioEmail. Depuracao reads libcurl's trace
 * into a Conversa that feeds progress to OnStatus and keeps the last server replies for the error
 * text. A send with a password that fails for lack of STARTTLS is retried once without a login.
 */
#include "ClienteSMTP.h"

#include "platform/Configuracoes.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>
#include <curl/curl.h>
#include <exception>
#include <memory>

namespace {

constexpr long kSegundosConexao = 30;
constexpr long kSegundosResposta = 60;
constexpr qsizetype kLarguraPalavraCodificada = 75;

void IniciaCurl() {
    // curl_global_init runs once per process and the static keeps its result, so after a failure
    // every later call throws as well.
    static const bool iniciado = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!iniciado)
        throw EEnvioEmail(QStringLiteral("Não foi possível iniciar a biblioteca de e-mail (libcurl)."));
}

struct LiberaEasy {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberaMime {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};
struct LiberaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Lista = std::unique_ptr<curl_slist, LiberaLista>;

void Acrescenta(Lista& lista, const QByteArray& linha) {
    // On failure the old list is untouched and still owned by lista.
    curl_slist* nova = curl_slist_append(lista.get(), linha.constData());
    if (nova == nullptr)
        throw EEnvioEmail(QStringLiteral("Memória insuficiente para montar o e-mail."));
    (void)lista.release();
    lista.reset(nova);
}

// Line breaks and other control characters never reach a header or an SMTP command.
QString SemControles(const QString& texto) {
    QString limpo = texto;
    for (QChar& c : limpo)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    return limpo;
}

bool AsciiImprimivel(const QString& texto) {
    for (const QChar c : texto)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

bool CabeNoLatin1(const QString& texto) {
    for (const QChar c : texto)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

// RFC 2047 "Q" encoding of one character's bytes; letters and digits stay, space becomes "_".
QByteArray CodificaQ(const QByteArray& bytes) {
    QByteArray saida;
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            saida.append(b);
        else if (u == ' ')
            saida.append('_');
        else
            saida.append('=').append(QByteArray(1, b).toHex().toUpper());
    }
    return saida;
}

// Encoded words of at most 75 characters, folded onto continuation lines; a character's bytes
// never split across two words.
QByteArray PalavrasCodificadas(const QString& texto) {
    const bool latin1 = CabeNoLatin1(texto);
    const QByteArray inicio = latin1 ? "=?ISO-8859-1?Q?" : "=?UTF-8?Q?";
    // Room for the characters of one word: 75 minus the prefix and the closing "?=", so 75 - 15 -
    // 2 = 58 for Latin-1 and 75 - 10 - 2 = 63 for UTF-8.
    const qsizetype espaco = kLarguraPalavraCodificada - inicio.size() - 2;
    QList<QByteArray> palavras{QByteArray()};
    for (qsizetype i = 0; i < texto.size(); ++i) {
        // A surrogate pair is encoded as one character, so its four UTF-8 bytes (twelve encoded
        // characters) land in the same word.
        qsizetype n = texto[i].isHighSurrogate() && i + 1 < texto.size() ? 2 : 1;
        const QString caractere = texto.mid(i, n);
        const QByteArray codificado = CodificaQ(latin1 ? caractere.toLatin1() : caractere.toUtf8());
        // A character that would overflow the word opens a new one; e.g. in Latin-1 "é" is "=E9"
        // and in UTF-8 "=C3=A9".
        if (palavras.last().size() + codificado.size() > espaco)
            palavras.append(QByteArray());
        palavras.last().append(codificado);
        i += n - 1;
    }
    QByteArray saida;
    for (const QByteArray& p : palavras)
        saida.append(saida.isEmpty() ? "" : "\r\n ").append(inicio).append(p).append("?=");
    return saida;
}

QByteArray TextoCabecalho(const QString& texto) {
    const QString limpo = SemControles(texto);
    // Plain printable ASCII goes out as is; text containing "=?" is encoded too, so a reader
    // cannot take it for an encoded word.
    if (AsciiImprimivel(limpo) && !limpo.contains(QStringLiteral("=?")))
        return limpo.toLatin1();
    return PalavrasCodificadas(limpo);
}

// A display name as an atom sequence, a quoted string or encoded words, as its characters need.
QByteArray NomeCabecalho(const QString& nome) {
    const QString limpo = SemControles(nome).trimmed();
    // Encoded words are used for any non-ASCII name or one holding "=?"; an empty name stays empty
    // and EnderecoCabecalho then writes only the bracketed address.
    if (!AsciiImprimivel(limpo) || limpo.contains(QStringLiteral("=?")))
        return PalavrasCodificadas(limpo);
    static const QString especiais = QStringLiteral("()<>[]:;@\\,.\"");
    for (const QChar c : limpo)
        if (especiais.contains(c)) {
            QString citado = limpo;
            // Inside quotes only the backslash and the double quote need escaping, in that order
            // so the added backslashes are not doubled again.
            citado.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
            return '"' + citado.toLatin1() + '"';
        }
    return limpo.toLatin1();
}

// An address for the envelope: no spaces, controls or angle brackets that could change a command.
QByteArray EnderecoEnvelope(const QString& endereco) {
    const QString limpo = endereco.trimmed();
    // A space or control character anywhere, even in the middle, rejects the address; leading and
    // trailing spaces were already trimmed.
    for (const QChar c : limpo)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || c == u'<' || c == u'>')
            throw EEnvioEmail(
                QStringLiteral("Endereço de e-mail inválido: \"%1\".").arg(SemControles(limpo)));
    if (limpo.isEmpty())
        throw EEnvioEmail(QStringLiteral("Endereço de e-mail vazio."));
    return limpo.toUtf8();
}

QByteArray EnderecoCabecalho(const TEnderecoEmail& e) {
    const QByteArray nome = NomeCabecalho(e.Nome);
    const QByteArray endereco = '<' + EnderecoEnvelope(e.Endereco) + '>';
    return nome.isEmpty() ? endereco : nome + ' ' + endereco;
}

QByteArray ListaCabecalho(const QList<TEnderecoEmail>& enderecos) {
    QByteArray lista;
    for (const TEnderecoEmail& e : enderecos)
        lista.append(lista.isEmpty() ? "" : ", ").append(EnderecoCabecalho(e));
    return lista;
}

Lista Cabecalhos(const TMensagemEmail& m) {
    Lista lista;
    // The Message-ID domain is the text after the sender's last "@"; an empty one becomes
    // "localhost", and it passes the same envelope check as an address.
    const QString dominio = m.Remetente.Endereco.section(u'@', -1);
    Acrescenta(lista, "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1());
    Acrescenta(lista, "From: " + EnderecoCabecalho(m.Remetente));
    // Blind copies never appear in the headers; Transfere adds them only to the envelope.
    Acrescenta(lista, "To: " + ListaCabecalho(m.Destinatarios));
    if (!m.Copias.isEmpty())
        Acrescenta(lista, "Cc: " + ListaCabecalho(m.Copias));
    Acrescenta(lista, "Subject: " + TextoCabecalho(m.Assunto));
    // A new UUID per message keeps the Message-ID unique.
    Acrescenta(lista, "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' +
                          EnderecoEnvelope(dominio.isEmpty() ? QStringLiteral("localhost") : dominio) + '>');
    Acrescenta(lista, "X-Priority: 3");
    return lista;
}

QByteArray NoCharset(const QString& texto, const QString& charset) {
    QString linhas = texto;
    // All line ends become CRLF: existing CRLF are first reduced to LF so they are not doubled,
    // e.g. "a\r\nb\nc" becomes "a\r\nb\r\nc".
    linhas.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    return charset.compare(QLatin1String("ISO-8859-1"), Qt::CaseInsensitive) == 0 ? linhas.toLatin1()
                                                                                  : linhas.toUtf8();
}

// RFC 2231 file name for names outside ASCII (libcurl would write the raw bytes).
QByteArray DisposicaoAnexo(const QString& nome) {
    // Every byte outside the unreserved set is percent-encoded, plus "~"; e.g. "relatório.pdf"
    // becomes "relat%C3%B3rio.pdf".
    return "Content-Disposition: attachment; filename*=UTF-8''" +
           nome.toUtf8().toPercentEncoding(QByteArray(), QByteArray("~"));
}

void AnexaArquivo(curl_mime* mime, const QString& caminho) {
    QFile arquivo(caminho);
    // The file is opened only to report an unreadable attachment by name now; libcurl reads it
    // itself during the transfer.
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EEnvioEmail(
            QStringLiteral("Não foi possível abrir o anexo \"%1\": %2").arg(caminho, arquivo.errorString()));
    curl_mimepart* parte = curl_mime_addpart(mime);
    if (curl_mime_filedata(parte, QFile::encodeName(caminho).constData()) != CURLE_OK)
        throw EEnvioEmail(QStringLiteral("Não foi possível anexar \"%1\".").arg(caminho));
    curl_mime_type(parte, "application/octet-stream");
    curl_mime_encoder(parte, "base64");
    const QString nome = QFileInfo(caminho).fileName();
    // libcurl's own filename is dropped for names that are non-ASCII or contain a quote, and the
    // RFC 2231 header replaces it; the part takes ownership of that list, hence release.
    if (!AsciiImprimivel(nome) || nome.contains(u'"')) {
        curl_mime_filename(parte, nullptr);
        Lista cabecalho;
        Acrescenta(cabecalho, DisposicaoAnexo(nome));
        curl_mime_headers(parte, cabecalho.release(), 1);
    }
}

// Latin-1 while the body fits it; a body with other characters ("€", dashes, typographic quotes)
// goes in UTF-8 instead of losing them.
QString CharsetDoCorpo(const TMensagemEmail& m) {
    const bool latin1 = m.Charset.compare(QLatin1String("ISO-8859-1"), Qt::CaseInsensitive) == 0;
    // Only a declared ISO-8859-1 can be switched; any other charset is used as given.
    return latin1 && !CabeNoLatin1(m.Corpo) ? QStringLiteral("UTF-8") : m.Charset;
}

std::unique_ptr<curl_mime, LiberaMime> Corpo(CURL* curl, const TMensagemEmail& m) {
    std::unique_ptr<curl_mime, LiberaMime> mime(curl_mime_init(curl));
    curl_mimepart* texto = curl_mime_addpart(mime.get());
    const QString charset = CharsetDoCorpo(m);
    const QByteArray corpo = NoCharset(m.Corpo, charset);
    // libcurl copies the data, so corpo may go out of scope after this call.
    curl_mime_data(texto, corpo.constData(), static_cast<size_t>(corpo.size()));
    curl_mime_type(texto, ("text/plain; charset=" + charset.toLatin1()).constData());
    curl_mime_encoder(texto, "quoted-printable");
    for (const QString& anexo : m.Anexos)
        AnexaArquivo(mime.get(), anexo);
    return mime;
}

// What one transfer tells its client: progress texts, the server's last reply.
struct Conversa {
    const TClienteSMTP* cliente = nullptr;
    QString ultimaResposta;
    std::exception_ptr erroNoStatus;
    QString ultimaRecusa;      // the last 4xx or 5xx reply: the closing "221" says nothing of why
    bool ofereceLogin = false; // the server's EHLO listed AUTH

    // Empty texts are ignored, which is how ComandoVisivel hides a line; after the first exception
    // from OnStatus no more texts are sent.
    void Informa(const QString& texto) {
        if (texto.isEmpty() || !cliente->OnStatus || erroNoStatus)
            return;
        try {
            cliente->OnStatus(texto);
        } catch (...) {
            // Nothing may unwind through libcurl; the send fails with it afterwards.
            erroNoStatus = std::current_exception();
        }
    }
};

// Our commands as they may be shown: the verb and its argument, except for AUTH, whose data and
// continuation lines (the credentials) never appear.
QString ComandoVisivel(const QString& linha) {
    // E.g. "AUTH PLAIN <data>" is shown as "AUTH PLAIN"; lines whose verb is not listed, such as
    // credential continuation lines and message data, give an empty text.
    const QString verbo = linha.section(u' ', 0, 0).toUpper();
    if (verbo == QLatin1String("AUTH"))
        return QStringLiteral("AUTH ") + linha.section(u' ', 1, 1);
    static const QStringList comandos = {
        QStringLiteral("EHLO"), QStringLiteral("HELO"), QStringLiteral("STARTTLS"),
        QStringLiteral("MAIL"), QStringLiteral("RCPT"), QStringLiteral("DATA"),
        QStringLiteral("QUIT"), QStringLiteral("RSET"), QStringLiteral("NOOP")};
    return comandos.contains(verbo) ? linha : QString();
}

int Depuracao(CURL*, curl_infotype tipo, char* dados, size_t tamanho, void* usuario) {
    auto* conversa = static_cast<Conversa*>(usuario);
    // One call can carry several lines; trimmed removes the CR left by the split.
    const QList<QByteArray> linhas = QByteArray(dados, static_cast<qsizetype>(tamanho)).split('\n');
    for (const QByteArray& bruta : linhas) {
        const QString linha = QString::fromUtf8(bruta).trimmed();
        if (linha.isEmpty())
            continue;
        // Incoming header data are the server's replies; a "250-AUTH" or "250 AUTH=" line of the
        // EHLO answer shows that a login is offered.
        if (tipo == CURLINFO_HEADER_IN) {
            static const QRegularExpression auth(QStringLiteral("^250[- ]AUTH[ =]"),
                                                 QRegularExpression::CaseInsensitiveOption);
            if (auth.match(linha).hasMatch())
                conversa->ofereceLogin = true;
            conversa->ultimaResposta = linha;
            if (linha.startsWith(u'4') || linha.startsWith(u'5'))
                conversa->ultimaRecusa = linha;
            conversa->Informa(linha);
        } else if (tipo == CURLINFO_HEADER_OUT) {
            conversa->Informa(ComandoVisivel(linha));
        } else if (tipo == CURLINFO_TEXT && linha.startsWith(QLatin1String("SSL connection using"))) {
            // Drops the 21 characters of "SSL connection using " and keeps the cipher description.
            conversa->Informa(QStringLiteral("Conexão criptografada: ") + linha.mid(21));
        }
    }
    // libcurl requires 0 from the debug callback.
    return 0;
}

QString Motivo(CURLcode codigo) {
    switch (codigo) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("servidor não encontrado");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("conexão recusada ou servidor inacessível");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("o servidor não respondeu a tempo");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("o servidor não oferece STARTTLS; a conta exige conexão criptografada e "
                              "nada foi enviado sem ela");
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("o certificado do servidor não foi aceito");
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("falha na negociação TLS");
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("o arquivo de certificados (MAIL_CA_FILE) não pôde ser lido");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("usuário ou senha recusados pelo servidor");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return QStringLiteral("a conexão com o servidor foi perdida");
    default:
        // Other codes use libcurl's own description.
        return QString::fromUtf8(curl_easy_strerror(codigo));
    }
}

QUrl Endereco(const TClienteSMTP& c) {
    QUrl url;
    url.setScheme(c.UseTLS == ModoTLS::Implicito ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(c.Host.trimmed(), QUrl::StrictMode);
    // Port 0 leaves the port to the scheme's default.
    if (c.Port > 0)
        url.setPort(c.Port);
    // A negative port never reaches setPort, so the range check here is what rejects it.
    if (c.Host.trimmed().isEmpty() || !url.isValid() || c.Port < 0 || c.Port > 65535)
        throw EEnvioEmail(QStringLiteral("Servidor de e-mail inválido: \"%1\" porta %2.")
                              .arg(SemControles(c.Host))
                              .arg(c.Port));
    return url;
}

// A password travels only inside TLS: with one, STARTTLS is required; without, it is used when
// the server offers it.
long UsoTLS(const TClienteSMTP& c, bool comSenha) {
    if (c.UseTLS == ModoTLS::Implicito)
        return CURLUSESSL_ALL;
    // With a password, plain smtp still demands STARTTLS, so credentials never travel in the
    // clear; without one, TLS is used only if offered.
    if (c.UseTLS == ModoTLS::Explicito || comSenha)
        return CURLUSESSL_ALL;
    return CURLUSESSL_TRY;
}

// One connection's outcome.
struct Tentativa {
    CURLcode codigo = CURLE_OK;
    QString erro; // libcurl's own detail
};

// One connection that sends the message, with or without the account's login.
Tentativa Transfere(const TClienteSMTP& cliente, const QUrl& url, const TMensagemEmail& m, bool comSenha,
                    Conversa& conversa) {
    std::unique_ptr<CURL, LiberaEasy> curl(curl_easy_init());
    if (!curl)
        throw EEnvioEmail(QStringLiteral("Não foi possível iniciar o cliente de e-mail."));
    CURL* c = curl.get();
    // The error buffer must stay alive until curl_easy_perform returns, which it does inside this
    // function.
    char erro[CURL_ERROR_SIZE] = {};

    const QByteArray textoUrl = url.toString(QUrl::FullyEncoded).toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, textoUrl.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    // Timeouts work without signals, so the transfer can run on any thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Each attempt opens its own connection; the retry in Envia never reuses the first one.
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kSegundosConexao);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, kSegundosResposta);
    curl_easy_setopt(c, CURLOPT_USE_SSL, UsoTLS(cliente, comSenha));
    // TLS 1.2 is the oldest version accepted.
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // The extra file is trusted besides the system's folder of authorities, not instead of it.
    const QByteArray arquivoCA = QFile::encodeName(Configuracao::ArquivoCAEmail());
    if (!arquivoCA.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, arquivoCA.constData());
        // Setting CAINFO alone would replace the default authorities, so the system folder is
        // named again beside it.
        curl_easy_setopt(c, CURLOPT_CAPATH, "/etc/ssl/certs");
    }

    const QByteArray usuario = cliente.Username.toUtf8();
    const QByteArray senha = cliente.Password.toUtf8();
    if (comSenha) {
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
        if (cliente.AuthType == TipoAutenticacao::SaslLogin)
            curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }

    const QByteArray remetente = '<' + EnderecoEnvelope(m.Remetente.Endereco) + '>';
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, remetente.constData());
    Lista destinos;
    // The envelope lists To, Cc and Bcc, in that order; a bad address in any of them throws before
    // connecting.
    for (const auto* lista : {&m.Destinatarios, &m.Copias, &m.CopiasOcultas})
        for (const TEnderecoEmail& e : *lista)
            Acrescenta(destinos, '<' + EnderecoEnvelope(e.Endereco) + '>');
    // The lists and the MIME tree are only pointed to by libcurl and must outlive
    // curl_easy_perform, which is why they are locals of this function.
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, destinos.get());
    const Lista cabecalhos = Cabecalhos(m);
    // For SMTP libcurl takes the message headers from CURLOPT_HTTPHEADER.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos.get());
    const auto mime = Corpo(c, m);
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

    // Verbose mode is what makes libcurl call Depuracao.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, Depuracao);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &conversa);

    const CURLcode codigo = curl_easy_perform(c);
    return {codigo, QString::fromUtf8(erro)};
}

} // namespace

void TClienteSMTP::Envia(const TMensagemEmail& m) const {
    IniciaCurl();
    const QUrl url = Endereco(*this);
    Conversa conversa;
    conversa.cliente = this;
    // The default port is used only for the progress text; the URL leaves it to libcurl.
    const int portaPadrao = UseTLS == ModoTLS::Implicito ? 465 : 25;
    conversa.Informa(QStringLiteral("Conectando a %1:%2...").arg(url.host()).arg(url.port(portaPadrao)));
    Tentativa tentativa = Transfere(*this, url, m, !Password.isEmpty(), conversa);
    // A plain office relay offers neither STARTTLS nor AUTH: it takes mail without a login, so the
    // stored password stays unsent and the message goes. A server that asks for a login in the
    // clear still gets nothing.
    if (tentativa.codigo == CURLE_USE_SSL_FAILED && UseTLS == ModoTLS::Nenhum && !Password.isEmpty() &&
        !conversa.ofereceLogin) {
        conversa.Informa(QStringLiteral("O servidor não pede login: enviando sem usuário e senha..."));
        tentativa = Transfere(*this, url, m, false, conversa);
    }
    // An exception from OnStatus is raised only after libcurl has returned, and takes precedence
    // over any send error.
    if (conversa.erroNoStatus)
        std::rethrow_exception(conversa.erroNoStatus);
    if (tentativa.codigo != CURLE_OK) {
        QString texto = QStringLiteral("Não foi possível enviar o e-mail por %1: %2.")
                            .arg(url.host(), Motivo(tentativa.codigo));
        if (!tentativa.erro.isEmpty())
            texto += QStringLiteral("\n") + tentativa.erro;
        // A 4xx or 5xx reply is preferred, since the last reply of a closed session may be the
        // closing "221".
        const QString resposta =
            conversa.ultimaRecusa.isEmpty() ? conversa.ultimaResposta : conversa.ultimaRecusa;
        // After a refused connection any stored reply can only come from an earlier attempt, so it
        // is left out.
        if (!resposta.isEmpty() && tentativa.codigo != CURLE_COULDNT_CONNECT)
            texto += QStringLiteral("\nÚltima resposta do servidor: ") + resposta;
        throw EEnvioEmail(texto);
    }
    conversa.Informa(QStringLiteral("Mensagem enviada."));
}
