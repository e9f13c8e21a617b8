// The one placement rule of the dialogs: centred over the main window the first time in a run,
// at its top-left corner every later time, whatever the user did with it in between.
#include "widgetkit/DialogPlacement.h"

#include <QDialog>
#include <QMainWindow>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// The main window on the screen and a dialog of it, not shown yet.
struct MainAndDialog
{
    QMainWindow main;
    QDialog dialog{&main};
    explicit MainAndDialog(QSize dialogSize)
    {
        main.setGeometry(200, 150, 800, 600);
        main.show();
        dialog.setFixedSize(dialogSize);
    }
};

} // namespace

TEST(DialogPlacement, CentredFirstThenAtTheMainWindowsCorner)
{
    MainAndDialog f(QSize(392, 284));
    QMainWindow& main = f.main;
    QDialog& dialog = f.dialog;
    QDialog other(&main);
    other.setFixedSize(200, 100);

    placeDialog(&dialog, &main);
    EXPECT_EQ(dialog.frameGeometry().center(), main.frameGeometry().center());

    dialog.move(5, 5); // the user moved it; the next showing goes to the corner all the same
    placeDialog(&dialog, &main);
    EXPECT_EQ(dialog.pos(), main.frameGeometry().topLeft());

    main.move(300, 250);
    placeDialog(&dialog, &main);
    EXPECT_EQ(dialog.pos(), main.frameGeometry().topLeft());

    // Another dialog has its own first time.
    placeDialog(&other, &main);
    EXPECT_EQ(other.frameGeometry().center(), main.frameGeometry().center());
}

// The windows the user may leave where they like: where it was left, but never partly off the
// screen after it has grown there.
TEST(DialogPlacement, CentredFirstThenWhereItWasLeftOnTheScreen)
{
    MainAndDialog f(QSize(320, 174));
    QMainWindow& main = f.main;
    QDialog& dialog = f.dialog;

    placeWhereLeft(&dialog, &main);
    EXPECT_EQ(dialog.frameGeometry().center(), main.frameGeometry().center());

    dialog.move(40, 30);
    placeWhereLeft(&dialog, &main);
    EXPECT_EQ(dialog.pos(), QPoint(40, 30));

    const QRect screen = dialog.screen()->availableGeometry();
    dialog.move(screen.bottomRight() - QPoint(100, 50));
    placeWhereLeft(&dialog, &main);
    EXPECT_EQ(dialog.frameGeometry().bottomRight(), screen.bottomRight());
}
