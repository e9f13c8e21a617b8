// The notification template engine. A real letter, one long template of many blocks, and a loop
// of random hostile templates (markers cut, nested, run together, values that hold markers):
// every one must end, and no template may take longer than its time bound, which a quadratic
// or endless search would break at once.
#include "settings/NotificationTemplate.h"
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

const QString Name = QStringLiteral("code");
const QString Tag = QStringLiteral("blue heron");

const QStringList Fragments = {
    QStringLiteral("<!vrsolo=code>"),
    QStringLiteral("</!vrsolo=code>"),
    QStringLiteral("<!vrsolo="),
    QStringLiteral("</!vrsolo="),
    QStringLiteral("code>"),
    QStringLiteral("%element%"),
    QStringLiteral("%elem"),
    QStringLiteral("ent%"),
    QStringLiteral("<!VRSOLO=code>"),
    QStringLiteral("<!vrsolo=other>"),
    QStringLiteral("Dear friend, "),
    QStringLiteral("\r\n"),
    QStringLiteral("<"),
    QStringLiteral("!"),
    QStringLiteral(" "),
};

QString randomText(QRandomGenerator& random, int pieces)
{
    QString text;
    for (int i = 0; i < pieces; ++i)
        text += Fragments[random.bounded(int(Fragments.size()))];
    return text;
}

void BM_Letter(benchmark::State& state)
{
    const QString letter = QStringLiteral("Hello,\r\n\r\nI changed my anti-spam tag. From now on please put "
                                          "<!vrsolo=code>\"%element%\"</!vrsolo=code> in the subject.\r\n")
                               .repeated(8);
    for (auto _ : state)
        benchmark::DoNotOptimize(ApplyTemplate(letter, Name, Tag));
    state.SetBytesProcessed(state.iterations() * letter.size() * 2);
}
BENCHMARK(BM_Letter);

// 1 MB of text with 20,000 blocks.
void BM_ManyBlocks(benchmark::State& state)
{
    const QString text = QStringLiteral("some text <!vrsolo=code>[%element%]</!vrsolo=code> more\r\n").repeated(20000);
    for (auto _ : state)
        benchmark::DoNotOptimize(ApplyTemplate(text, Name, Tag));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_ManyBlocks)->Unit(benchmark::kMillisecond);

// Random hostile templates of 1 to 8,000 fragments (up to about 80 KB) with random values; each
// must end within TimeBoundMs. Fails the program otherwise.
constexpr qint64 TimeBoundMs = 50;

void BM_RandomTemplates(benchmark::State& state)
{
    QRandomGenerator random(20261215);
    qint64 slowestNs = 0, templates = 0, chars = 0;
    for (auto _ : state) {
        const QString text = randomText(random, 1 + random.bounded(8000));
        const QString value = randomText(random, random.bounded(6));
        QElapsedTimer timer;
        timer.start();
        const QString result = ApplyTemplate(text, Name, value);
        const qint64 ns = timer.nsecsElapsed();
        benchmark::DoNotOptimize(result);
        slowestNs = std::max(slowestNs, ns);
        ++templates;
        chars += text.size();
        if (ns > TimeBoundMs * 1000000) {
            std::fprintf(stderr, "template of %lld characters took %lld ms\n", qlonglong(text.size()), ns / 1000000);
            std::exit(1);
        }
    }
    state.counters["templates"] = double(templates);
    state.counters["slowest_ms"] = double(slowestNs) / 1e6;
    state.SetBytesProcessed(chars * 2);
}
BENCHMARK(BM_RandomTemplates)->MinTime(3.0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
