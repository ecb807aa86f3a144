/*
 * Sets up machines for the programs: it fills per-account program folders from an installed
 * pristine copy, writes their settings files, enables a user unit by hand, and prepares the
 * Firebird server's user, password file and network binding. PreparaConta runs every check first
 * (account name, database location, credential lines, role against machine kind). Only then does
 * it create folders, copy programs, write KORVA_CLIENTE.INI and qir.ini and link the unit. It
 * hands ownership of everything to the account as its last step. PreparaServidor creates or alters
 * the database user through a scratch database that is dropped whatever happens, then stores the
 * password and adjusts firebird.conf. Ownership changes only ever happen when running as root.
 */
#include "AdminInstalacao.h"

#include "data/firebird/Anexo.h"
#include "platform/ArquivoIni.h"
#include "platform/Configuracoes.h"
#include "platform/Excecoes.h"
#include "platform/Processo.h"
#include "platform/VersaoArquivo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// Folder name under the account's home. It is also passed to CriaPastasDaConta as a relative path,
// so it must stay a plain path without a leading slash.
const QString kPastaConta = QStringLiteral("korva-qir");

// Copies `de` to `para` through a new file renamed into place: a program running from `para`
// keeps its image, and a copy cut short never leaves half a file under the final name.
void CopiaPorRenomeacao(const QString& de, const QString& para) {
    // The temporary sibling sits in the same folder, so the rename below stays on one filesystem.
    // It is removed first because QFile::copy refuses to overwrite, so a leftover from an
    // interrupted run would otherwise block every later copy.
    const QString novo = para + QStringLiteral(".novo");
    QFile::remove(novo);
    if (!QFile::copy(de, novo))
        throw Exception(QStringLiteral("Não foi possível copiar %1 para %2").arg(de, novo));
    // Carries the executable bit over from the pristine file; a failure here is not checked.
    QFile::setPermissions(novo, QFileInfo(de).permissions());
    // std::rename is used instead of QFile::rename because it replaces an existing target in one
    // step, while QFile::rename fails when the target exists.
    if (std::rename(QFile::encodeName(novo).constData(), QFile::encodeName(para).constData()) != 0) {
        QFile::remove(novo);
        throw Exception(QStringLiteral("Não foi possível substituir %1: %2")
                            .arg(para, QString::fromLocal8Bit(strerror(errno))));
    }
}

// Sizes are compared first, so files of different length are never read. A file that cannot be
// opened counts as different, which in Substitui means it gets replaced.
bool MesmoConteudo(const QString& a, const QString& b) {
    QFile um(a);
    QFile outro(b);
    return um.size() == outro.size() && um.open(QIODevice::ReadOnly) && outro.open(QIODevice::ReadOnly) &&
           um.readAll() == outro.readAll();
}

// Whether the program `de` replaces `para`: a newer version, or another build of the same version (a
// developer's rebuild); a newer program in the folder, put there by a self-update, always stays.
bool Substitui(const QString& de, const QString& para) {
    // Without a version from the pristine file nothing is replaced. Examples: folder 2.1 and
    // pristine 2.3 replaces; folder 2.3 and pristine 2.1 keeps; equal versions with differing
    // bytes replaces. A folder file with no version is always replaced.
    const auto nova = LeVersaoDoArquivo(de);
    const auto atual = LeVersaoDoArquivo(para);
    if (!nova)
        return false;
    return !atual || *atual < *nova || (*atual == *nova && !MesmoConteudo(de, para));
}

// An account as found in the password database. casa is its home, or $HOME when it is the current
// account.
struct TConta {
    QString nome;
    QString casa;
    uid_t uid = 0;
    gid_t gid = 0;
};

TConta Conta(const QString& nome) {
    // Lowercase start and at most 32 characters. Since only ASCII passes, the toLatin1 below loses
    // nothing, and the name is safe to build paths from.
    static const QRegularExpression valido(QStringLiteral("^[a-z_][a-z0-9_-]{0,31}$"));
    if (!valido.match(nome).hasMatch())
        throw Exception(QStringLiteral("Nome de conta inválido: %1").arg(nome));
    const passwd* pw = getpwnam(nome.toLatin1().constData());
    if (!pw)
        throw Exception(QStringLiteral("A conta %1 não existe (crie-a antes: adduser %1)").arg(nome));
    TConta conta{nome, QFile::decodeName(pw->pw_dir), pw->pw_uid, pw->pw_gid};
    // The current account's home is where its own programs and systemd look: $HOME.
    if (pw->pw_uid == getuid() && !qEnvironmentVariableIsEmpty("HOME"))
        conta.casa = qEnvironmentVariable("HOME");
    // This runs after the lookup, so a missing account is reported before a permission problem.
    // Without root, only one's own account can be prepared.
    if (getuid() != 0 && pw->pw_uid != getuid())
        throw Exception(QStringLiteral("Preparar a conta %1 pede root (sudo qir-admin ...)").arg(nome));
    return conta;
}

// What root makes for an account belongs to it.
void DaAConta(const TConta& conta, const QString& caminho) {
    // Without root, files are already the caller's. Root's own account needs no change. lchown
    // changes a symlink itself, never the file it points to.
    if (getuid() != 0 || conta.uid == 0)
        return;
    if (lchown(QFile::encodeName(caminho).constData(), conta.uid, conta.gid) != 0)
        throw Exception(QStringLiteral("Não foi possível dar %1 à conta %2").arg(caminho, conta.nome));
}

void DaPastaAConta(const TConta& conta, const QString& pasta) {
    DaAConta(conta, pasta);
    const QFileInfoList itens =
        QDir(pasta).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& item : itens) {
        // Symlinked folders are not descended into; only the link is given to the account.
        if (item.isDir() && !item.isSymLink())
            DaPastaAConta(conta, item.filePath());
        else
            DaAConta(conta, item.filePath());
    }
}

// Folders from `base` down to `pasta`, created as needed and given to the account.
void CriaPastasDaConta(const TConta& conta, const QString& base, const QString& relativo) {
    QString caminho = base;
    // Example: base /home/k and ".config/systemd/user/x" create and give .config, then systemd,
    // user and x in turn. Folders that already exist keep their owner. Empty parts from doubled or
    // trailing slashes are skipped.
    for (const QString& parte : relativo.split(u'/', Qt::SkipEmptyParts)) {
        caminho += u'/' + parte;
        if (!QFileInfo(caminho).isDir()) {
            if (!QDir().mkdir(caminho))
                throw Exception(QStringLiteral("Não foi possível criar a pasta %1").arg(caminho));
            DaAConta(conta, caminho);
        }
    }
}

// SERVIDOR and BANCO of KORVA_CLIENTE.INI from a location: "host:path" or "host/port:path" for a
// server, a plain path for a file opened by the embedded engine.
std::pair<QString, QString> ServidorEBanco(const QString& local) {
    // A newline would break the INI line the value is written to.
    if (local.trimmed().isEmpty() || local.contains(u'\n'))
        throw Exception(QStringLiteral("Local do banco inválido: %1").arg(local));
    if (TParametrosConexao::LocalEmbutido(local))
        return {QString(), QFileInfo(local).absoluteFilePath()};
    const qsizetype doisPontos = local.indexOf(u':');
    // Examples: "srv:/d/x.fdb" gives ("srv", "/d/x.fdb"); "srv/3050:/d/x.fdb" gives ("srv/3050",
    // "/d/x.fdb"). ":x" (colon first), "srv:" (colon last) and anything with "://" are refused.
    if (local.contains(QStringLiteral("://")) || doisPontos <= 0 || doisPontos == local.size() - 1)
        throw Exception(QStringLiteral("Local do banco inválido (use servidor:caminho): %1").arg(local));
    return {local.left(doisPontos), local.mid(doisPontos + 1)};
}

// An attendant gets no unit, and PreparaConta then skips the systemd link.
QString UnidadeDoTipo(TipoConta tipo) {
    switch (tipo) {
    case TipoConta::Quiosque:
        return QStringLiteral("korva-qir-senhas.service");
    case TipoConta::Painel:
        return QStringLiteral("korva-qir-painel.service");
    case TipoConta::Atendente:
        break;
    }
    return QString();
}

// An empty file that has its permissions before anything is written into it.
void CriaArquivoVazio(const QString& caminho, QFileDevice::Permissions permissoes) {
    QFile arquivo(caminho);
    // NewOnly fails if the file already exists. The permissions are set before any byte is
    // written, so a secret never sits in a file with wider modes.
    if (!arquivo.open(QIODevice::NewOnly | QIODevice::WriteOnly) || !arquivo.setPermissions(permissoes))
        throw Exception(QStringLiteral("Não foi possível criar %1: %2").arg(caminho, arquivo.errorString()));
}

// Sets keys of the [QIR] section of a settings file, keeping every other line, and leaves the file
// readable as `permissoes` says.
void GravaNoArquivo(const QString& caminho, const QList<std::pair<QString, QString>>& valores,
                    QFileDevice::Permissions permissoes) {
    // Permissions are applied before the write, narrowing an existing looser file before the
    // secret goes in. They are applied again after, so the file ends with exactly `permissoes`.
    if (!QFile::exists(caminho))
        CriaArquivoVazio(caminho, permissoes);
    QFile::setPermissions(caminho, permissoes);
    TIniFile arquivo(caminho);
    for (const auto& [chave, valor] : valores)
        arquivo.WriteString(QStringLiteral("QIR"), chave, valor);
    QFile::setPermissions(caminho, permissoes);
}

// The roles a kind of account may attach with.
QStringList PapeisDoTipo(TipoConta tipo) {
    // CredencialDasLinhas uppercases DB_ROLE, so these uppercase names are compared directly.
    switch (tipo) {
    case TipoConta::Quiosque:
        return {QStringLiteral("QIR_QUIOSQUE")};
    case TipoConta::Painel:
        return {QStringLiteral("QIR_PAINEL")};
    case TipoConta::Atendente:
        break;
    }
    // The web server's account is set up as an attendant's, without a unit of its own.
    return {QStringLiteral("QIR_TERMINAL"), QStringLiteral("QIR_WEB")};
}

void ConfereCredencialDoTipo(const TCredencialBanco& credencial, const TPedidoConta& pedido) {
    // No DB_USER means the owner's credential. It is accepted with a password only when the
    // database location is on this machine; without a password there is nothing to check.
    if (credencial.usuario.isEmpty()) {
        if (!credencial.senha.isEmpty() && !TParametrosConexao::LocalNestaMaquina(pedido.local))
            throw Exception(QStringLiteral(
                "Cada máquina do escritório entra no banco com usuário próprio: gere as linhas DB_USER=, "
                "DB_PASSWORD= e DB_ROLE= com qir-admin machine LOCAL add NOME TIPO no servidor"));
        return;
    }
    const QStringList papeis = PapeisDoTipo(pedido.tipo);
    // Example: a kiosk given DB_ROLE=QIR_PAINEL is refused, and the message lists QIR_QUIOSQUE.
    if (!papeis.contains(credencial.papel))
        throw Exception(QStringLiteral("DB_ROLE=%1 não serve para esta conta (use %2)")
                            .arg(credencial.papel, papeis.join(QStringLiteral(" ou "))));
}

} // namespace

QString SenhaSYSDBADoServidor(const QString& arquivoSYSDBA) {
    // Lookup order: the setting, then the server's file, then Configuracao's default. The first
    // non-empty value wins.
    const QString daConfiguracao = Configuracao::Valor(QStringLiteral("SYSDBA_PASSWORD"), QString());
    if (!daConfiguracao.isEmpty())
        return daConfiguracao;
    // The server package keeps it as a shell assignment: ISC_PASSWORD="...".
    QFile arquivo(arquivoSYSDBA);
    if (arquivo.open(QIODevice::ReadOnly)) {
        // Accepts the value quoted or not, e.g. ISC_PASSWORD="x" or ISC_PASSWORD=x both give x. An
        // empty value falls through to the default.
        static const QRegularExpression linha(QStringLiteral("^ISC_PASSWORD=\"?([^\"\\n]*)\"?\\s*$"),
                                              QRegularExpression::MultilineOption);
        const auto m = linha.match(QString::fromUtf8(arquivo.readAll()));
        if (m.hasMatch() && !m.captured(1).isEmpty())
            return m.captured(1);
    }
    return Configuracao::SenhaSYSDBA();
}

QString PastaPristina() {
    return QDir::cleanPath(PastaExecutavel() + QStringLiteral("../lib/korva-qir"));
}

TPastaPreparada PreparaPastaPrograma(const QString& pasta, const QString& origem) {
    const QDir pristina(origem);
    // The presence of the senhas program is what marks a folder as a real pristine copy.
    if (!pristina.exists() || !QFileInfo::exists(pristina.filePath(QStringLiteral("senhas"))))
        throw Exception(QStringLiteral("Cópia instalada dos programas não encontrada em %1").arg(origem));
    // mkpath creates the program folder and its LOG subfolder in one call.
    if (!QDir().mkpath(pasta + QStringLiteral("/LOG")))
        throw Exception(QStringLiteral("Não foi possível criar a pasta %1").arg(pasta));
    TPastaPreparada resultado;
    // Only regular files at the top level are copied, in name order; subfolders of the pristine
    // copy are ignored. An existing non-executable file is never touched, so edited files stay.
    for (const QFileInfo& arquivo : pristina.entryInfoList(QDir::Files, QDir::Name)) {
        const QString destino = pasta + u'/' + arquivo.fileName();
        if (!QFileInfo::exists(destino)) {
            CopiaPorRenomeacao(arquivo.filePath(), destino);
            resultado.copiados << arquivo.fileName();
        } else if (arquivo.isExecutable() && Substitui(arquivo.filePath(), destino)) {
            CopiaPorRenomeacao(arquivo.filePath(), destino);
            resultado.atualizados << arquivo.fileName();
        }
    }
    return resultado;
}

QString SenhaDaLinha(const QString& linha) {
    static const QRegularExpression formato(
        QStringLiteral("^\\s*DB_PASSWORD\\s*=\\s*([A-Za-z0-9]{12,64})\\s*$"));
    const auto m = formato.match(linha);
    if (!m.hasMatch())
        throw Exception(
            QStringLiteral("Linha de configuração inválida: esperada DB_PASSWORD=... como impressa por "
                           "qir-admin setup-server"));
    // The demonstration password is refused even though it has the right form.
    if (m.captured(1) == Configuracao::SenhaBancoPadrao())
        throw Exception(QStringLiteral("DB_PASSWORD é a senha de demonstração"));
    return m.captured(1);
}

TCredencialBanco CredencialDasLinhas(const QString& linhas) {
    static const QRegularExpression formato(
        QStringLiteral("^\\s*(DB_USER|DB_ROLE)\\s*=\\s*([A-Za-z][A-Za-z0-9_]{0,30})\\s*$"));
    TCredencialBanco credencial;
    // A CR left by CRLF text is absorbed by the patterns' trailing \s*. A repeated key keeps its
    // last value.
    for (const QString& linha : linhas.split(u'\n', Qt::SkipEmptyParts)) {
        if (linha.trimmed().isEmpty())
            continue;
        // DB_PASSWORD lines go to SenhaDaLinha, which raises its own message when the value is
        // bad.
        if (linha.trimmed().startsWith(QLatin1String("DB_PASSWORD"))) {
            credencial.senha = SenhaDaLinha(linha);
            continue;
        }
        const auto m = formato.match(linha);
        if (!m.hasMatch())
            throw Exception(
                QStringLiteral("Linha de configuração inválida: esperadas DB_USER=, DB_PASSWORD= e "
                               "DB_ROLE= como impressas por qir-admin machine LOCAL add"));
        (m.captured(1) == QLatin1String("DB_USER") ? credencial.usuario : credencial.papel) =
            m.captured(2).toUpper();
    }
    // A password is always required, and user and role come together. Example: DB_USER plus
    // DB_PASSWORD without DB_ROLE is refused.
    if (credencial.senha.isEmpty() || credencial.usuario.isEmpty() != credencial.papel.isEmpty())
        throw Exception(
            QStringLiteral("Credencial incompleta: DB_USER= e DB_ROLE= vêm juntas, e DB_PASSWORD= "
                           "sempre (qir-admin machine LOCAL add)"));
    return credencial;
}

TContaPreparada PreparaConta(const TPedidoConta& pedido) {
    // All three checks and ConfereCredencialDoTipo run before anything on disk is created.
    const TConta conta = Conta(pedido.conta);
    const auto [servidor, banco] = ServidorEBanco(pedido.local);
    const TCredencialBanco credencial =
        pedido.linhas.trimmed().isEmpty() ? TCredencialBanco{} : CredencialDasLinhas(pedido.linhas);
    ConfereCredencialDoTipo(credencial, pedido);
    TContaPreparada resultado;
    resultado.pasta = conta.casa + u'/' + kPastaConta;

    CriaPastasDaConta(conta, conta.casa, kPastaConta);
    // The lists of copied and updated files are not used here.
    PreparaPastaPrograma(resultado.pasta, pedido.origem.isEmpty() ? PastaPristina() : pedido.origem);

    TIniFile cliente(resultado.pasta + QStringLiteral("/KORVA_CLIENTE.INI"));
    // GERAL defaults are written only on first creation, so an office's later edits survive. The
    // CLIENTE keys are rewritten on every run.
    if (!cliente.Existe()) {
        cliente.WriteString(QStringLiteral("GERAL"), QStringLiteral("LOG_ATIVO"), QStringLiteral("S"));
        cliente.WriteString(QStringLiteral("GERAL"), QStringLiteral("AJUDA"), QString());
    }
    cliente.WriteString(QStringLiteral("CLIENTE"), QStringLiteral("SERVIDOR"), servidor);
    cliente.WriteString(QStringLiteral("CLIENTE"), QStringLiteral("BANCO"), banco);

    // A lone DB_PASSWORD becomes user KORVA with an empty DB_ROLE. Writing the empty role clears
    // any role left from an earlier setup.
    if (!credencial.senha.isEmpty()) {
        // Every key written: an account set up again with another kind of credential keeps nothing
        // of the old one.
        GravaNoArquivo(resultado.pasta + QStringLiteral("/qir.ini"),
                       {{QStringLiteral("DB_USER"),
                         credencial.usuario.isEmpty() ? QStringLiteral("KORVA") : credencial.usuario},
                        {QStringLiteral("DB_PASSWORD"), credencial.senha},
                        {QStringLiteral("DB_ROLE"), credencial.papel}},
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        resultado.senha = true;
    }

    resultado.unidade = UnidadeDoTipo(pedido.tipo);
    if (!resultado.unidade.isEmpty()) {
        // What `systemctl --user enable` makes; done by hand so that root can do it for the account
        // while that account is not logged in.
        const QString quer = QStringLiteral(".config/systemd/user/graphical-session.target.wants");
        CriaPastasDaConta(conta, conta.casa, quer);
        const QString ligacao = conta.casa + u'/' + quer + u'/' + resultado.unidade;
        // QFile::link does not replace an existing entry, so the old link is removed to let reruns
        // succeed.
        QFile::remove(ligacao);
        if (!QFile::link(pedido.pastaUnidades + u'/' + resultado.unidade, ligacao))
            throw Exception(
                QStringLiteral("Não foi possível habilitar %1 em %2").arg(resultado.unidade, ligacao));
    }
    // Ownership is given last, so it also covers what PreparaPastaPrograma copied and the INI
    // files written above. The systemd folder is given only when a unit was linked.
    DaPastaAConta(conta, resultado.pasta);
    if (!resultado.unidade.isEmpty())
        DaPastaAConta(conta, conta.casa + QStringLiteral("/.config/systemd"));
    return resultado;
}

bool AjustaEscutaFirebird(const QString& arquivoConf, bool rede) {
    QFile arquivo(arquivoConf);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Exception(
            QStringLiteral("Não foi possível ler %1: %2").arg(arquivoConf, arquivo.errorString()));
    const QString antes = QString::fromUtf8(arquivo.readAll());
    arquivo.close();
    // Matches only uncommented lines, since a leading # fails the pattern, in any letter case.
    // Every matching line is replaced.
    static const QRegularExpression ativa(QStringLiteral("^[ \\t]*RemoteBindAddress[ \\t]*=.*$"),
                                          QRegularExpression::MultilineOption |
                                              QRegularExpression::CaseInsensitiveOption);
    const QString linha =
        rede ? QStringLiteral("RemoteBindAddress =") : QStringLiteral("RemoteBindAddress = localhost");
    QString depois = antes;
    if (ativa.match(depois).hasMatch()) {
        depois.replace(ativa, linha);
    } else {
        // This makes sure the appended line starts on its own line.
        if (!depois.isEmpty() && !depois.endsWith(u'\n'))
            depois += u'\n';
        depois += linha + u'\n';
    }
    // Nothing is written when the text is already right, so false tells the caller no restart is
    // needed.
    if (depois == antes)
        return false;
    // QSaveFile writes a temporary file and moves it over the original only on commit, so a failed
    // write leaves the old configuration whole.
    QSaveFile novo(arquivoConf);
    if (!novo.open(QIODevice::WriteOnly) || novo.write(depois.toUtf8()) < 0 || !novo.commit())
        throw Exception(
            QStringLiteral("Não foi possível gravar %1: %2").arg(arquivoConf, novo.errorString()));
    return true;
}

QString GeraSenhaAleatoria(int tamanho) {
    // 57 characters, with 0, 1, I, O and l left out. At the default 24 characters this gives about
    // 140 bits.
    static const QString letras = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
    QString senha;
    for (int i = 0; i < tamanho; ++i)
        senha += letras.at(
            static_cast<qsizetype>(QRandomGenerator::system()->bounded(static_cast<quint32>(letras.size()))));
    return senha;
}

TServidorPreparado PreparaServidor(const TPedidoServidor& pedido) {
    // The name goes unquoted into the SQL below, so only uppercase letters, digits and underscore
    // are allowed.
    static const QRegularExpression nome(QStringLiteral("^[A-Z][A-Z0-9_]{0,30}$"));
    if (!nome.match(pedido.usuario).hasMatch())
        throw Exception(QStringLiteral("Usuário inválido: %1").arg(pedido.usuario));
    TServidorPreparado resultado;
    resultado.senha = GeraSenhaAleatoria();

    // Users are managed through an attachment of SYSDBA to any database; the security database
    // refuses remote attachments, so a scratch database of the server's serves and is dropped.
    TParametrosConexao sysdba;
    sysdba.usuario = QStringLiteral("SYSDBA");
    sysdba.senha =
        pedido.senhaSYSDBA.isEmpty() ? SenhaSYSDBADoServidor(pedido.arquivoSYSDBA) : pedido.senhaSYSDBA;
    // A fresh UUID in the name keeps this scratch database from colliding with another run's or a
    // leftover. Example: localhost:/var/lib/firebird/3.0/data/qir-setup-<uuid>.fdb.
    sysdba.local = pedido.servidor + u':' + pedido.pastaBancos + QStringLiteral("/qir-setup-") +
                   QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".fdb");
    auto anexo = TAnexo::Cria(sysdba);
    try {
        // The password holds letters and digits only, so it is safe inside the quotes.
        anexo->Executa(
            QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%2'").arg(pedido.usuario, resultado.senha));
        anexo->Executa(QStringLiteral("GRANT CREATE DATABASE TO USER %1").arg(pedido.usuario));
    } catch (...) {
        // The scratch database is dropped on failure too, before the error propagates.
        anexo->ExcluiBanco();
        throw;
    }
    anexo->ExcluiBanco();

    const QString configuracao =
        pedido.arquivoConfiguracao.isEmpty() ? Configuracao::ArquivoSistema() : pedido.arquivoConfiguracao;
    // The settings folder is created if needed; a failure shows up as an error from
    // GravaNoArquivo.
    QDir().mkpath(QFileInfo(configuracao).absolutePath());
    // Owner read/write plus group read (0640); the group is set just below.
    GravaNoArquivo(configuracao, {{QStringLiteral("DB_PASSWORD"), resultado.senha}},
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    // The web server's account reads it through the package's group.
    if (getuid() == 0)
        if (const group* grupo = getgrnam("korva-qir"))
            if (chown(QFile::encodeName(configuracao).constData(), 0, grupo->gr_gid) != 0)
                throw Exception(
                    QStringLiteral("Não foi possível dar %1 ao grupo korva-qir").arg(configuracao));

    // An empty arquivoConf leaves the server's binding alone, and escutaMudou stays false.
    if (!pedido.arquivoConf.isEmpty())
        resultado.escutaMudou = AjustaEscutaFirebird(pedido.arquivoConf, pedido.rede);
    return resultado;
}
