/*
 * Turns qir-web's command line into a running HTTP or HTTPS server and returns the process exit
 * code. ExecutaWeb parses the arguments with TOpcoesWeb::Le before any Qt application exists,
 * answers help or errors, then builds the application and takes the offices from the arguments or
 * from the [ESCRITORIOS] section of the INI file. Serve then runs a fixed order: catch stop
 * signals, bring up the data layer on the first office, give each office its credentials, set TLS,
 * raise the open-file limit, listen, print where it serves, run the event loop, and shut down. Any
 * Exception thrown along the way becomes exit code 1 in ExecutaWeb.
 */
#include "ProgramaWeb.h"

#include "data/ConexaoSQL.h"
#include "data/firebird/PoolAnexos.h"
#include "data/ufrmDMServer.h"
#include "environment/ProgramaDados.h"
#include "platform/ArquivoIni.h"
#include "platform/Configuracoes.h"
#include "platform/SaidaPadrao.h"
#include "platform/SinalEncerramento.h"
#include "services/MensagensNoTerminal.h"
#include "services/untLib_Funcoes.h"
#include "web/ServidorWeb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <sys/resource.h>

namespace {

// Reads the whole file, or throws an Exception carrying the path and Qt's error text; an empty
// file gives an empty array, not an error.
QByteArray LeArquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível ler %1: %2").arg(caminho, f.errorString()));
    return f.readAll();
}

// Throws before anything listens, so a bad certificate or key stops the program instead of serving
// plain HTTP.
void ConfiguraHttps(TServidorWeb& servidor, const TOpcoesWeb& opcoes) {
    const QSslCertificate certificado(LeArquivo(opcoes.certificado), QSsl::Pem);
    if (certificado.isNull())
        throw Exception(QStringLiteral("Certificado inválido (PEM esperado): %1").arg(opcoes.certificado));
    QSslKey chave(LeArquivo(opcoes.chave), QSsl::Rsa, QSsl::Pem);
    // The key is tried as RSA first; when that fails, the same file is read again and parsed as
    // EC.
    if (chave.isNull())
        chave = QSslKey(LeArquivo(opcoes.chave), QSsl::Ec, QSsl::Pem);
    if (chave.isNull())
        throw Exception(
            QStringLiteral("Chave privada inválida (PEM RSA ou EC, sem senha): %1").arg(opcoes.chave));
    // TLS 1.2 or later, and only forward-secret key exchange with authenticated encryption.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificado);
    tls.setPrivateKey(chave);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    // Clients are not asked for a certificate of their own.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    QList<QSslCipher> cifras;
    // Every TLS 1.3 suite is kept. A TLS 1.2 suite stays only with GCM or CHACHA20 encryption and
    // an "ECDH" key exchange, so an AES-CBC suite or one with an RSA key exchange is dropped.
    for (const QSslCipher& c : QSslConfiguration::supportedCiphers()) {
        const bool aead = c.encryptionMethod().contains(QLatin1String("GCM")) ||
                          c.encryptionMethod().contains(QLatin1String("CHACHA20"));
        const bool tls13 = c.protocol() == QSsl::TlsV1_3;
        if (tls13 || (aead && c.keyExchangeMethod() == QLatin1String("ECDH")))
            cifras.append(c);
    }
    tls.setCiphers(cifras);
    servidor.DefineTls(tls);
}

// A connection is a file: the default soft limit (1 024) is too few for thousands of live pages.
void AumentaLimiteArquivos() {
    // Raises only the soft limit, to the hard limit but no higher than 65536. For example, soft
    // 1024 with hard 524288 becomes 65536, and hard 4096 becomes 4096. A failed call leaves the
    // limit as it was, silently.
    rlimit limite{};
    if (getrlimit(RLIMIT_NOFILE, &limite) == 0 && limite.rlim_cur < limite.rlim_max) {
        limite.rlim_cur = std::min<rlim_t>(limite.rlim_max, 65536);
        setrlimit(RLIMIT_NOFILE, &limite);
    }
}

// Each office of a network attaches with a credential of its own when its settings name one:
// DB_USER_NOME, DB_PASSWORD_NOME and DB_ROLE_NOME (NOME in upper case, "-" as "_"); a key not set
// keeps the program's own (DB_USER, DB_PASSWORD, DB_ROLE).
TParametrosConexao ParametrosDoEscritorio(TParametrosConexao p, const QString& nome, const QString& local) {
    // Example: office "sul-2" gives the suffix "_SUL_2" and the keys DB_USER_SUL_2,
    // DB_PASSWORD_SUL_2 and DB_ROLE_SUL_2. `p` is a copy, so the shared base parameters stay
    // untouched.
    const QString sufixo = u'_' + nome.toUpper().replace(u'-', u'_');
    p.local = local;
    p.usuario = Configuracao::Valor(QStringLiteral("DB_USER") + sufixo, p.usuario);
    p.senha = Configuracao::Valor(QStringLiteral("DB_PASSWORD") + sufixo, p.senha);
    p.papel = Configuracao::Valor(QStringLiteral("DB_ROLE") + sufixo, p.papel);
    return p;
}

// The stop-signal handler exists before the data layer starts. It is reinstalled once that layer
// has connected, because the comment says the database library takes the signals over on its first
// connection.
int Serve(const TOpcoesWeb& opcoes) {
    QHostAddress endereco;
    quint16 porta = 0;
    if (!LeEnderecoEscuta(opcoes.escuta, endereco, porta))
        throw Exception(
            QStringLiteral("Endereço inválido em --listen: %1 (use ENDEREÇO:PORTA)").arg(opcoes.escuta));
    // A service manager's stop (SIGTERM) or Ctrl+C ends the server through its normal closing path;
    // taken back from the database library after its first connection.
    TSinalEncerramento sinais;
    QObject::connect(&sinais, &TSinalEncerramento::Encerrar, QCoreApplication::instance(), [](int sinal) {
        GravaLog(QStringLiteral("qir-web encerrado (%1)").arg(TSinalEncerramento::Nome(sinal)),
                 QStringLiteral("S"));
        QCoreApplication::exit(0);
    });
    // The program's data layer comes up on the first office; each office has its own database and
    // may have its own credential.
    const QString primeiro = opcoes.escritorios.empty() ? opcoes.local : opcoes.escritorios.front().second;
    TProgramaDados dados(primeiro, QStringLiteral("WEB QIR"));
    sinais.Reinstala();
    // What the data layer actually connected with; every office starts from a copy of it.
    const TParametrosConexao parametros = DMServer->SQLConnectionServer->Parametros;
    std::vector<TServidorWeb::TEscritorio> escritorios;
    for (const auto& [nome, local] : opcoes.escritorios)
        escritorios.push_back({nome, ParametrosDoEscritorio(parametros, nome, local)});
    if (escritorios.empty())
        escritorios.push_back({QString(), parametros});
    // Le already guarantees that the certificate and the key come both or neither, so the
    // certificate alone decides.
    const bool https = !opcoes.certificado.isEmpty();
    int codigo = 0;
    {
        TServidorWeb servidor(escritorios, https);
        // TLS is set before Escuta, so the listening socket is created with it.
        if (https)
            ConfiguraHttps(servidor, opcoes);
        AumentaLimiteArquivos();
        if (servidor.Escuta(endereco, porta) == 0)
            throw Exception(
                QStringLiteral("Não foi possível escutar em %1 (endereço em uso ou não desta máquina).")
                    .arg(opcoes.escuta));
        const QString url = QStringLiteral("%1://%2/")
                                .arg(https ? QStringLiteral("https") : QStringLiteral("http"), opcoes.escuta);
        for (const TServidorWeb::TEscritorio& e : escritorios) {
            if (e.nome.isEmpty())
                SaidaPadrao() << "qir-web: banco de dados " << e.parametros.local << "\n";
            else
                SaidaPadrao() << "qir-web: escritório " << e.nome << ": banco de dados " << e.parametros.local
                              << "\n";
            if (const QString aviso = e.parametros.AvisoSenhaPadrao(); !aviso.isEmpty())
                ErroPadrao() << "qir-web: " << aviso << "\n";
        }
        if (https)
            SaidaPadrao() << "qir-web: servindo HTTPS em " << url << "\n";
        else
            SaidaPadrao() << "qir-web: servindo HTTP SEM criptografia em " << url
                          << " (senhas e números passam em claro na rede; use --cert e --key para HTTPS)\n";
        // Flushed so the startup lines come out before the event loop blocks, even when output is
        // redirected.
        SaidaPadrao().flush();
        GravaLog(QStringLiteral("qir-web iniciado em %1 (%2)").arg(url, parametros.local),
                 QStringLiteral("S"));
        servidor.Inicia();
        // A signal that arrived during startup already called QCoreApplication::exit. That call
        // does nothing before a loop runs, so exec is skipped and 0 is returned.
        codigo = TSinalEncerramento::Recebido() != 0 ? 0 : QCoreApplication::exec();
        // Encerra runs before the server's destructor at the end of the block.
        servidor.Encerra();
    }
    // Detached now: left to the end of the process, the library's own shutdown waits for them.
    TPoolAnexos::Global().Esvazia();
    return codigo;
}

} // namespace

// Printed to standard output for --help and to standard error after an argument error.
QString UsoWeb() {
    return QStringLiteral(
        "Uso:\n"
        "  qir-web [--local LOCAL] [--listen ENDEREÇO:PORTA] [--cert ARQUIVO --key ARQUIVO]\n"
        "  qir-web --escritorio NOME=LOCAL [--escritorio NOME=LOCAL ...] [--listen ...] [--cert ... --key "
        "...]\n"
        "Serve o painel do gerente no navegador: o escritório agora (ao vivo), o dia e o relatório de um\n"
        "período, com gráficos e CSV. Só entram supervisores e administradores (qir-admin user e\n"
        "qir-admin user-password).\n"
        "Opções:\n"
        "  --local LOCAL            banco de dados: caminho de um arquivo (banco embutido) ou "
        "servidor:caminho\n"
        "                           (padrão: SERVIDOR e BANCO de KORVA_CLIENTE.INI, na pasta do programa)\n"
        "  --escritorio NOME=LOCAL  serve vários escritórios (repetido, um por escritório): cada um em\n"
        "                           /e/NOME/, e /rede mostra todos lado a lado; NOME com letras, dígitos,\n"
        "                           - e _. Sem --local nem --escritorio, a seção [ESCRITORIOS] de\n"
        "                           KORVA_CLIENTE.INI (linhas NOME=LOCAL), quando houver, faz o mesmo\n"
        "  --listen ENDEREÇO:PORTA  onde escutar (padrão 127.0.0.1:8080; o endereço da rede do escritório\n"
        "                           para outros computadores, por exemplo 192.168.0.10:8080)\n"
        "  --cert ARQUIVO           certificado (PEM) para servir HTTPS; exige --key\n"
        "  --key ARQUIVO            chave privada (PEM, sem senha) do certificado\n"
        "  --help                   mostra esta ajuda\n"
        "Sem --cert e --key serve HTTP sem criptografia, e o diz ao iniciar.\n"
        "SIGTERM ou Ctrl+C encerram o servidor.\n");
}

// The first error sets `erro` and stops, leaving the rest unread. Help does not stop the loop, so
// "--help --x" sets both fields, and ExecutaWeb shows help because it checks `ajuda` first.
TOpcoesWeb TOpcoesWeb::Le(const QStringList& argumentos) {
    TOpcoesWeb opcoes;
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        const QString& a = argumentos[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            opcoes.ajuda = true;
            continue;
        }
        if (a == QLatin1String("--escritorio")) {
            // Past the end, value() gives an empty string, so a trailing "--escritorio" fails the
            // empty-LOCAL test.
            const QString valor = argumentos.value(++i);
            // The name stops at the first '=', and LOCAL is everything after it:
            // "sul=srv:/b/a=1.fdb" gives "sul" and "srv:/b/a=1.fdb".
            const QString nome = valor.section(u'=', 0, 0);
            const QString local = valor.section(u'=', 1);
            if (!TServidorWeb::NomeValido(nome) || local.isEmpty()) {
                opcoes.erro =
                    QStringLiteral("--escritorio espera NOME=LOCAL (NOME com letras, dígitos, - e _): %1")
                        .arg(valor);
                return opcoes;
            }
            // Names are compared without case, so "Sul" after "sul" is refused.
            for (const auto& [outro, _] : opcoes.escritorios)
                if (outro.compare(nome, Qt::CaseInsensitive) == 0) {
                    opcoes.erro = QStringLiteral("escritório repetido em --escritorio: %1").arg(nome);
                    return opcoes;
                }
            opcoes.escritorios.emplace_back(nome, local);
            continue;
        }
        // The four single-value options share one path, and a repeated option keeps its last
        // value.
        QString* destino = a == QLatin1String("--local")    ? &opcoes.local
                           : a == QLatin1String("--listen") ? &opcoes.escuta
                           : a == QLatin1String("--cert")   ? &opcoes.certificado
                           : a == QLatin1String("--key")    ? &opcoes.chave
                                                            : nullptr;
        if (!destino) {
            opcoes.erro = QStringLiteral("argumento não reconhecido: %1").arg(a);
            return opcoes;
        }
        // The next argument is taken as the value whatever it is, so "--local --listen" makes
        // "--listen" the LOCAL.
        const QString valor = argumentos.value(++i);
        if (valor.isEmpty()) {
            opcoes.erro = QStringLiteral("falta o valor de %1").arg(a);
            return opcoes;
        }
        *destino = valor;
    }
    // Checked after all arguments are read; a lone --cert or --key is reported before a
    // --local/--escritorio conflict.
    if (opcoes.certificado.isEmpty() != opcoes.chave.isEmpty())
        opcoes.erro = QStringLiteral("--cert e --key vão juntos");
    else if (!opcoes.local.isEmpty() && !opcoes.escritorios.empty())
        opcoes.erro = QStringLiteral("use --local (um escritório) ou --escritorio (vários), não os dois");
    return opcoes;
}

// Keys come in the order ReadSection gives them, with LOCAL trimmed; one bad line throws and no
// office is returned. A missing section gives an empty list.
std::vector<std::pair<QString, QString>> EscritoriosDoIni(const QString& arquivo) {
    const TIniFile ini(arquivo);
    std::vector<std::pair<QString, QString>> escritorios;
    for (const QString& nome : ini.ReadSection(QStringLiteral("ESCRITORIOS"))) {
        const QString local = ini.ReadString(QStringLiteral("ESCRITORIOS"), nome, QString()).trimmed();
        if (!TServidorWeb::NomeValido(nome) || local.isEmpty())
            throw Exception(
                QStringLiteral("%1, seção [ESCRITORIOS]: linha inválida para %2 (use NOME=LOCAL; NOME "
                               "com letras, dígitos, - e _)")
                    .arg(arquivo, nome));
        escritorios.emplace_back(nome, local);
    }
    return escritorios;
}

// Exit codes are 0 for help, 2 for bad arguments, and 1 for a missing INI file or any Exception.
int ExecutaWeb(int argc, char** argv) {
    QStringList argumentos;
    for (int i = 1; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    const TOpcoesWeb opcoes = TOpcoesWeb::Le(argumentos);
    if (opcoes.ajuda) {
        SaidaPadrao() << UsoWeb();
        return 0;
    }
    if (!opcoes.erro.isEmpty()) {
        ErroPadrao() << "qir-web: " << opcoes.erro << "\n" << UsoWeb();
        return 2;
    }
    // Created only after arguments are accepted; Serve needs it for the signal handler's receiver
    // and for exec.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("KORVA QIR - Web"));
    const bool semBanco = opcoes.local.isEmpty() && opcoes.escritorios.empty();
    // The INI file is required only when no database was named on the command line.
    if (semBanco && !QFile::exists(TProgramaDados::ArquivoIni())) {
        ErroPadrao() << "qir-web: o arquivo de configuração de conexão não foi localizado:\n"
                     << TProgramaDados::ArquivoIni() << "\nInforme o banco de dados com --local LOCAL.\n";
        return 1;
    }
    if (semBanco)
        QDir::setCurrent(PastaAplicacao()); // the settings files are read from the program folder
    DesviaMensagensParaTerminal();          // nobody stands at a server to click a message away
    try {
        // Explicit options are served as given and the INI file's offices are not read. Otherwise
        // the INI's offices replace the empty list, and none means one database from the INI's
        // defaults.
        if (!semBanco)
            return Serve(opcoes);
        TOpcoesWeb doIni = opcoes;
        doIni.escritorios = EscritoriosDoIni(TProgramaDados::ArquivoIni());
        return Serve(doIni);
    } catch (const EAbort&) {
        return 1;
    } catch (const Exception& e) {
        ErroPadrao() << "qir-web: " << e.Message() << "\n";
        return 1;
    }
}
