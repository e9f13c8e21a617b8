// Filling a category list view of 100,000 rows by the row rule, as after a check: the model
// is rebuilt from the messages and the view, shown on the offscreen platform, lays out and paints.
#include "OffscreenMain.h"
#include "incoming/ui/MessageWidgets.h"
#include "records/MessageRecord.h"
#include <QApplication>
#include <QTreeView>
#include <benchmark/benchmark.h>

namespace {

constexpr int RowCount = 100000;

const MessageRecordList& messages()
{
    static const MessageRecordList l = [] {
        MessageRecordList result;
        result.reserve(RowCount);
        for (int i = 0; i < RowCount; ++i) {
            TMailUnit unit;
            unit.Source = QStringLiteral("pop.example.org");
            unit.MessageId = QStringLiteral("<%1@example.org>").arg(i);
            unit.FromAddress = QStringLiteral("sender%1@example.org").arg(i);
            unit.FromName = QStringLiteral("Sender %1").arg(i);
            unit.Subject = QStringLiteral("Subject number %1").arg(i);
            unit.Body = QStringLiteral("A body of a few lines.\r\nSecond line.\r\n").repeated(20);
            unit.Attachments = i % 10 == 0 ? QStringLiteral("1") : QString();
            unit.Date = QDateTime(QDate(2026, 12, 14), QTime(9, 0).addSecs(i % 86400));
            unit.Category = CategorySpam;
            result.append(RecordOf(unit));
        }
        return result;
    }();
    return l;
}

void BM_FillCategoryView(benchmark::State& state)
{
    QTreeView view;
    view.resize(800, 600);
    view.show();
    TreeMessageList list(&view, QIcon());
    messages();
    for (auto _ : state) {
        list.fill(messages());
        view.repaint(); // lays out and paints the rows on show
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(list.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_FillCategoryView)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ticking every row and reading the ticked rows back, as Select all then Delete selection do.
void BM_SelectAllAndCollect(benchmark::State& state)
{
    QTreeView view;
    view.resize(800, 600);
    view.show();
    TreeMessageList list(&view, QIcon());
    list.fill(messages());
    for (auto _ : state) {
        list.setAllChecked(true);
        view.repaint();
        benchmark::DoNotOptimize(list.checkedRows().size());
    }
}
BENCHMARK(BM_SelectAllAndCollect)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
