#include "SubstituicaoExecutavel.h"

#include "ArquivoLote.h"
#include "ErroAtualizacao.h"
#include "LimitesAtualizacao.h"
#include "VersaoRecusada.h"
#include "platform/Processo.h"
#include "services/untLib_Funcoes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kOpcaoConclusao[] = "--conclui-atualizacao";

const char kComoServico[] = "servico";

InterceptadorConclusao& Interceptador() {
    static InterceptadorConclusao interceptador;
    return interceptador;
}

// Set once this process was replaced: the status it ends with.
std::optional<int>& SaidaAposSubstituicao() {
    static std::optional<int> codigo;
    return codigo;
}

QString TextoErro() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A log line of the update. The log is never a reason to stop replacing the program.
void Registra(const QString& texto, const QString& ativo = QStringLiteral("S")) {
    try {
        GravaLog(QStringLiteral("Atualização: ") + texto, ativo);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(texto), qPrintable(e.Message()));
    }
}

bool Renomeia(const QString& de, const QString& para) {
    return std::rename(QFile::encodeName(de).constData(), QFile::encodeName(para).constData()) == 0;
}

// Gives `arquivo` the permission bits of `modelo` (the program it replaces).
void CopiaPermissoes(const QString& modelo, const QString& arquivo) {
    struct stat dados {};
    if (::stat(QFile::encodeName(modelo).constData(), &dados) != 0 ||
        ::chmod(QFile::encodeName(arquivo).constData(), dados.st_mode & 07777) != 0)
        throw EAtualizacao(QStringLiteral("não foi possível dar ao novo programa as permissões de %1: %2")
                               .arg(modelo, TextoErro()));
}

// Puts the previous program back under its name; the new one returns to the TEMP folder.
bool RestauraAnterior(const TSubstituicao& s) {
    if (QFileInfo(s.CaminhoAntigo()).isSymLink() || QFile::exists(s.CaminhoAntigo())) {
        Renomeia(s.Caminho(), s.PastaTemp() + s.nomePrograma);
        return Renomeia(s.CaminhoAntigo(), s.Caminho());
    }
    return false;
}

QStringList ArgumentosConclusao(const TSubstituicao& s, qint64 pidAntigo) {
    return {QString::fromLatin1(kOpcaoConclusao),
            QString::number(pidAntigo),
            s.pasta,
            s.nomePrograma,
            s.versaoNova,
            s.trava,
            s.geraLog,
            s.servico ? QString::fromLatin1(kComoServico) : QString(),
            s.arquivoNovo};
}

void IniciaConclusao(const TSubstituicao& s, qint64 pidAntigo) {
    const QStringList argumentos = ArgumentosConclusao(s, pidAntigo);
    if (Interceptador()) {
        Interceptador()(s.CaminhoAntigo(), argumentos);
        return;
    }
    IniciaPrograma(s.CaminhoAntigo(), argumentos, s.pasta, true);
}

// The single-instance lock names its holder's process id on its first line.
qint64 DonoDaTrava(const QString& trava) {
    QFile arquivo(trava);
    if (!arquivo.open(QIODevice::ReadOnly))
        return 0;
    return arquivo.readLine().trimmed().toLongLong();
}

bool EsperaFim(qint64 pid, const TLimitesConclusao& limites) {
    QElapsedTimer relogio;
    relogio.start();
    while (ProcessoAtivo(pid)) {
        if (relogio.elapsed() >= limites.fimAntigo)
            return false;
        QThread::msleep(static_cast<unsigned long>(limites.intervalo));
    }
    return true;
}

QString DescreveFim(int situacao) {
    if (WIFSIGNALED(situacao))
        return QStringLiteral("terminou pelo sinal %1").arg(WTERMSIG(situacao));
    return QStringLiteral("terminou com o código %1").arg(WEXITSTATUS(situacao));
}

// A file's identity, which a running program keeps whatever its file is renamed to.
struct TIdArquivo {
    dev_t dispositivo = 0;
    ino_t numero = 0;
    bool operator==(const TIdArquivo&) const = default;
};

std::optional<TIdArquivo> IdArquivo(const QByteArray& caminho) {
    struct stat dados {};
    if (::stat(caminho.constData(), &dados) != 0)
        return std::nullopt;
    return TIdArquivo{dados.st_dev, dados.st_ino};
}

bool ExecutaArquivo(qint64 pid, const std::optional<TIdArquivo>& id) {
    return pid > 0 && id && IdArquivo("/proc/" + QByteArray::number(pid) + "/exe") == id;
}

QList<qint64> ProcessosQueExecutam(const std::optional<TIdArquivo>& id) {
    QList<qint64> pids;
    for (const QString& nome : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numero = false;
        const qint64 pid = nome.toLongLong(&numero);
        if (numero && ExecutaArquivo(pid, id))
            pids.append(pid);
    }
    return pids;
}

// How the new program's start went.
struct TInicioNovo {
    bool veio = false;     // it came up
    bool terminou = false; // it has ended (and was collected)
    QString motivo;        // why it did not come up
};

// The new program came up when it took the single-instance lock within the bound; with no lock to
// watch, when it is still running after its bound or ended successfully.
TInicioNovo AcompanhaInicio(qint64 pid, const TSubstituicao& s, const TLimitesConclusao& limites) {
    const bool comTrava = !s.trava.isEmpty();
    const int limite = comTrava ? limites.travaNova : limites.semTrava;
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        int situacao = 0;
        if (::waitpid(static_cast<pid_t>(pid), &situacao, WNOHANG) == pid)
            return {!comTrava && WIFEXITED(situacao) && WEXITSTATUS(situacao) == 0, true,
                    DescreveFim(situacao)};
        if (comTrava && DonoDaTrava(s.trava) == pid)
            return {true, false, QString()};
        if (relogio.elapsed() >= limite)
            return {!comTrava, false,
                    QStringLiteral("não obteve a trava de instância única em %1 s").arg(limite / 1000.0)};
        QThread::msleep(static_cast<unsigned long>(limites.intervalo));
    }
}

// As a service the manager starts the new version when it restarts the unit. It came up when the
// holder of the single-instance lock runs the new program file: not the old process, nor another
// program. The holder's process id, or 0 when that did not happen within the bound.
qint64 AguardaNovaVersaoDoServico(const TSubstituicao& s, qint64 pidAntigo,
                                  const std::optional<TIdArquivo>& novo, const TLimitesConclusao& limites) {
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        const qint64 dono = DonoDaTrava(s.trava);
        if (dono != pidAntigo && ExecutaArquivo(dono, novo))
            return dono;
        if (relogio.elapsed() >= limites.travaNova)
            return 0;
        QThread::msleep(static_cast<unsigned long>(limites.intervalo));
    }
}

// Ends a new program that did not come up: asked first, then forced; always collected.
void Encerra(qint64 pid) {
    const auto id = static_cast<pid_t>(pid);
    const auto coletado = [id] { return ::waitpid(id, nullptr, WNOHANG) != 0; };
    ::kill(id, SIGTERM);
    for (int espera = 0; espera < 60; ++espera) {
        if (coletado())
            return;
        QThread::msleep(50);
    }
    ::kill(id, SIGKILL);
    ::waitpid(id, nullptr, 0);
}

QString IniciaAnterior(const TSubstituicao& s) {
    try {
        return QStringLiteral("Versão anterior restaurada e iniciada (processo %1).")
            .arg(IniciaPrograma(s.Caminho(), {}, s.pasta, false));
    } catch (const Exception& e) {
        return QStringLiteral("Versão anterior restaurada; não iniciada: %1.").arg(e.Message());
    }
}

// The service manager restarts the unit only after its main process failed, and a stopped program
// counts as a clean end: a refused version still running (up without the lock) is killed outright.
QString DeixaAnteriorAoServico(const std::optional<TIdArquivo>& novo) {
    QStringList encerrados;
    for (const qint64 pid : ProcessosQueExecutam(novo))
        if (::kill(static_cast<pid_t>(pid), SIGKILL) == 0)
            encerrados.append(QString::number(pid));
    return QStringLiteral("Versão anterior restaurada; o serviço a inicia no próximo reinício%1.")
        .arg(encerrados.isEmpty() ? QString()
                                  : QStringLiteral(" (processo da versão recusada encerrado: %1)")
                                        .arg(encerrados.join(QStringLiteral(", "))));
}

// Puts the previous program back and records the new version as refused; the previous one is started
// again here, or as a service left to the manager's restart.
TResultadoConclusao RestauraAnteriorRecusandoNova(const TSubstituicao& s, const QString& motivo,
                                                  const std::optional<TIdArquivo>& novo) {
    const bool restaurado = RestauraAnterior(s);
    GravaVersaoRecusada(s.pasta, {s.versaoNova, s.arquivoNovo});
    QString anterior =
        QStringLiteral("A versão anterior (%1) não pôde ser restaurada.").arg(s.CaminhoAntigo());
    if (restaurado)
        anterior = s.servico ? DeixaAnteriorAoServico(novo) : IniciaAnterior(s);
    Registra(QStringLiteral("a versão %1 não iniciou (%2). %3 A versão %1 não será instalada de novo com "
                            "este arquivo; registre outra versão ou outro arquivo, ou apague %4.")
                 .arg(s.versaoNova, motivo, anterior, ArquivoVersaoRecusada(s.pasta)));
    return TResultadoConclusao::NovaVersaoNaoIniciou;
}

TResultadoConclusao RegistraNovaVersaoIniciada(const TSubstituicao& s, qint64 pid) {
    QFile::remove(ArquivoVersaoRecusada(s.pasta));
    Registra(QStringLiteral("versão %1 iniciada (processo %2).").arg(s.versaoNova).arg(pid));
    return TResultadoConclusao::NovaVersaoIniciada;
}

// The new version as a service: started by the manager's restart, watched here.
TResultadoConclusao ConcluiComoServico(const TSubstituicao& s, qint64 pidAntigo,
                                       const TLimitesConclusao& limites) {
    const std::optional<TIdArquivo> novo = IdArquivo(QFile::encodeName(s.Caminho()));
    Registra(QStringLiteral("aguardando o serviço iniciar a versão %1.").arg(s.versaoNova), s.geraLog);
    if (const qint64 pid = AguardaNovaVersaoDoServico(s, pidAntigo, novo, limites))
        return RegistraNovaVersaoIniciada(s, pid);
    return RestauraAnteriorRecusandoNova(
        s,
        QStringLiteral("o serviço não a iniciou com a trava de instância única em %1 s")
            .arg(limites.travaNova / 1000.0),
        novo);
}

} // namespace

QString TSubstituicao::Caminho() const {
    return pasta + nomePrograma;
}

QString TSubstituicao::CaminhoAntigo() const {
    return pasta + NomeArquivoAntigo(nomePrograma);
}

QString TSubstituicao::PastaTemp() const {
    return pasta + QStringLiteral("TEMP/");
}

void SubstituiPrograma(const TSubstituicao& s, const QString& novoPrograma, qint64 pidAntigo) {
    if (!QFileInfo(novoPrograma).isFile())
        throw EAtualizacao(QStringLiteral("o novo programa %1 não existe").arg(novoPrograma));
    const QString antigo = s.CaminhoAntigo();
    if ((QFileInfo(antigo).isSymLink() || QFile::exists(antigo)) && !QFile::remove(antigo))
        throw EAtualizacao(QStringLiteral("não foi possível apagar %1").arg(antigo));
    CopiaPermissoes(s.Caminho(), novoPrograma);
    if (!Renomeia(s.Caminho(), antigo))
        throw EAtualizacao(
            QStringLiteral("não foi possível renomear %1 para %2: %3").arg(s.Caminho(), antigo, TextoErro()));
    if (!Renomeia(novoPrograma, s.Caminho())) {
        const QString erro = TextoErro();
        Renomeia(antigo, s.Caminho());
        throw EAtualizacao(
            QStringLiteral("não foi possível mover %1 para %2: %3").arg(novoPrograma, s.Caminho(), erro));
    }
    try {
        IniciaConclusao(s, pidAntigo);
    } catch (const Exception& e) {
        RestauraAnterior(s);
        throw EAtualizacao(e.Message());
    }
    SaidaAposSubstituicao() = s.servico ? kSaidaNovaVersaoServico : 0;
    Registra(QStringLiteral("versão %1 no lugar de %2; a anterior ficou em %3.")
                 .arg(s.versaoNova, s.Caminho(), antigo),
             s.geraLog);
}

bool ProgramaSubstituido() {
    return SaidaAposSubstituicao().has_value() && *SaidaAposSubstituicao() != kSaidaAtualizacaoNaoInstalada;
}

void EncerraSemAtualizacao() {
    SaidaAposSubstituicao() = kSaidaAtualizacaoNaoInstalada;
}

int CodigoSaidaNormal() {
    return SaidaAposSubstituicao().value_or(0);
}

void DefineInterceptadorConclusao(InterceptadorConclusao interceptador) {
    Interceptador() = std::move(interceptador);
}

TResultadoConclusao ConcluiSubstituicao(const TSubstituicao& s, qint64 pidAntigo,
                                        const TLimitesConclusao& limites) {
    Registra(QStringLiteral("aguardando o fim do programa anterior (processo %1).").arg(pidAntigo),
             s.geraLog);
    if (!EsperaFim(pidAntigo, limites)) {
        const bool restaurado = RestauraAnterior(s);
        Registra(QStringLiteral("o programa anterior (processo %1) não terminou em %2 s; versão %3 não "
                                "instalada, %4.")
                     .arg(pidAntigo)
                     .arg(limites.fimAntigo / 1000.0)
                     .arg(s.versaoNova, restaurado
                                            ? QStringLiteral("versão anterior restaurada")
                                            : QStringLiteral("a versão anterior NÃO pôde ser restaurada")));
        return TResultadoConclusao::AntigoNaoTerminou;
    }
    if (s.servico)
        return ConcluiComoServico(s, pidAntigo, limites);
    qint64 pid = 0;
    try {
        pid = IniciaPrograma(s.Caminho(), {}, s.pasta, false);
    } catch (const Exception& e) {
        return RestauraAnteriorRecusandoNova(s, e.Message(), std::nullopt);
    }
    const TInicioNovo inicio = AcompanhaInicio(pid, s, limites);
    if (!inicio.veio) {
        if (!inicio.terminou)
            Encerra(pid);
        return RestauraAnteriorRecusandoNova(s, inicio.motivo, std::nullopt);
    }
    return RegistraNovaVersaoIniciada(s, pid);
}

bool EhConclusaoSubstituicao(int argc, char** argv) {
    return argc > 1 && std::strcmp(argv[1], kOpcaoConclusao) == 0;
}

int ExecutaConclusaoSubstituicao(int argc, char** argv) {
    // Nothing the old program had open (its database, its display) is kept alive by the helper.
    ::close_range(3, ~0U, 0);
    if (argc != 10) {
        std::fprintf(stderr, "%s: argumentos inválidos\n", kOpcaoConclusao);
        return 2;
    }
    const auto texto = [&](int i) { return QString::fromLocal8Bit(argv[i]); };
    const TSubstituicao s{
        texto(3), texto(4), texto(5), texto(6), texto(7), texto(8) == QLatin1String(kComoServico), texto(9)};
    DefineCaminhoExecutavel(s.Caminho());
    const TEsperasAtualizacao esperas = EsperasConfiguradas();
    TLimitesConclusao limites;
    limites.fimAntigo = esperas.fimAntigo;
    limites.travaNova = esperas.travaNova;
    return ConcluiSubstituicao(s, texto(2).toLongLong(), limites) == TResultadoConclusao::NovaVersaoIniciada ? 0 : 1;
}
