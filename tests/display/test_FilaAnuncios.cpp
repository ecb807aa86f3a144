// The call display's announcements: what is said, the queue that plays each announcement whole and
// in order, the WAV files of a display without speakers, and the display's settings.
#include "display/ConfiguracaoPainel.h"
#include "display/FilaAnuncios.h"
#include "platform/Excecoes.h"
#include "support/Suporte.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

using Relogio = std::chrono::steady_clock;

// Stands for the sound device: takes (a tenth of) the sound's real time to play it and notes what
// it played and when.
class SaidaGravada final : public TSaidaAudio {
public:
    // One playback: its text, samples, and start and end times. The times let tests check that
    // announcements never overlap.
    struct Tocado {
        QString texto;
        std::vector<int16_t> amostras;
        Relogio::time_point inicio, fim;
    };
    // The start time is taken before the sleep, so inicio-to-fim spans the whole simulated
    // playback.
    void Toca(const QString& texto, const TAudio& audio) override {
        const auto inicio = Relogio::now();
        // Only the first call fails, and falhou stops it failing again. Nothing is recorded for
        // the failed call.
        if (falharNaPrimeira && tocados.empty() && !falhou) {
            falhou = true;
            throw Exception(QStringLiteral("alto-falante desligado"));
        }
        // Sleeps a tenth of the sound's length: a 2.5 s sound takes 250 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(audio.Segundos() * 100)));
        // The lock guards tocados against Copia being called from the test while Toca is running.
        const std::lock_guard trava(mutex);
        tocados.push_back({texto, audio.amostras, inicio, Relogio::now()});
    }
    // Returns a copy taken under the lock, so the caller can read it without holding the lock.
    std::vector<Tocado> Copia() {
        const std::lock_guard trava(mutex);
        return tocados;
    }
    bool falharNaPrimeira = false;

private:
    std::mutex mutex;
    std::vector<Tocado> tocados;
    bool falhou = false;
};

// Builds the pt-br voice at kVelocidadePadrao, so the test's own synthesis can be compared with
// the queue's.
TSinteseVoz Voz() {
    return TSinteseVoz(QStringLiteral("pt-br"), TConfiguracaoPainel::kVelocidadePadrao);
}

TEST(Anuncio, TextoSoletraAsLetras) {
    const struct {
        const char* sigla;
        const char* numero;
        bool preferencial;
        const char* terminal;
        const char* texto;
    } casos[] = {
        {"CA", "1", false, "Guichê 3", "Senha C A 1, Guichê 3"},
        {"PG", "27", true, "Mesa 2", "Senha preferencial P G 27, Mesa 2"},
        {"A", "105", false, " Caixa ", "Senha A 105, Caixa"},
        {"", "4", false, "Terminal 9", "Senha  4, Terminal 9"},
    };
    // Each letter of the sigla is spelled apart and the terminal is trimmed. An empty sigla leaves
    // two spaces between "Senha" and the number.
    for (const auto& c : casos)
        EXPECT_EQ(TextoAnuncio(QString::fromUtf8(c.sigla), QString::fromUtf8(c.numero), c.preferencial,
                               QString::fromUtf8(c.terminal)),
                  QString::fromUtf8(c.texto));
}

// A whole announcement: the chime, the pause, then the spoken text to its end. The synthesiser
// carries a little state from one text to the next, so the same text may come a few samples
// longer or shorter: its length is compared within 3 %.
void EhAnuncioInteiro(const std::vector<int16_t>& som, const QString& texto) {
    SCOPED_TRACE(texto.toStdString());
    const TAudio fala = Voz().Sintetiza(texto);
    const TAudio campainha = Campainha(fala.taxa);
    // The pause in samples is rate × kPausaMs / 1000. For example, 22050 Hz and 500 ms give 11025
    // samples. Multiplying first keeps the division from truncating to zero.
    const size_t pausa = static_cast<size_t>(fala.taxa) * TFilaAnuncios::kPausaMs / 1000;
    // The size is checked first so the ranges below stay inside som.
    ASSERT_GT(som.size(), campainha.amostras.size() + pausa);
    // The announcement must begin with exactly the chime's samples.
    EXPECT_TRUE(std::equal(campainha.amostras.begin(), campainha.amostras.end(), som.begin()));
    EXPECT_TRUE(std::all_of(som.begin() + static_cast<qsizetype>(campainha.amostras.size()),
                            som.begin() + static_cast<qsizetype>(campainha.amostras.size() + pausa),
                            [](int16_t a) { return a == 0; }));
    const double falado = static_cast<double>(som.size() - campainha.amostras.size() - pausa);
    EXPECT_NEAR(falado, static_cast<double>(fala.amostras.size()), fala.amostras.size() * 0.03);
}

TEST(Anuncio, CampainhaAntesDaVoz) {
    // fila.Som builds the announcement for a text without playing it.
    TFilaAnuncios fila(std::make_unique<SaidaGravada>(), Voz());
    const QString texto = QString::fromUtf8("Senha C A 1, Guichê 3");
    const TAudio fala = Voz().Sintetiza(texto);
    ASSERT_GT(fala.taxa, 8000);
    EXPECT_GT(fala.Segundos(), 1.0); // a few words, not silence
    EhAnuncioInteiro(fila.Som(texto).amostras, texto);
    // The chime is heard, and does not clip.
    const TAudio campainha = Campainha(fala.taxa);
    const auto [menor, maior] = std::minmax_element(campainha.amostras.begin(), campainha.amostras.end());
    // A peak above 5000 is audible. Staying strictly inside ±32767 shows the chime is not clipped.
    EXPECT_GT(*maior, 5000);
    EXPECT_LT(*maior, 32767);
    EXPECT_GT(*menor, -32767);
}

// Three calls within a second: three announcements, in the order of the calls, each played whole
// before the next starts.
TEST(FilaAnuncios, TresChamadasSeguidasTresAnunciosInteirosEmOrdem) {
    auto saida = std::make_unique<SaidaGravada>();
    SaidaGravada* gravada = saida.get();
    TFilaAnuncios fila(std::move(saida), Voz());
    QSignalSpy anunciados(&fila, &TFilaAnuncios::Anunciado);
    const QStringList textos = {QString::fromUtf8("Senha C A 1, Guichê 1"),
                                QString::fromUtf8("Senha preferencial P G 1, Guichê 2"),
                                QString::fromUtf8("Senha I N 4, Mesa 3")};
    for (const QString& texto : textos) {
        fila.Enfileira(texto);
        // qWait also runs the event loop, so the queue can start playing while later calls are
        // still arriving.
        QTest::qWait(100);
    }
    // EsperaSilencio waits up to 20 s for the queue to finish everything enqueued.
    ASSERT_TRUE(fila.EsperaSilencio(20000));
    const auto tocados = gravada->Copia();
    ASSERT_EQ(tocados.size(), 3u);
    for (size_t i = 0; i < tocados.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tocados[i].texto, textos[static_cast<qsizetype>(i)]);
        EhAnuncioInteiro(tocados[i].amostras, textos[static_cast<qsizetype>(i)]);
        if (i > 0) {
            // Each announcement starts no earlier than the previous one ended, so playbacks never
            // overlap.
            EXPECT_GE(tocados[i].inicio, tocados[i - 1].fim);
        }
    }
    // Anunciado signals arrive through the event loop, hence qWaitFor rather than an immediate
    // check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return anunciados.size() == 3; }, 2000));
    EXPECT_EQ(anunciados[2].at(0).toString(), textos[2]);
}

// A device that fails once is said so, and the next announcements still play.
TEST(FilaAnuncios, FalhaDaSaidaNaoParaAFila) {
    auto saida = std::make_unique<SaidaGravada>();
    saida->falharNaPrimeira = true;
    SaidaGravada* gravada = saida.get();
    TFilaAnuncios fila(std::move(saida), Voz());
    QSignalSpy falhas(&fila, &TFilaAnuncios::Falhou);
    fila.Enfileira(QStringLiteral("Senha A 1, Mesa 1"));
    fila.Enfileira(QStringLiteral("Senha A 2, Mesa 1"));
    ASSERT_TRUE(fila.EsperaSilencio(20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return falhas.size() == 1; }, 2000));
    // The Falhou signal's second argument carries the exception's message.
    EXPECT_EQ(falhas[0].at(1).toString(), "alto-falante desligado");
    // Only the second announcement is recorded; the one that failed is not played again.
    ASSERT_EQ(gravada->Copia().size(), 1u);
    EXPECT_EQ(gravada->Copia()[0].texto, "Senha A 2, Mesa 1");
}

TEST(FilaAnuncios, VozQueNaoExisteDizQual) {
    try {
        // The unknown voice is reported when Sintetiza is called, naming the voice.
        TSinteseVoz(QStringLiteral("xx-nenhuma"), 140).Sintetiza(QStringLiteral("Senha A 1"));
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("A voz \"xx-nenhuma\" não está instalada."));
    }
}

// A display without speakers keeps its announcements as WAV files a player opens; the numbering
// goes on across runs.
TEST(FilaAnuncios, ArquivosWav) {
    PastaProgramaTeste pasta;
    const QString destino = pasta.Caminho("som");
    TAudio audio;
    audio.taxa = 22050;
    audio.amostras = {0, 1000, -1000, 32767, -32768};
    {
        // The inner block ends the first writer before a new one opens the same folder. The new
        // writer continues the numbering at 0003.
        TSaidaArquivos saida(destino);
        saida.Toca(QStringLiteral("primeiro"), audio);
        saida.Toca(QStringLiteral("segundo"), audio);
    }
    TSaidaArquivos(destino).Toca(QString::fromUtf8("terceiro, Guichê 1"), audio);
    EXPECT_EQ(QDir(destino).entryList({"*.wav"}, QDir::Files, QDir::Name),
              QStringList({"0001.wav", "0002.wav", "0003.wav"}));
    QFile wav(QDir(destino).filePath("0003.wav"));
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    const QByteArray bytes = wav.readAll();
    // The file is a 44-byte header plus 5 samples × 2 bytes.
    ASSERT_EQ(bytes.size(), 44 + 10);
    EXPECT_EQ(bytes.left(4), "RIFF");
    // The RIFF size field is 36 plus the data bytes: 36 + 10 = 46.
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4), 36u + 10u);
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 20), 1); // PCM
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 22), 1); // mono
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 24), 22050u);
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 34), 16);
    EXPECT_EQ(bytes.mid(36, 4), "data");
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 40), 10u);
    // The fifth sample sits at byte 44 + 8 and is read back as little-endian -32768.
    EXPECT_EQ(qFromLittleEndian<qint16>(bytes.constData() + 44 + 8), -32768);
    QFile anuncios(QDir(destino).filePath("anuncios.txt"));
    ASSERT_TRUE(anuncios.open(QIODevice::ReadOnly));
    // anuncios.txt holds one line per file: the number, a tab, a field that is 0.000 for these
    // five-sample sounds, a tab, then the text.
    const QStringList lista = QString::fromUtf8(anuncios.readAll()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lista, QStringList({"0001\t0.000\tprimeiro", "0002\t0.000\tsegundo",
                                  QString::fromUtf8("0003\t0.000\tterceiro, Guichê 1")}));
}

TEST(ConfiguracaoPainel, SecaoPainelDoIni) {
    PastaProgramaTeste pasta;
    const struct {
        const char* secao;
        bool som;
        const char* voz;
        int velocidade;
        const char* pasta;
        // The trailing-space pattern "VELOCIDADE=30 " matches a warning that quotes the rejected
        // value. 300 is accepted while 30 and 999 fall back to 140.
        const char* aviso; // what the log is told, "" for nothing
    } casos[] = {
        {"", true, "pt-br", 140, "", ""},
        {"[PAINEL]\nSOM=N\n", false, "pt-br", 140, "", ""},
        {"[PAINEL]\nSOM=n\nVOZ=pt\nVELOCIDADE=170\n", true, "pt", 170, "", ""}, // switches are exact
        {"[PAINEL]\nSOM=S\nVELOCIDADE=30\nPASTA_SOM=/tmp/som\n", true, "pt-br", 140, "/tmp/som",
         "VELOCIDADE=30 "},
        {"[PAINEL]\nVELOCIDADE=rapida\n", true, "pt-br", 140, "", "VELOCIDADE=rapida "},
        {"[PAINEL]\nVELOCIDADE=999\n", true, "pt-br", 140, "", "usa 140"},
        {"[PAINEL]\nVELOCIDADE=300\n", true, "pt-br", 300, "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.secao);
        // Each case rewrites the file, with the case's section after a [CLIENTE] section.
        pasta.EscreveArquivo("KORVA_CLIENTE.INI",
                             QByteArray("[CLIENTE]\nSERVIDOR=localhost\nBANCO=/x.fdb\n") + c.secao);
        const TConfiguracaoPainel configuracao = TConfiguracaoPainel::Le(pasta.Caminho("KORVA_CLIENTE.INI"));
        EXPECT_EQ(configuracao.som, c.som);
        EXPECT_EQ(configuracao.voz, c.voz);
        EXPECT_EQ(configuracao.palavrasPorMinuto, c.velocidade);
        EXPECT_EQ(configuracao.pastaSom, c.pasta);
        // An empty aviso means no warnings should be produced at all.
        if (*c.aviso == 0)
            EXPECT_TRUE(configuracao.avisos.isEmpty()) << configuracao.avisos.join('\n').toStdString();
        else
            EXPECT_TRUE(configuracao.avisos.join('\n').contains(c.aviso))
                << configuracao.avisos.join('\n').toStdString();
    }
    // A missing file gives the defaults, with sound on.
    EXPECT_TRUE(TConfiguracaoPainel::Le(pasta.Caminho("nao-existe.ini")).som);
    // The wait per service only with ESPERA=S, exactly.
    for (const auto& [secao, espera] : {std::pair{"", false}, std::pair{"[PAINEL]\nESPERA=S\n", true},
                                        std::pair{"[PAINEL]\nESPERA=s\n", false}, std::pair{"[PAINEL]\nESPERA=N\n", false}}) {
        // ESPERA counts only as exactly "S": lower case and "N" both leave it off.
        pasta.EscreveArquivo("KORVA_CLIENTE.INI", QByteArray("[CLIENTE]\nBANCO=/x.fdb\n") + secao);
        EXPECT_EQ(TConfiguracaoPainel::Le(pasta.Caminho("KORVA_CLIENTE.INI")).espera, espera) << secao;
    }
}

} // namespace
