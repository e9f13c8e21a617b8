// What counts as news after a check, and how it is told.
#include "shell/NewMail.h"

#include "records/MessageRecord.h"

#include <gtest/gtest.h>

namespace {

// Builds mail records and feeds them to a NewMailTracker as successive checks, comparing what
// counts as news, then tests the wording made from such counts. Each record starts as a TMailUnit
// and goes through RecordOf; unless told otherwise it is "clean" and dated 9:30. The tracker keeps
// state between updates, so the order of the checks decides the result. The text tests need no
// tracker and fill in the counts by hand.
MessageRecord message(const char* id, const char* address, const char* name, const char* category = "clean",
                      int hour = 9)
{
    TMailUnit unit;
    unit.Source = QStringLiteral("pop.example.org");
    unit.MessageId = QLatin1String(id);
    unit.FromAddress = QLatin1String(address);
    unit.FromName = QLatin1String(name);
    unit.Subject = QStringLiteral("Hello");
    unit.Date = QDateTime(QDate(2026, 12, 15), QTime(hour, 30));
    unit.Body = QStringLiteral("A body\r\nof two lines");
    unit.Category = QLatin1String(category);
    return RecordOf(unit);
}

// What one check found, in the order in which update() takes the lists.
struct Lists
{
    MessageRecordList tagged, permitted, spam;
};

// Two checks in a row and the news expected from the second. An empty `before` stands for a start
// without any known mail.
struct NewsCase
{
    const char* name;
    Lists before; // the check before
    Lists now;
    int tagged, permitted;
    QStringList senders;
    bool opensTagged;
};

class NewMailNews : public ::testing::TestWithParam<NewsCase>
{
};

TEST_P(NewMailNews, CountsOnlyWhatNoEarlierCheckFound)
{
    const NewsCase& c = GetParam();
    NewMailTracker tracker;
    // Only makes the earlier mail known; its own news is not looked at.
    tracker.update(c.before.tagged, c.before.permitted, c.before.spam);
    const NewMail news = tracker.update(c.now.tagged, c.now.permitted, c.now.spam);
    EXPECT_EQ(news.tagged, c.tagged);
    EXPECT_EQ(news.permitted, c.permitted);
    EXPECT_EQ(news.senders, c.senders);
    EXPECT_EQ(news.any(), c.tagged + c.permitted > 0);
    // Rows without news carry a filler value for opensTagged, so it is compared only when there is
    // something to open.
    if (news.any()) {
        EXPECT_EQ(news.opensTagged(), c.opensTagged);
    }
}

// Made when the cases are, not before main(): the record dates need the program started.
MessageRecord a()
{
    return message("<a@x>", "ann@example.org", "Ann Lee");
}
// Has no sender name, so the address must appear among the senders instead.
MessageRecord b()
{
    return message("<b@x>", "bob@example.org", "");
}
MessageRecord c()
{
    return message("<c@x>", "cy@example.org", "Cy", "listed");
}
MessageRecord d()
{
    return message("<d@x>", "dee@example.org", "Dee", "listed");
}
MessageRecord e()
{
    return message("<e@x>", "eve@example.org", "Eve", "listed");
}
MessageRecord a2()
{
    return message("<a2@x>", "ann@example.org", "Ann Lee");
} // the same sender again
MessageRecord s1()
{
    return message("<s1@x>", "spam@example.net", "Offers", "spam");
}

// Senders come from tagged mail first, then permitted. With Ann twice, Cy, Dee and Eve, Ann is
// named once and Eve falls off after three, while the counts stay 2 and 3. The same id dated 8:30
// and then 9:30 is still one message. Mail seen in the spam list is known too, which is why
// update() takes that list although it never adds to the counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewMailNews,
    ::testing::Values(
        NewsCase{"FirstCheckTellsTaggedAndPermitted",
                 {},
                 {{a(), b()}, {c()}, {s1()}},
                 2,
                 1,
                 {QStringLiteral("Ann Lee"), QStringLiteral("bob@example.org"), QStringLiteral("Cy")},
                 true},
        NewsCase{"TheSameMailAgainIsNoNews", {{a()}, {c()}, {}}, {{a()}, {c()}, {}}, 0, 0, {}, false},
        NewsCase{"LikelySpamIsNeverNews", {{a()}, {}, {}}, {{a()}, {}, {s1()}}, 0, 0, {}, false},
        NewsCase{
            "OnlyPermittedNewOpensPermitted", {{a()}, {}, {}}, {{a()}, {c()}, {}}, 0, 1, {QStringLiteral("Cy")}, false},
        NewsCase{"SendersNamedOnceAndAtMostThree",
                 {},
                 {{a(), a2()}, {c(), d(), e()}, {}},
                 2,
                 3,
                 {QStringLiteral("Ann Lee"), QStringLiteral("Cy"), QStringLiteral("Dee")},
                 true},
        NewsCase{"ReadAgainLaterIsNoNews",
                 {{message("<a@x>", "ann@example.org", "Ann Lee", "clean", 8)}, {}, {}},
                 {{a()}, {}, {}},
                 0,
                 0,
                 {},
                 false},
        NewsCase{"SpamSortedAsTaggedLaterIsNotNewMail",
                 {{}, {}, {message("<a@x>", "ann@example.org", "Ann Lee", "spam")}},
                 {{a()}, {}, {}},
                 0,
                 0,
                 {},
                 false}),
    [](const ::testing::TestParamInfo<NewsCase>& info) { return std::string(info.param.name); });

TEST(NewMailTracker, ForgetsMailThatLeftTheSources)
{
    NewMailTracker tracker;
    tracker.update({a()}, {}, {});
    // The empty check replaces what the tracker knew, so the same message counts as new when it
    // returns. Adding to a growing set of ids would give 0 below.
    tracker.update({}, {}, {}); // deleted at its source, or put on hold
    EXPECT_EQ(tracker.update({a()}, {}, {}).tagged, 1);
}

TEST(NewMailTexts, SayTheCountsAndTheSenders)
{
    NewMail news;
    news.tagged = 2;
    news.permitted = 1;
    news.senders = {QStringLiteral("Ann Lee"), QStringLiteral("bob@example.org")};
    // Tagged and permitted are added up: 2 + 1 gives 3.
    EXPECT_EQ(NewMailTexts::summary(news), QStringLiteral("3 new messages for you"));
    EXPECT_EQ(NewMailTexts::body(news),
              QStringLiteral("Tagged mail: 2 new\nPermitted mail: 1 new\nFrom: Ann Lee, bob@example.org"));
    // Leaves a total of one, for which the summary drops the number, and the body leaves out the
    // tagged line.
    news.tagged = 0;
    news.senders = {QStringLiteral("Cy")};
    EXPECT_EQ(NewMailTexts::summary(news), QStringLiteral("New mail for you"));
    EXPECT_EQ(NewMailTexts::body(news), QStringLiteral("Permitted mail: 1 new\nFrom: Cy"));
}

TEST(NewMailTexts, TrayToolTipSaysWhatGoesOn)
{
    // The arguments are tagged, permitted, whether a check is running, and the number of sources
    // that failed. Unlike the body, the tooltip keeps lines with 0 new; the checking and failure
    // lines appear only when they apply.
    EXPECT_EQ(NewMailTexts::trayToolTip(2, 0, false, 0),
              QStringLiteral("Quillet\nTagged mail: 2 new\nPermitted mail: 0 new"));
    EXPECT_EQ(NewMailTexts::trayToolTip(0, 1, true, 2),
              QStringLiteral("Quillet\nTagged mail: 0 new\nPermitted mail: 1 new\nChecking messages...\n"
                             "2 sources could not be read: open the menu to see why"));
}

} // namespace
