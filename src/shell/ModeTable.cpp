/*
 * Holds the fixed rows that say what the main window shows in each screen mode, and finds one by
 * name. Rows are built by two helpers, one for a mode that sets up a whole screen and one for a
 * step inside a screen. A lookup walks the rows from the top and returns a copy of the match, so
 * callers can keep it.
 */
#include "shell/ModeTable.h"

namespace {

// The title alone may be passed empty, as the main mode does, and then the one on show stays. The
// other parts are set each time, even to false.
ModeScreen full(const QString& mode, const QString& panels, int page, std::optional<QString> title, bool top,
                bool bottom, const QStringList& menus)
{
    return {mode, panels, page, std::move(title), top, bottom, menus};
}

// A sub-mode inside a screen: only the page and the top bar change.
ModeScreen sub(const QString& mode, int page, bool top)
{
    return {mode, std::nullopt, page, std::nullopt, top, std::nullopt, std::nullopt};
}

} // namespace

const QList<ModeScreen>& modeTable()
{
    // Built on the first call and shared by later ones. Mode names must stay unique, since a
    // lookup stops at the first match. The receive row sets nothing, so it is a known mode that
    // leaves the screen alone.
    static const QList<ModeScreen> table = {
        full(Mode::Main, Panels::MainMenu, Page::Home, std::nullopt, false, false, {QStringLiteral("menuCP")}),
        full(Mode::MailServers, Panels::SetupMailing, Page::MailSources, QStringLiteral("MAIL AGENTS AND POP3 SERVERS"),
             true, true, {QStringLiteral("menuPOP3")}),
        full(Mode::Clean, Panels::CheckClean, Page::TaggedList, QStringLiteral("TAGGED MESSAGES"), true, false,
             {QStringLiteral("menuNewIn"), QStringLiteral("menuMsgClean")}),
        sub(Mode::CleanList, Page::TaggedList, true),
        sub(Mode::CleanItem, Page::TaggedMessage, false),
        full(Mode::Listed, Panels::CheckListed, Page::PermittedList, QStringLiteral("PERMITTED MESSAGES"), true, false,
             {QStringLiteral("menuNewIn"), QStringLiteral("menuMsgList")}),
        sub(Mode::ListedList, Page::PermittedList, true),
        sub(Mode::ListedItem, Page::PermittedMessage, false),
        full(Mode::SpamList, Panels::CheckSpam, Page::SpamList, QStringLiteral("LIKELY SPAM"), true, false,
             {QStringLiteral("menuNewIn"), QStringLiteral("menuMsgSpam")}),
        sub(Mode::SpamItem, Page::SpamMessage, false),
        full(Mode::ArcList, Panels::DB, Page::HoldList, QStringLiteral("MESSAGES ON HOLD"), true, false,
             {QStringLiteral("menuStore")}),
        sub(Mode::ArcItem, Page::HoldMessage, false),
        full(Mode::EmailList, Panels::Email, Page::SecureList, QStringLiteral("SECURE LIST"), true, false,
             {QStringLiteral("menuEmails")}),
        {Mode::Receive, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    return table;
}

std::optional<ModeScreen> modeScreen(const QString& mode)
{
    for (const ModeScreen& row : modeTable())
        if (row.mode == mode)
            return row;
    return std::nullopt;
}
