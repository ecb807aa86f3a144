// The speech options of the call display, side by side:
//   EspeakPrimeiro     espeak-ng's library: start, Portuguese voice and the first announcement
//                      synthesised into memory (what a display pays once after it starts)
//   EspeakAnuncio      one announcement after that: counters fala_s (the spoken length) and
//                      tempo_real (synthesis time over spoken time)
//   QtTextToSpeech/E   Qt's text-to-speech module with engine E (the engines found): time until it
//                      is ready; counters pt (1 when it offers a Portuguese voice), vozes_pt
// Qt's module cannot synthesise into memory in this Qt version (6.4): it only speaks to the device,
// so the announcements could not be queued whole with the chime nor kept as files.

#include "display/ConfiguracaoPainel.h"
#include "display/SinteseVoz.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

#ifdef QIR_BENCH_QT_SPEECH
#include <QTextToSpeech>
#endif

namespace {

const QString kAnuncio = QString::fromUtf8("Senha preferencial P G 27, Guichê 3");

TSinteseVoz Voz() {
    return TSinteseVoz(QStringLiteral("pt-br"), TConfiguracaoPainel::kVelocidadePadrao);
}

void BM_EspeakPrimeiro(benchmark::State& state) {
    for (auto _ : state) {
        // The first use in the process starts the library; only one iteration can measure it.
        const TAudio fala = Voz().Sintetiza(kAnuncio);
        state.counters["fala_s"] = fala.Segundos();
    }
}

void BM_EspeakAnuncio(benchmark::State& state) {
    double falado = 0;
    double gasto = 0;
    for (auto _ : state) {
        QElapsedTimer relogio;
        relogio.start();
        const TAudio fala = Voz().Sintetiza(kAnuncio);
        gasto += static_cast<double>(relogio.nsecsElapsed()) / 1e9;
        falado += fala.Segundos();
    }
    state.counters["fala_s"] = falado / static_cast<double>(state.iterations());
    state.counters["tempo_real"] = gasto / falado;
}

BENCHMARK(BM_EspeakPrimeiro)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EspeakAnuncio)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef QIR_BENCH_QT_SPEECH
void BM_QtTextToSpeech(benchmark::State& state, const QString& motor) {
    for (auto _ : state) {
        QTextToSpeech fala(motor);
        QEventLoop laco;
        QObject::connect(&fala, &QTextToSpeech::stateChanged, &laco, [&] {
            if (fala.state() == QTextToSpeech::Ready || fala.state() == QTextToSpeech::Error)
                laco.quit();
        });
        QTimer::singleShot(10000, &laco, &QEventLoop::quit);
        if (fala.state() != QTextToSpeech::Ready && fala.state() != QTextToSpeech::Error)
            laco.exec();
        state.PauseTiming();
        if (fala.state() != QTextToSpeech::Ready) {
            state.SkipWithError("the engine did not become ready");
            return;
        }
        int portugues = 0;
        for (const QLocale& local : fala.availableLocales())
            if (local.language() == QLocale::Portuguese) {
                fala.setLocale(local);
                portugues += static_cast<int>(fala.availableVoices().size());
            }
        state.counters["pt"] = portugues > 0 ? 1 : 0;
        state.counters["vozes_pt"] = portugues;
        state.ResumeTiming();
    }
}
#endif

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
#ifdef QIR_BENCH_QT_SPEECH
    for (const QString& motor : QTextToSpeech::availableEngines())
        benchmark::RegisterBenchmark(("BM_QtTextToSpeech/" + motor.toStdString()).c_str(), BM_QtTextToSpeech,
                                     motor)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
