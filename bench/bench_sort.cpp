// The sorting rule over 100,000 messages with a secure list of 10,000 addresses and 100
// earlier tags. The secure-list test is a hash look-up, so the cost per message must not grow
// with the list: the same run with 100 addresses shows it.
#include "incoming/MailSorter.h"
#include "records/Settings.h"
#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int MessageCount = 100000;

TMailUnitList makeMessages()
{
    TMailUnitList messages;
    messages.reserve(MessageCount);
    const QString filler = QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit. ").repeated(20);
    for (int i = 0; i < MessageCount; ++i) {
        TMailUnit unit;
        unit.Source = QStringLiteral("pop.example.org");
        unit.MessageId = QStringLiteral("<%1@example.org>").arg(i);
        unit.FromAddress = QStringLiteral("sender%1@example.org").arg(i % 20000);
        unit.FromName = QStringLiteral("Sender %1").arg(i);
        unit.Subject = QStringLiteral("Subject number %1").arg(i);
        unit.Body = filler + (i % 50 == 0 ? QStringLiteral(" the tulip ") : QString()) + filler;
        unit.Date = QDateTime(QDate(2026, 12, 14), QTime(9, 0).addSecs(i % 86400));
        messages.append(unit);
    }
    return messages;
}

QStringList secureList(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(MakeSecureLine(QStringLiteral("sender%1@example.org").arg(i * 2), QStringLiteral("Friend")));
    return list;
}

QStringList tagHistory()
{
    QStringList history{QString()};
    for (int i = 1; i < 100; ++i)
        history.append(QStringLiteral("earlier tag %1").arg(i));
    return history;
}

const TMailUnitList& messages()
{
    static const TMailUnitList m = makeMessages();
    return m;
}

// Categories only: the rule itself.
void BM_Categorize(benchmark::State& state)
{
    const MailSorter sorter(QStringLiteral("tulip"), tagHistory(), secureList(int(state.range(0))));
    messages(); // made once, outside the timing
    for (auto _ : state) {
        int listed = 0;
        for (const TMailUnit& unit : messages())
            listed += sorter.category(unit) == CategoryListed;
        benchmark::DoNotOptimize(listed);
    }
    state.SetItemsProcessed(state.iterations() * MessageCount);
}
BENCHMARK(BM_Categorize)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// What the check does: build the rule, sort, and keep every message in its category list.
void BM_SortIntoLists(benchmark::State& state)
{
    const QStringList secure = secureList(10000);
    const QStringList history = tagHistory();
    for (auto _ : state) {
        state.PauseTiming();
        TMailUnitList copy = messages();
        copy.detach(); // a check's own list, not one shared with the next round
        MessageRecordList tagged, permitted, spam;
        state.ResumeTiming();
        SortMessages(copy, MailSorter(QStringLiteral("tulip"), history, secure), tagged, permitted, spam);
        benchmark::DoNotOptimize(spam.size());
    }
    state.SetItemsProcessed(state.iterations() * MessageCount);
}
BENCHMARK(BM_SortIntoLists)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
