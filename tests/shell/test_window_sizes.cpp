// The main window's size as the close step writes it and the opening step reads it back.
#include "records/QuilletError.h"
#include "records/Settings.h"
#include "shell/WindowSizes.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A case that fails shows how far reading got: a bad width stops it before the height is looked
// at, so 700 is not taken, while a bad height leaves the width of 800 already stored. An empty
// value counts as bad, not as missing.
TEST(WindowSizes, StoredSizeIsReadWidthFirstAndAMissingOneIsAsDesigned)
{
    const struct
    {
        QStringList settings;
        QSize size;
        std::optional<QString> error;
    } cases[] = {
        {{}, MainWindowMinimum, {}},
        {{"IniWidth=800", "IniHeight=700"}, {800, 700}, {}},
        {{"iniheight=500", "INIWIDTH=900"}, {900, 500}, {}}, // keys without regard to case
        {{"IniWidth=800"}, {800, 460}, {}},
        {{"IniHeight=300"}, {600, 300}, {}}, // the window's minimum is the frame's business
        {{"IniWidth=wide", "IniHeight=700"}, MainWindowMinimum, "'wide' is not a valid integer value."},
        {{"IniWidth=800", "IniHeight=tall"}, {800, 460}, "'tall' is not a valid integer value."},
        {{"IniWidth=", "IniHeight=700"}, MainWindowMinimum, "'' is not a valid integer value."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings.join(u',').toStdString());
        // Starts each case from the designed size, because reading changes only the sides it
        // finds: "IniHeight=300" alone gives 600 by 300.
        QSize size = MainWindowMinimum;
        std::optional<QString> error;
        try {
            readStoredWindowSize(c.settings, size);
        } catch (const QuilletError& e) {
            error = e.message();
        }
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(error, c.error);
    }
}

// The old "iniwidth=1" is replaced where it stands and takes the spelling IniWidth, the absent
// height is appended at the end, and unrelated entries keep their places.
TEST(WindowSizes, WhatTheCloseStepStoresTheOpeningStepReads)
{
    QStringList settings{"Outgoing=x", "iniwidth=1", "Other=y"};
    storeWindowSize(settings, {1020, 730});
    EXPECT_EQ(settings, (QStringList{"Outgoing=x", "IniWidth=1020", "Other=y", "IniHeight=730"}));
    QSize size = MainWindowMinimum;
    readStoredWindowSize(settings, size);
    EXPECT_EQ(size, QSize(1020, 730));
}

} // namespace
