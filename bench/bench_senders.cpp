// The sender commands over large lists: Remove from secure list with many ticked messages, the
// pick list of Unlisted addresses with thousands of senders, and the tag history dialog with
// thousands of earlier tags (filled, then its ticked rows deleted).
#include "OffscreenMain.h"
#include "incoming/SenderActions.h"
#include "records/Settings.h"
#include "records/Store.h"
#include "records/TMailUnit.h"
#include "settings/SettingsDialogs.h"
#include "settings/TagController.h"
#include "settings/ui/CheckListModel.h"
#include "settings/ui/EmailDialogs.h"
#include "settings/ui/TagDialogs.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <numeric>

namespace {

class SilentDialogs : public UserDialogs
{
public:
    QString GetAnswer(const QString&, const QString&, const QString&) override { return Box::AnswerOk; }
    void showLoading(const QString&) override {}
    void closeLoading() override {}
};

// Every row ticked: the list view's part that the sender commands read.
class AllTicked : public MessageListView
{
public:
    void fill(const MessageRecordList& messages) override { m_rows = int(messages.size()); }
    int rowCount() const override { return m_rows; }
    bool isChecked(int) const override { return true; }
    void setChecked(int, bool) override {}
    void setAllChecked(bool) override {}
    QList<int> checkedRows() const override
    {
        QList<int> rows(m_rows);
        std::iota(rows.begin(), rows.end(), 0);
        return rows;
    }
    int selectedRow() const override { return -1; }
    void selectRow(int) override {}
    void giveFocus() override {}

private:
    int m_rows = 0;
};

class NoPage : public MessagePage
{
public:
    void show(const QString&, const QString&, const QString&) override {}
    bool isChecked() const override { return false; }
    void setChecked(bool) override {}
};

class Views : public IncomingViews
{
public:
    MessageListView& list(ViewKind kind) override { return m_lists[int(kind)]; }
    MessagePage& page(ViewKind) override { return m_page; }

private:
    AllTicked m_lists[4];
    NoPage m_page;
};

// The pick list as the window fills it, answered at once with every tick as shown.
class FillingPickList : public PickList
{
public:
    explicit FillingPickList(TformEmailList& dialog) : m_dialog(dialog) {}
    std::optional<QList<bool>> pick(const QString&, const QStringList& captions, const QList<PickRow>& rows) override
    {
        CheckListModel* model = m_dialog.rows();
        model->setRows({});
        model->setCaptions(captions);
        for (const PickRow& row : rows)
            model->appendRow(row.caption, row.detail, row.checked);
        return model->ticks();
    }

private:
    TformEmailList& m_dialog;
};

MessageRecord message(int i, int senders)
{
    TMailUnit unit;
    unit.Source = QStringLiteral("pop.example.org");
    unit.MessageId = QStringLiteral("<%1@example.org>").arg(i);
    unit.FromAddress = QStringLiteral("sender%1@example.org").arg(i % senders);
    unit.FromName = QStringLiteral("Sender %1").arg(i % senders);
    unit.Subject = QStringLiteral("Subject number %1").arg(i);
    unit.Body = QStringLiteral("A body of a few lines.\r\nSecond line.\r\n").repeated(10);
    unit.Date = QDateTime(QDate(2026, 12, 14), QTime(9, 0));
    unit.Category = CategoryListed;
    return RecordOf(unit);
}

QStringList secureLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(MakeSecureLine(QStringLiteral("sender%1@example.org").arg(i), QStringLiteral("Sender %1").arg(i)));
    return lines;
}

struct Fixture
{
    QTemporaryDir dir;
    RunState state;
    SilentDialogs dialogs;
    Views views;
    Fixture() { state.SecureListPath = dir.filePath(QStringLiteral("secure.vdb")); }
};

// `range(0)` permitted messages from `range(1)` senders, on a secure list of `range(2)` addresses
// (the senders first), every message ticked and removed from the list.
void BM_RemoveFromSecureList(benchmark::State& state)
{
    const int messages = int(state.range(0));
    const int senders = int(state.range(1));
    Fixture f;
    for (int i = 0; i < messages; ++i)
        f.state.PermittedList.append(message(i, senders));
    f.views.list(ViewKind::Listed).fill(f.state.PermittedList);
    const QStringList listed = secureLines(int(state.range(2)));
    FillingPickList* none = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        SaveStore(f.state.SecureListPath, listed);
        state.ResumeTiming();
        SenderActions(f.state, f.dialogs, f.views, *none).removeFromSecureList();
    }
    QStringList left;
    LoadStore(f.state.SecureListPath, left);
    state.counters["left"] = double(left.size());
}
BENCHMARK(BM_RemoveFromSecureList)
    ->Args({2000, 1000, 1000})
    ->Args({10000, 5000, 5000})
    ->Args({50000, 10000, 10000})
    ->Args({50000, 1000, 10000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Unlisted addresses: `range(0)` tagged messages of as many senders, none listed, every row
// offered and added.
void BM_UnlistedAddressesPickList(benchmark::State& state)
{
    const int messages = int(state.range(0));
    Fixture f;
    for (int i = 0; i < messages; ++i)
        f.state.TaggedList.append(message(i, messages));
    TformEmailList dialog(nullptr);
    FillingPickList pick(dialog);
    for (auto _ : state) {
        state.PauseTiming();
        SaveStore(f.state.SecureListPath, {});
        f.state.SecureList.clear();
        state.ResumeTiming();
        SenderActions(f.state, f.dialogs, f.views, pick).unlistedAddresses();
    }
    state.counters["listed"] = double(f.state.SecureList.size());
}
BENCHMARK(BM_UnlistedAddressesPickList)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The tag dialog answered as soon as it shows: its history of `range(0)` tags is filled (and,
// with range(1), every row ticked and deleted) before the dialog is closed.
void BM_TagHistoryDialog(benchmark::State& state)
{
    const int tags = int(state.range(0));
    const bool deleteAll = state.range(1) != 0;
    Fixture f;
    TformChangePassword dialog(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        f.state.TagHistoryList.clear();
        for (int i = 0; i < tags; ++i)
            f.state.TagHistoryList.append(QStringLiteral("earlier tag %1").arg(i));
        TagDialogSession session(f.state, f.dialogs, QStringLiteral("tulip"));
        state.ResumeTiming();
        QTimer::singleShot(0, &dialog, [&] {
            if (deleteAll) {
                auto* view = dialog.findChild<QTableView*>();
                auto* model = static_cast<QStandardItemModel*>(view->model());
                for (int row = 0; row < model->rowCount(); ++row)
                    model->item(row)->setCheckState(Qt::Checked);
                dialog.findChild<QAbstractButton*>(QStringLiteral("lbChangePsw_Delete"))->click();
            }
            static_cast<QDialog&>(dialog).reject();
        });
        dialog.run(session);
    }
    state.counters["left"] = double(f.state.TagHistoryList.size());
}
BENCHMARK(BM_TagHistoryDialog)
    ->Args({1000, 0})
    ->Args({5000, 0})
    ->Args({20000, 0})
    ->Args({5000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
