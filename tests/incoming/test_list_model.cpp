/*
 * Checks the message list at two levels: the model alone, filled from record lines, and the tree
 * view that shows it. Lines are built by the helpers, read with ReadMessageRecords and passed to
 * fill, after which rows, ticks and icons are asked for by index. The later tests measure and grab
 * real widgets, because row height and the look of a tick come out only when the view lays out and
 * paints its rows. They need a platform on which a window can be shown.
 */
#include "incoming/ui/MessageListModel.h"
#include "incoming/ui/MessageWidgets.h"
#include "records/QuilletError.h"
#include "records/RecordLine.h"
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

QString line(const QString& from, const QString& attachments = {})
{
    TMailUnit unit;
    unit.FromName = from;
    unit.Subject = "About " + from;
    unit.Attachments = attachments;
    unit.Date = QDateTime(QDate(2026, 12, 14), QTime(9, 10, 11));
    return MailUnitToStr(unit);
}

QString badDateLine()
{
    // A valid line is split and written again with one field changed, so the date is the only
    // thing wrong with it: 31.31.2026 has no such month.
    QStringList fields = SplitRecordLine(line("bad")).fields;
    fields[7] = "31.31.2026";
    RecordLineWriter writer;
    for (const QString& f : fields)
        writer.field(f);
    return writer.line();
}

TEST(MessageListModel, RowIShowsLineIWithItsTickAndPaperClip)
{
    MessageListModel model;
    QPixmap clip(16, 16);
    clip.fill(Qt::red);
    model.setAttachmentIcon(QIcon(clip));
    model.fill(ReadMessageRecords({line("Ann"), line("Bob", "2")}));

    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(1, 0).data().toString(), "Bob");
    EXPECT_EQ(model.index(1, 1).data().toString(), "About Bob");
    EXPECT_TRUE(model.index(0, 0).data(Qt::DecorationRole).isNull());
    EXPECT_FALSE(model.index(1, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);

    // A click on the check box goes through setData; so does the view's tick.
    EXPECT_TRUE(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(model.checkedRows(), QList<int>{1});
    model.setAllChecked(true);
    EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);

    // A rebuild starts every row unticked.
    model.fill(ReadMessageRecords({line("Cy")}));
    EXPECT_EQ(model.checkedRows(), QList<int>{});
    // Row 5 does not exist after the refill with one line; asking for it answers false.
    EXPECT_FALSE(model.isChecked(5));
}

TEST(MessageListModel, DateThatDoesNotReadKeepsTheRowsBeforeIt)
{
    MessageListModel model;
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // The second of three lines fails, so Ann stays, and Cy is not reached although that line is
    // good.
    EXPECT_THROW(model.fill(ReadMessageRecords({line("Ann"), badDateLine(), line("Cy")})), QuilletError);
    // The reset is finished despite the exception. Otherwise an attached view would be left
    // waiting in the middle of it.
    EXPECT_EQ(reset.count(), 1);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 0).data().toString(), "Ann");
    // The ticks must fit the one row that was kept.
    model.setChecked(0, true);
    EXPECT_TRUE(model.isChecked(0));
}

TEST(TreeMessageList, SelectsAndClearsTheCurrentRow)
{
    QTreeView view;
    TreeMessageList list(&view, QIcon());
    list.fill(ReadMessageRecords({line("Ann"), line("Bob")}));
    EXPECT_EQ(list.selectedRow(), -1);
    list.selectRow(1);
    EXPECT_EQ(list.selectedRow(), 1);
    // A row of -1 clears the selection, and the same value is returned when nothing is selected.
    list.selectRow(-1);
    EXPECT_EQ(list.selectedRow(), -1);
    EXPECT_EQ(view.model()->headerData(2, Qt::Horizontal).toString(), "Date");
}

} // namespace

// The paper clip neither makes its row taller than a row without any picture nor moves the
// names: every "From" cell keeps the clip's room.
TEST(TreeMessageList, PaperClipKeepsTheRowHeight)
{
    QPixmap clip(16, 16);
    clip.fill(Qt::red);
    QTreeView clipView;
    TreeMessageList clipped(&clipView, QIcon(clip));
    // Row 0 has the clip and row 1 the same name without it, so any difference in size could come
    // only from the picture.
    clipped.fill(ReadMessageRecords({line("Ann", "2"), line("Ann")}));
    QTreeView bare; // the same rows drawn without any picture
    MessageListModel plain;
    plain.fill(ReadMessageRecords({line("Ann"), line("Bob")}));
    bare.setModel(&plain);
    for (QTreeView* view : {&clipView, &bare}) {
        view->resize(400, 200);
        view->show();
    }
    EXPECT_EQ(clipView.sizeHintForRow(0), bare.sizeHintForRow(0));
    QAbstractItemDelegate* from = clipView.itemDelegateForColumn(0);
    ASSERT_NE(from, nullptr);
    QStyleOptionViewItem option;
    option.widget = &clipView;
    EXPECT_EQ(from->sizeHint(option, clipView.model()->index(1, 0)),
              from->sizeHint(option, clipView.model()->index(0, 0)))
        << "a name without a clip keeps the clip's room";
}

// A tick on the highlighted row looks as it does on any other row: wherever the tick changes a
// row's tick box, the highlighted row shows the very same colours.
TEST(TreeMessageList, TheHighlightedRowShowsItsTickAsClearly)
{
    QTreeView view;
    TreeMessageList list(&view, QIcon());
    list.fill(ReadMessageRecords({line("Ann"), line("Bob")}));
    view.resize(400, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    list.selectRow(1);
    // Grabs a square at the left end of the first column, as wide as the row is high, which is
    // where the tick box is drawn.
    auto tickBox = [&view](int row) {
        const QRect cell = view.visualRect(view.model()->index(row, 0));
        return view.viewport()->grab(QRect(cell.topLeft(), QSize(cell.height(), cell.height()))).toImage();
    };
    // Both rows get the same tick before either is grabbed, so the two pictures differ only by the
    // highlight.
    auto boxes = [&](bool ticked) {
        list.setChecked(0, ticked);
        list.setChecked(1, ticked);
        return std::pair{tickBox(0), tickBox(1)};
    };
    const auto [plainTicked, highlightedTicked] = boxes(true);
    const auto [plainEmpty, highlightedEmpty] = boxes(false);
    ASSERT_EQ(plainTicked.size(), highlightedTicked.size());
    bool tickSeen = false;
    // Only pixels that the tick changes on the plain row are compared. The others may show the
    // highlight's background and are allowed to differ.
    for (int y = 0; y < plainTicked.height(); ++y)
        for (int x = 0; x < plainTicked.width(); ++x)
            if (plainTicked.pixel(x, y) != plainEmpty.pixel(x, y)) {
                tickSeen = true;
                ASSERT_EQ(highlightedTicked.pixel(x, y), plainTicked.pixel(x, y)) << "at " << x << "," << y;
            }
    // If ticking changed no pixel at all, the loop would have compared nothing and the test would
    // pass without proof.
    EXPECT_TRUE(tickSeen);
}
