// Calling tickets at the attendant terminals: the terminal's queue, the preferential/normal ratio
// and the call of the next ticket.
#include "data/udmDMClient.h"
#include "environment/untInfoConexao.h"
#include "queue/untAtend_SenhaCTR.h"
#include "queue/untAtend_parametroCTR.h"
#include "services/untLib_Funcoes.h"

#include <QSet>
#include <climits>
#include <vector>

namespace {

const QString kSemaforo = QStringLiteral("SNH");
const QString kNormal = QStringLiteral("0");
const QString kPreferencial = QStringLiteral("1");

QString Campo(const QString& entrada, int indice) {
    return entrada.section(u'#', indice, indice);
}

int Chave(const QString& entrada) {
    return Campo(entrada, 0).toInt(); // 0 when it is not a number
}

TDateTime Dia() {
    return DateOf(TInfoConexao::DataHoraServidor);
}

QStringList Entradas(const QString& p_MACAddress_Terminal) {
    return SeparaTexto(DMClient->RetornaSenhasParaAtendimento(p_MACAddress_Terminal, Dia()), u'|');
}

// A call tries this many entries of the head first; a head of refusals reads a longer one.
constexpr int kCabecaChamada = 4;
constexpr int kCrescimentoCabeca = 16;

void Log(const QString& texto) {
    GravaLog(texto, TInfoConexao::GeraLog);
}

} // namespace

QString TAtend_SenhaCTR::LinhaExibicao(const QString& p_Entrada) {
    return Campo(p_Entrada, 1) + u'-' + Campo(p_Entrada, 2) + u' ' +
           (Campo(p_Entrada, 3) == kPreferencial ? QStringLiteral("Preferencial") : QString());
}

QString TAtend_SenhaCTR::TextoAguardando(int p_Quantidade) {
    if (p_Quantidade == 0)
        return QStringLiteral("Nenhuma senha aguardando");
    if (p_Quantidade == 1)
        return QStringLiteral("1 senha aguardando");
    return QStringLiteral("%1 senhas aguardando").arg(p_Quantidade);
}

// After a run of p_Relacao normal calls the first waiting preferential ticket goes next; a
// preferential ticket met on the way starts a new run. Entries keep their relative order apart
// from the ones moved forward, so the head of what is left and the first entry that is not normal
// are enough to follow the rule in one pass.
void TAtend_SenhaCTR::OrdenaPelaRelacao(QStringList& p_Lista, int p_Contador, int p_Relacao) {
    const qsizetype n = p_Lista.size();
    std::vector<QString> tipo(static_cast<size_t>(n));
    for (qsizetype k = 0; k < n; ++k)
        tipo[static_cast<size_t>(k)] = Campo(p_Lista[k], 3);
    std::vector<bool> usada(static_cast<size_t>(n), false);
    QStringList ordenada;
    ordenada.reserve(n);
    qsizetype cabeca = 0;
    qsizetype naoNormal = 0;
    int c = p_Contador;
    for (qsizetype i = 0; i < n; ++i) {
        while (usada[static_cast<size_t>(cabeca)])
            ++cabeca;
        qsizetype escolhida = cabeca;
        if (c < p_Relacao) {
            c = tipo[static_cast<size_t>(cabeca)] == kNormal ? c + 1 : 0;
        } else {
            while (naoNormal < n &&
                   (usada[static_cast<size_t>(naoNormal)] || tipo[static_cast<size_t>(naoNormal)] == kNormal))
                ++naoNormal;
            if (naoNormal < n && naoNormal != cabeca &&
                tipo[static_cast<size_t>(naoNormal)] == kPreferencial) {
                escolhida = naoNormal;
                c = 0;
            }
        }
        usada[static_cast<size_t>(escolhida)] = true;
        ordenada << p_Lista[escolhida];
    }
    p_Lista = std::move(ordenada);
}

void TAtend_SenhaCTR::AplicaRelacaoPrefNormal(QStringList& p_Lista, const QString& p_Atendimento) {
    // Other modes keep the database's order; they need neither the counter nor the ratio.
    if (p_Atendimento != QLatin1String("TD"))
        return;
    const int contador = DMClient->RetornaContadorAtendimento();
    const int relacao = TAtend_parametroCTR::CarregaObjeto(QStringLiteral("1"), QString(),
                                                           QStringLiteral("RELACAO_PREF_NORMAL"))
                            ->RELACAO_PREF_NORMAL;
    OrdenaPelaRelacao(p_Lista, contador, relacao);
}

QStringList TAtend_SenhaCTR::RetornaListaSenhas(const QString& p_MACAddress_Terminal, int /*p_ID_Terminal*/,
                                                const QString& p_Atendimento) {
    QStringList entradas = Entradas(p_MACAddress_Terminal);
    AplicaRelacaoPrefNormal(entradas, p_Atendimento);
    QStringList linhas;
    linhas.reserve(entradas.size());
    for (const QString& entrada : entradas)
        linhas << LinhaExibicao(entrada);
    return linhas;
}

TAtend_SenhaCTR::TCabecaFila TAtend_SenhaCTR::CabecaEmOrdem(const QString& p_MACAddress_Terminal,
                                                            const QString& p_Atendimento, int p_Limite) {
    TCabecaFila cabeca;
    // The ratio's first n places are decided by the first n entries and the first n that are not
    // normal, in the queue's order; any entry after those cannot reach them.
    const bool relacao = p_Atendimento == QLatin1String("TD");
    cabeca.entradas = SeparaTexto(DMClient->RetornaCabecaSenhasParaAtendimento(
                                      p_MACAddress_Terminal, Dia(), p_Limite, relacao, cabeca.completa),
                                  u'|');
    AplicaRelacaoPrefNormal(cabeca.entradas, p_Atendimento);
    if (cabeca.entradas.size() > p_Limite) {
        cabeca.entradas.resize(p_Limite);
        cabeca.completa = false;
    }
    return cabeca;
}

TAtend_SenhaCTR::TListaResumida
TAtend_SenhaCTR::RetornaCabecaListaSenhas(const QString& p_MACAddress_Terminal, const QString& p_Atendimento,
                                          int p_Limite) {
    const TCabecaFila cabeca = CabecaEmOrdem(p_MACAddress_Terminal, p_Atendimento, p_Limite);
    TListaResumida lista;
    lista.linhas.reserve(cabeca.entradas.size());
    for (const QString& entrada : cabeca.entradas)
        lista.linhas << LinhaExibicao(entrada);
    lista.total = cabeca.completa ? static_cast<int>(cabeca.entradas.size())
                                  : DMClient->ContaSenhasParaAtendimento(p_MACAddress_Terminal, Dia());
    return lista;
}

QString TAtend_SenhaCTR::ChamaPrimeiraConfirmada(const QStringList& p_Entradas, int p_ID_Terminal,
                                                 int& p_IDAtend_Senha) {
    p_IDAtend_Senha = 0;
    for (const QString& entrada : p_Entradas) {
        const int chave = Chave(entrada);
        const QString chamada = DMClient->ChamaSenha(chave, p_ID_Terminal);
        // Another key or no answer: the ticket was no longer free.
        if (chamada.isEmpty() || Chave(chamada) != chave)
            continue;
        p_IDAtend_Senha = chave;
        return LinhaExibicao(chamada);
    }
    return QString();
}

// The entries are tried in calling order as the whole queue would give them: a head of n entries
// is that order's first n, and entries refused once are not tried again in a longer head (a
// refused ticket is no longer free).
QString TAtend_SenhaCTR::ChamaDaCabeca(const QString& p_MACAddress_Terminal, int p_ID_Terminal,
                                       const QString& p_Atendimento, int& p_IDAtend_Senha) {
    QSet<int> recusadas;
    for (int limite = kCabecaChamada;;
         limite = limite > INT_MAX / kCrescimentoCabeca ? INT_MAX : limite * kCrescimentoCabeca) {
        const TCabecaFila cabeca = CabecaEmOrdem(p_MACAddress_Terminal, p_Atendimento, limite);
        QStringList novas;
        for (const QString& entrada : cabeca.entradas)
            if (!recusadas.contains(Chave(entrada)))
                novas << entrada;
        const QString linha = ChamaPrimeiraConfirmada(novas, p_ID_Terminal, p_IDAtend_Senha);
        if (p_IDAtend_Senha > 0 || cabeca.completa)
            return linha;
        for (const QString& entrada : novas)
            recusadas.insert(Chave(entrada));
    }
}

QString TAtend_SenhaCTR::ChamaDaFilaInteira(const QString& p_MACAddress_Terminal, int p_ID_Terminal,
                                            const QString& p_Atendimento, int& p_IDAtend_Senha) {
    QStringList entradas = Entradas(p_MACAddress_Terminal);
    AplicaRelacaoPrefNormal(entradas, p_Atendimento);
    return ChamaPrimeiraConfirmada(entradas, p_ID_Terminal, p_IDAtend_Senha);
}

QString TAtend_SenhaCTR::ChamaProximaSenha(const QString& p_MACAddress_Terminal, int& p_IDAtend_Senha,
                                           int p_ID_Terminal, const QString& p_Atendimento) {
    return ChamaSobSemaforo(p_MACAddress_Terminal, p_IDAtend_Senha, p_ID_Terminal, p_Atendimento,
                            &ChamaDaCabeca);
}

QString TAtend_SenhaCTR::ChamaProximaSenhaFilaInteira(const QString& p_MACAddress_Terminal,
                                                      int& p_IDAtend_Senha, int p_ID_Terminal,
                                                      const QString& p_Atendimento) {
    return ChamaSobSemaforo(p_MACAddress_Terminal, p_IDAtend_Senha, p_ID_Terminal, p_Atendimento,
                            &ChamaDaFilaInteira);
}

QString TAtend_SenhaCTR::ChamaSobSemaforo(const QString& p_MACAddress_Terminal, int& p_IDAtend_Senha,
                                          int p_ID_Terminal, const QString& p_Atendimento,
                                          TChamaEntradas p_Chama) {
    TInfoConexao::GetInstance(QStringLiteral("CLIENTE"), QString());
    p_IDAtend_Senha = 0;
    const QString computador = TInfoConexao::MacAddress;
    const auto libera = [&] {
        DMClient->SinalizaSemaforo(QStringLiteral("A"), computador, kSemaforo, TInfoConexao::GeraLog);
    };
    QString linha;
    try {
        if (DMClient->SinalizaSemaforo(QStringLiteral("F"), computador, kSemaforo, TInfoConexao::GeraLog)) {
            linha = p_Chama(p_MACAddress_Terminal, p_ID_Terminal, p_Atendimento, p_IDAtend_Senha);
        } else {
            Log(QStringLiteral("Semáforo SNH ocupado: nenhuma senha chamada pelo terminal ") +
                QString::number(p_ID_Terminal));
        }
    } catch (...) {
        try {
            libera();
        } catch (const std::exception&) {
            // The first failure is the one the caller hears of; a held semaphore goes stale.
        }
        p_IDAtend_Senha = 0;
        throw;
    }
    libera();
    if (p_IDAtend_Senha > 0)
        Log(QStringLiteral("Senha chamada: ") + linha + QStringLiteral(" (") +
            QString::number(p_IDAtend_Senha) + QStringLiteral(") no terminal ") +
            QString::number(p_ID_Terminal));
    return linha;
}
