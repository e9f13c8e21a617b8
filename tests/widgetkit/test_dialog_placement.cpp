// The one placement rule of the dialogs: centred over the main window the first time in a run,
// at its top-left corner every later time, whatever the user did with it in between.
#include "widgetkit/DialogPlacement.h"

#include <QDialog>
#include <QMainWindow>
#include <gtest/gtest.h>

TEST(DialogPlacement, CentredFirstThenAtTheMainWindowsCorner)
{
    QMainWindow main;
    main.setGeometry(200, 150, 800, 600);
    main.show();
    QDialog dialog(&main);
    dialog.setFixedSize(392, 284);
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
