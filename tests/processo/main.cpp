// qir_teste_processo: one client of the data layer, started several times at once by the
// multi-process tests so that several programs work on one server database together.
//
//   qir_teste_processo senhas   LOCAL N LETRAS         inserts N tickets, one script each
//   qir_teste_processo semaforo LOCAL N [RETENCAO_MS]  takes and releases the semaphore "SNH" N times
//   qir_teste_processo chama    LOCAL IDTERMINAL       calls waiting tickets until none is left
//   qir_teste_processo gera     LOCAL N LETRAS CADA    issues N tickets through the kiosk's GeraSenha,
//                                                      every CADA-th one preferential (0: none)
//   qir_teste_processo proxima  LOCAL MAC TOTAL PAUSA_MS
//                                                      a terminal calling the next ticket in a loop
//                                                      until TOTAL tickets of the day exist and none
//                                                      waits in its queue; pauses after each call
//   qir_teste_processo segura   LOCAL MAC              takes the semaphore "SNH" as MAC and keeps it
//   qir_teste_processo encaminha LOCAL DE PARA PAUSA_MS
//                                                      moves the waiting tickets of queue DE to queue
//                                                      PARA, newest first, until none waits in DE;
//                                                      pauses after each one moved
//
// LOCAL is host:path. The process brings its data layer up as the kiosk does, prints "PRONTO",
// and starts work when a line (or end of input) arrives on stdin, so that the test can release
// every process at the same moment ("LARGADA time" marks the start). Results go to stdout, one
// per line; times are steady-clock nanoseconds, comparable between processes of this machine.
// Exit code 0 on success; otherwise the reason is on stderr.

#include "data/Provedores.h"
#include "data/udmDMClient.h"
#include "data/ufrmDMServer.h"
#include "environment/ProgramaDados.h"
#include "environment/untInfoConexao.h"
#include "platform/gui/Aplicacao.h"
#include "queue/untAtend_SenhaCTR.h"
#include "services/MensagensNoTerminal.h"
#include "services/untLib_Funcoes.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

long long Agora() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int Numero(const QString& texto, const char* nome) {
    bool ok = false;
    const int valor = texto.toInt(&ok);
    if (!ok || valor < 0)
        throw std::invalid_argument(std::string("not a number: ") + nome);
    return valor;
}

// The program folder of its own and the data layer on the location, as qir-terminal brings it up.
class TAmbiente final {
public:
    explicit TAmbiente(const QString& local) {
        if (!m_pasta.isValid())
            throw std::runtime_error("no temporary folder");
        DefineCaminhoExecutavel(m_pasta.filePath(QStringLiteral("senhas")));
        QDir::setCurrent(m_pasta.path());
        m_dados = std::make_unique<TProgramaDados>(local, QStringLiteral("TESTE QIR"));
        if (!m_dados->Conectado())
            throw std::runtime_error("the database did not open");
        TInfoConexao::DataHoraServidor = DMServer->RetornaData_HoraServidor();
        m_hoje = DataSQL(TInfoConexao::DataHoraServidor);
    }
    ~TAmbiente() {
        m_dados.reset();
        QDir::setCurrent(QDir::tempPath());
    }
    TAmbiente(const TAmbiente&) = delete;
    TAmbiente& operator=(const TAmbiente&) = delete;

    // Today on the server, as the ticket queries write it.
    const QString& Hoje() const { return m_hoje; }

private:
    QTemporaryDir m_pasta;
    std::unique_ptr<TProgramaDados> m_dados;
    QString m_hoje;
};

std::unique_ptr<TClientDataSet> Consulta(const QString& sql) {
    return DMClient->GetClientDataSet(nullptr, sql, QString(), QString(), false);
}

int TipoDasLetras(const QString& letras) {
    auto tipo =
        Consulta(QStringLiteral("SELECT ID_ATEND_TIPO FROM ATEND_TIPO WHERE SIGLA = ") + QuotedStr(letras));
    return tipo->IsEmpty() ? 0 : tipo->Fields(0).AsInteger();
}

// The kiosk's path for one ticket: key from the generator, number and time left to the database,
// one script through the server module (which runs it again on a concurrency conflict).
void Senhas(const TAmbiente& ambiente, int quantidade, const QString& letras) {
    const int tipo = TipoDasLetras(letras);
    const QString insercao =
        QStringLiteral(
            "INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, ID_ATEND_TIPO, SIGLA_SENHA, DATA_SENHA, STATUS, "
            "PREFERENCIAL, PRESENCIAL) VALUES (NEXT VALUE FOR GEN_ID_ATEND_SENHA, %1, %2, %3, 'A', 0, 'S')")
            .arg(tipo > 0 ? QString::number(tipo) : QStringLiteral("NULL"), QuotedStr(letras),
                 QuotedStr(ambiente.Hoje()));
    std::cout << "INICIO " << Agora() << '\n';
    for (int i = 0; i < quantidade; ++i) {
        const QString resultado = DMServer->DMS_ExecutaScriptNoBanco(insercao, false);
        if (resultado != QLatin1String("OK"))
            throw std::runtime_error("ticket " + std::to_string(i + 1) + ": " + resultado.toStdString());
    }
    std::cout << "FIM " << Agora() << '\n';
}

// Each hold is printed as "POSSE computer begin end"; a take refused after the facade's retries is
// "FALHA computer".
void Semaforo(int vezes, int retencaoMs) {
    const QString computador = QStringLiteral("TESTE-%1").arg(QCoreApplication::applicationPid());
    const QString tipo = QStringLiteral("SNH");
    for (int i = 0; i < vezes; ++i) {
        if (!DMClient->SinalizaSemaforo(QStringLiteral("F"), computador, tipo, QStringLiteral("N"))) {
            std::cout << "FALHA " << computador.toStdString() << std::endl;
            continue;
        }
        const long long inicio = Agora();
        QThread::msleep(static_cast<unsigned long>(retencaoMs));
        const long long fim = Agora();
        if (!DMClient->SinalizaSemaforo(QStringLiteral("A"), computador, tipo, QStringLiteral("N")))
            throw std::runtime_error("release refused");
        std::cout << "POSSE " << computador.toStdString() << ' ' << inicio << ' ' << fim << std::endl;
        QThread::msleep(static_cast<unsigned long>(retencaoMs));
    }
}

// A terminal calling every waiting ticket of the day in key order, as long as any is left; each
// ticket the procedure confirmed to this terminal is printed as "CONFIRMADA key".
void Chama(const TAmbiente& ambiente, int terminal) {
    const QString espera =
        QStringLiteral("SELECT A.ID_ATEND_SENHA FROM ATEND_SENHA A WHERE (A.STATUS = 'A') AND "
                       "(A.DATA_SENHA = %1) AND (A.ID_ATEND_TERM IS NULL) ORDER BY A.ID_ATEND_SENHA")
            .arg(QuotedStr(ambiente.Hoje()));
    constexpr int kMaximoRodadas = 1000;
    for (int rodada = 0; rodada < kMaximoRodadas; ++rodada) {
        auto lista = Consulta(espera);
        if (lista->IsEmpty())
            return;
        for (lista->First(); !lista->Eof(); lista->Next()) {
            const int chave = lista->Fields(0).AsInteger();
            auto chamada = Consulta(
                QStringLiteral("SELECT ID_ATENDIMENTO, SIGLA, NUMERO, PREF FROM SP_CHAMASENHA(%1,%2)")
                    .arg(chave)
                    .arg(terminal));
            if (!chamada->IsEmpty() &&
                chamada->FieldByName(QStringLiteral("ID_ATENDIMENTO")).AsInteger() == chave)
                std::cout << "CONFIRMADA " << chave << '\n';
        }
    }
    throw std::runtime_error("tickets still waiting after every round");
}

// Tickets as the kiosk issues them; each is printed as "EMITIDA key time" once it is committed.
void Gera(int quantidade, const QString& letras, int cadaPreferencial) {
    auto tipo = Consulta(QStringLiteral("SELECT ID_ATEND_TIPO, TITULO FROM ATEND_TIPO WHERE SIGLA = ") +
                         QuotedStr(letras));
    if (tipo->IsEmpty())
        throw std::runtime_error("no type with these letters");
    for (int i = 1; i <= quantidade; ++i) {
        const int preferencial = cadaPreferencial > 0 && i % cadaPreferencial == 0 ? 1 : 0;
        const int chave = TAtend_SenhaCTR::GeraSenha(letras, tipo->Fields(1).AsString(), preferencial,
                                                     tipo->Fields(0).AsInteger(), QStringLiteral("S"), 0, 0);
        if (chave <= 0)
            throw std::runtime_error("ticket " + std::to_string(i) + " not issued");
        std::cout << "EMITIDA " << chave << ' ' << Agora() << std::endl;
    }
}

struct TTerminalDoProcesso {
    QString mac;
    int chave = 0;
    QString modo;
};

// Looked up before the start, so that every terminal begins calling at the same moment.
TTerminalDoProcesso TerminalDoProcesso(const QString& mac) {
    TInfoConexao::MacAddress = mac;
    const int terminal = DMClient->RetornaIDTerminal(mac);
    auto modo = Consulta(QStringLiteral("SELECT ATENDIMENTO FROM ATEND_TERMINAL WHERE ID_ATEND_TERM = ") +
                         QString::number(terminal));
    if (terminal <= 0 || modo->IsEmpty())
        throw std::runtime_error("terminal not registered");
    return {mac, terminal, modo->Fields(0).AsString()};
}

// A terminal pressing "call next" again and again; each ticket the call gave it is printed as
// "CHAMADA key time"; it stops once `total` tickets of the day exist and none is waiting.
void Proxima(const TAmbiente& ambiente, const TTerminalDoProcesso& t, int total, int pausaMs) {
    const QString& mac = t.mac;
    const int terminal = t.chave;
    const QString estado =
        QStringLiteral("SELECT COUNT(*) FROM ATEND_SENHA WHERE DATA_SENHA = ") + QuotedStr(ambiente.Hoje());
    std::cout << "TERMINAL " << terminal << std::endl;
    // A terminal that finds the calling semaphore taken waits a second before it tries again; in a
    // race of a few seconds that hands nearly every ticket to whichever terminal won first, so the
    // wait is a tenth here and every terminal keeps competing.
    DMClient->Espera = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms / 10)); };
    for (;;) {
        int chave = 0;
        TAtend_SenhaCTR::ChamaProximaSenha(mac, chave, terminal, t.modo);
        if (chave > 0) {
            std::cout << "CHAMADA " << chave << ' ' << Agora() << std::endl;
            QThread::msleep(static_cast<unsigned long>(pausaMs));
            continue;
        }
        // Done once every ticket exists and none waits in this terminal's queue (tickets sent to
        // other letters are other terminals' to call).
        auto dia = Consulta(estado);
        if (dia->Fields(0).AsInteger() >= total &&
            DMClient->ContaSenhasParaAtendimento(mac, DateOf(TInfoConexao::DataHoraServidor)) == 0)
            return;
        QThread::msleep(20);
    }
}

// A supervisor moving waiting tickets to another queue, newest first, while terminals call them.
void Encaminha(const TAmbiente& ambiente, const QString& de, const QString& para, int pausaMs) {
    const QString espera = QStringLiteral("SELECT ID_ATEND_SENHA FROM ATEND_SENHA WHERE STATUS = 'A' AND "
                                          "ID_ATEND_TERM IS NULL AND SIGLA_FILA = %1 AND DATA_SENHA = %2 "
                                          "ORDER BY ID_ATEND_SENHA DESC")
                               .arg(QuotedStr(de), QuotedStr(ambiente.Hoje()));
    for (;;) {
        auto lista = Consulta(espera);
        if (lista->IsEmpty())
            return;
        for (lista->First(); !lista->Eof(); lista->Next()) {
            const int chave = lista->Fields(0).AsInteger();
            const QString r = DMClient->TransfereSenha(chave, 0, para, 0);
            std::cout << (r == QLatin1String("T") ? "ENCAMINHADA " : "RECUSADA ") << chave << ' '
                      << r.toStdString() << std::endl;
            if (r == QLatin1String("T"))
                QThread::msleep(static_cast<unsigned long>(pausaMs));
        }
    }
}

// Holds the semaphore until the process is killed.
void Segura(const QString& mac) {
    if (!DMClient->SinalizaSemaforo(QStringLiteral("F"), mac, QStringLiteral("SNH"), QStringLiteral("N")))
        throw std::runtime_error("semaphore not taken");
    std::cout << "POSSE " << Agora() << std::endl;
    for (;;)
        QThread::sleep(60);
}

void AguardaLargada() {
    std::cout << "PRONTO" << std::endl;
    std::string linha;
    std::getline(std::cin, linha);
    std::cout << "LARGADA " << Agora() << '\n';
}

int Executa(const QStringList& args) {
    if (args.size() < 4)
        throw std::invalid_argument(
            "usage: qir_teste_processo senhas|semaforo|chama|gera|proxima|segura|encaminha LOCAL ...");
    const QString& comando = args[1];
    TAmbiente ambiente(args[2]);
    if (comando == QLatin1String("encaminha")) {
        const int pausa = Numero(args.value(5), "PAUSA_MS");
        AguardaLargada();
        Encaminha(ambiente, args[3], args.value(4), pausa);
        return 0;
    }
    if (comando == QLatin1String("proxima") || comando == QLatin1String("segura")) {
        const QString mac = args[3];
        const int total = comando == QLatin1String("proxima") ? Numero(args.value(4), "TOTAL") : 0;
        const int pausa = comando == QLatin1String("proxima") ? Numero(args.value(5), "PAUSA_MS") : 0;
        if (comando == QLatin1String("segura")) {
            AguardaLargada();
            Segura(mac);
        }
        const TTerminalDoProcesso terminal = TerminalDoProcesso(mac);
        AguardaLargada();
        Proxima(ambiente, terminal, total, pausa);
        std::cout.flush();
        return 0;
    }
    const int numero = Numero(args[3], "N");
    if (comando == QLatin1String("senhas")) {
        if (args.size() < 5)
            throw std::invalid_argument("senhas: letters missing");
        AguardaLargada();
        Senhas(ambiente, numero, args[4]);
    } else if (comando == QLatin1String("semaforo")) {
        const int retencao = args.size() > 4 ? Numero(args[4], "RETENCAO_MS") : 20;
        AguardaLargada();
        Semaforo(numero, retencao);
    } else if (comando == QLatin1String("chama")) {
        AguardaLargada();
        Chama(ambiente, numero);
    } else if (comando == QLatin1String("gera")) {
        const QString letras = args.value(4);
        const int cada = Numero(args.value(5), "CADA");
        AguardaLargada();
        Gera(numero, letras, cada);
    } else {
        throw std::invalid_argument("unknown command: " + comando.toStdString());
    }
    std::cout.flush();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    PreparaProgramaSemTela();
    TAplicacaoQt app(argc, argv);
    DesviaMensagensParaTerminal();
    try {
        return Executa(QCoreApplication::arguments());
    } catch (const Exception& e) {
        std::cerr << e.Message().toStdString() << std::endl;
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
    }
    return 1;
}
