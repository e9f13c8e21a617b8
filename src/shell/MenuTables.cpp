/*
 * Holds the layout of the main window as data: which commands stand in which menu, pop-up and
 * panel, which help topic belongs to which help command, and which key runs which command on which
 * page. Rows name commands by the strings of commandTable, often joined from a prefix and an
 * ending. Each table is built at its first call from the row lists above it and then shared. The
 * functions at the end look up keys, name menu items and choose the letters to underline.
 */
#include "shell/MenuTables.h"
#include "shell/ModeTable.h"

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A default row stands for a dividing line. It has to stay above the lists that copy it, since
// constants of one file are initialised from top to bottom.
const MenuRow Separator;

// Here the prefix includes its underscore: "actSetup_" with Help and Password gives actSetup_Help
// and actSetup_Password, in the order of the endings.
QStringList commands(const char* prefix, const QStringList& endings)
{
    QStringList out;
    for (const QString& e : endings)
        out += s(prefix) + e;
    return out;
}

// The items shared by a category's menu and pop-up; the seventh is the category's own.
QList<MenuRow> categoryRows(const char* prefix, const char* seventhCaption, const char* seventhEnding)
{
    const QString p = s(prefix);
    // Ten commands in two groups: seven that act on messages, at positions 0 to 6, then the
    // separator at 7, then the two that select. spamRows relies on these positions.
    return {{s("Display messages"), p + s("ShowList")},     {s("Display message content"), p + s("Content")},
            {s("Next message"), p + s("NextMessage")},      {s("Previous message"), p + s("PrevMessage")},
            {s("Delete selection"), p + s("Delete")},       {s("Put selection on hold"), p + s("Storage")},
            {s(seventhCaption), p + s(seventhEnding)},      Separator,
            {s("Select all messages"), p + s("SelectAll")}, {s("Unselect all messages"), p + s("UnselectAll")}};
}

// The Likely spam's menu: the category's items and the move of IMAP mail to its Junk folder.
QList<MenuRow> spamRows()
{
    QList<MenuRow> rows = categoryRows("actCheckSpam_", "Add to secure list", "Email");
    // Position 7 is the separator, so the new row lands right after "Add to secure list" and the
    // separator moves to 8. Adding or removing a row in the first group of categoryRows means
    // changing this number.
    rows.insert(7, {s("Move to Junk folder"), s("actCheckSpam_MoveJunk")});
    return rows;
}

// This list and the two below serve both a menu and a pop-up, so a row added here shows up in
// both. They are filled during static initialisation, so menuTable and popupTable must not be
// called from the initialiser of a global in another file, which could run earlier and copy empty
// lists.
const QList<MenuRow> MailingRows = {{s("Add POP3 server"), s("actMailing_Add")},
                                    {s("Edit POP3 server"), s("actMailing_Edit")},
                                    {s("Remove POP3 server"), s("actMailing_Delete")},
                                    {s("Set as outgoing agent"), s("actMailing_Outgoing")},
                                    Separator,
                                    {s("Complete"), s("actMailing_Complete")},
                                    {s("Cancel"), s("actMailing_Cancel")}};

const QList<MenuRow> EmailRows = {
    {s("Back to begining"), s("actEmail_Back")},      Separator,
    {s("Add new e-mail"), s("actEmail_AddNew")},      {s("Edit e-mail"), s("actEmail_Edit")},
    {s("Delete selection"), s("actEmail_Delete")},    {s("Prepare message"), s("actEmail_SendMessage")},
    {s("Save selection on disk"), s("actEmail_Save")}};

// menuTable changes the captions at positions 2 and 3, counting the separator at 1; keep these two
// rows in place or change the numbers there.
const QList<MenuRow> HoldRows = {
    {s("Back to begining"), s("actDB_Back")},         Separator,
    {s("Display messages"), s("actDB_ShowList")},     {s("Display message content"), s("actDB_Content")},
    {s("Next message"), s("actDB_NextMessage")},      {s("Previous message"), s("actDB_PrevMessage")},
    {s("Delete selection"), s("actDB_Delete")},       Separator,
    {s("Select all messages"), s("actDB_SelectAll")}, {s("Unselect all messages"), s("actDB_UnselectAll")}};

} // namespace

// Keeps the command's ending from its first underscore on: menuMain with actMain_Check gives
// menuMain_Check. The command's own prefix is lost, so one menu must not hold two commands with
// the same ending; actMain_Help and actSetup_Help would both become menuMain_Help.
QString menuItemName(const QString& itemPrefix, const QString& command)
{
    return itemPrefix + command.mid(command.indexOf(QLatin1Char('_')));
}

const QList<MenuSpec>& menuTable()
{
    static const QList<MenuSpec> table = [] {
        // A copy, so that the captions changed below stay out of the pop-up, which takes HoldRows
        // as it is.
        QList<MenuRow> hold = HoldRows;
        hold[2].caption = s("Display of messages"); // the menu's own spellings
        hold[3].caption = s("Dsplay message content");
        return QList<MenuSpec>{
            {s("menuCP"),
             s("Control"),
             s("menuMain"),
             {{s("Incoming mail"), s("actMain_Check")},
              {s("Mail on hold"), s("actMain_Database")},
              {s("Mailing agents"), s("actMain_Mailing")},
              {s("Secure list"), s("actMain_EmailList")},
              Separator,
              {s("Anti-spam tag"), s("actSetup_Password")},
              {s("Post tag online"), s("actSetup_UpdateWeb")},
              {s("Send tag by e-mail"), s("actSetup_Inform")},
              {s("Background checks..."), s("actSetup_Background")},
              Separator,
              {s("Exit"), s("actMain_Exit")}}},
            {s("menuNewIn"),
             s("Incoming mail"),
             s("menuNewIn"),
             {{s("Back to begining"), s("actCheck_Back")},
              Separator,
              {s("Check messages"), s("actCheck_Receive")},
              {s("Tagged mail"), s("actCheck_Clean")},
              {s("Permitted mail"), s("actCheck_Listed")},
              {s("Likely spam"), s("actCheck_Spam")}}},
            {s("menuMsgClean"), s("Tagged mail"), s("menuMsgClean"),
             categoryRows("actCheckClean_", "Unlisted addresses", "CheckEmail")},
            {s("menuMsgList"), s("Permitted mail"), s("menuMsgList"),
             categoryRows("actCheckListed_", "Remove from secure list", "RemoveEmail")},
            {s("menuMsgSpam"), s("Likely spam"), s("menuMsgSpam"), spamRows()},
            {s("menuStore"), s("Mail on hold"), s("menuStore"), hold},
            {s("menuPOP3"), s("Mailing agents"), s("menuPOP3"), MailingRows},
            {s("menuEmails"), s("Secure list"), s("menuEmails"), EmailRows},
        };
    }();
    return table;
}

const QList<PopupSpec>& popupTable()
{
    // The tagged and permitted pop-ups reuse the rows of their menus, but the one for likely spam
    // is written out, with its own captions and order. A command added to spamRows therefore has
    // to be added here too. The secure list's pop-up takes EmailRows and adds the two selection
    // commands that its menu lacks.
    static const QList<PopupSpec> table = {
        {s("popMenuMail"), s("popMail"), MailingRows, {s("lvPOP3_List")}},
        {s("popMenuClean"),
         s("popClean"),
         categoryRows("actCheckClean_", "Unlisted addresses", "CheckEmail"),
         {s("lvMsgClean_List"), pageObjectName(Page::TaggedMessage)}},
        {s("popMenuListed"),
         s("popListed"),
         categoryRows("actCheckListed_", "Remove from secure list", "RemoveEmail"),
         {s("lvMsgListed_List"), pageObjectName(Page::PermittedMessage)}},
        {s("popMenuSpam"),
         s("popSpam"),
         {{s("Delete messages"), s("actCheckSpam_Delete")},
          {s("Move to storage"), s("actCheckSpam_Storage")},
          {s("Move to Junk folder"), s("actCheckSpam_MoveJunk")},
          {s("Show list of messages"), s("actCheckSpam_ShowList")},
          {s("Show message content"), s("actCheckSpam_Content")},
          {s("Previous message"), s("actCheckSpam_PrevMessage")},
          {s("Next message"), s("actCheckSpam_NextMessage")},
          {s("Add e-mail into list"), s("actCheckSpam_Email")},
          Separator,
          {s("Select all messages"), s("actCheckSpam_SelectAll")},
          {s("Unselect all messages"), s("actCheckSpam_UnselectAll")}},
         {s("lvMsgSpam_List"), pageObjectName(Page::SpamMessage)}},
        {s("popMenuArc"), s("popArc"), HoldRows, {s("lvMsgArc_List"), s("rtfMsgArc_Text"), s("rtfMsgArc_Html")}},
        {s("popMenuEmails"),
         s("popEmails"),
         EmailRows
             + QList<MenuRow>{Separator,
                              {s("Select all"), s("actEmail_SelectAll")},
                              {s("Unselect all"), s("actEmail_UnselectAll")}},
         {s("lvEmail_List")}},
    };
    return table;
}

const QList<PanelSpec>& panelTable()
{
    // The endings that the three category panels share. The panel of mail on hold takes the first
    // five with mid(0, 5), which leaves out Storage because there is no actDB_Storage command;
    // Storage has to stay last for this to work.
    const QStringList viewer = {s("ShowList"),    s("Content"), s("NextMessage"),
                                s("PrevMessage"), s("Delete"),  s("Storage")};
    // The three category panels that the incoming mail panel and the counters are both listed for.
    const QStringList incoming = {Panels::CheckClean, Panels::CheckListed, Panels::CheckSpam};
    // Panels show a selection of the commands: actSetup_Background and actCheckSpam_MoveJunk, for
    // example, are found in the menus but not here. The counters panel spells out its names
    // because they have two prefixes, and commands() can join only one.
    static const QList<PanelSpec> table = {
        {s("panMainMenu_Main"),
         commands("actMain_",
                  {s("Tips"), s("Check"), s("Database"), s("Mailing"), s("EmailList"), s("Help"), s("Exit")}),
         PanelLook::Standard,
         {Panels::MainMenu}},
        {s("panMainMenu_Settings"),
         commands("actSetup_", {s("Help"), s("Password"), s("UpdateWeb"), s("Inform")}),
         PanelLook::Headerless,
         {Panels::MainMenu}},
        {s("panIncoming"),
         commands("actCheck_", {s("Help"), s("Back"), s("Receive"), s("Clean"), s("Listed"), s("Spam")}),
         PanelLook::Standard, incoming},
        {s("panHold"),
         commands("actDB_", QStringList{s("Help"), s("Back")} + viewer.mid(0, 5)),
         PanelLook::Standard,
         {Panels::DB}},
        {s("panSecure"),
         commands("actEmail_",
                  {s("Help"), s("Back"), s("AddNew"), s("Edit"), s("Delete"), s("SendMessage"), s("Save")}),
         PanelLook::Standard,
         {Panels::Email}},
        {s("panMailing"),
         commands("actMailing_", {s("Help"), s("Add"), s("Edit"), s("Delete"), s("Outgoing")}),
         PanelLook::Standard,
         {Panels::SetupMailing}},
        {s("panTagged"),
         commands("actCheckClean_", QStringList{s("Help")} + viewer + QStringList{s("CheckEmail")}),
         PanelLook::Category,
         {Panels::CheckClean}},
        {s("panPermitted"),
         commands("actCheckListed_", QStringList{s("Help")} + viewer + QStringList{s("RemoveEmail")}),
         PanelLook::Category,
         {Panels::CheckListed}},
        {s("panSpam"),
         commands("actCheckSpam_", QStringList{s("Help")} + viewer + QStringList{s("Email")}),
         PanelLook::Category,
         {Panels::CheckSpam}},
        {s("panCounters"),
         {s("actMain_Help"), s("actLetters_Clean"), s("actLetters_Listed"), s("actLetters_Spam")},
         PanelLook::Counters,
         incoming},
    };
    return table;
}

const QList<QPair<QString, QString>>& helpTopicTable()
{
    // Pairs each help command with its topic. The main screen has two: actMain_Tips, which F1 also
    // runs on that screen, and actMain_Help for the list of contents.
    static const QList<QPair<QString, QString>> table = {
        {s("actMain_Tips"), s("IDH_01_ProgramObjective")},
        {s("actMain_Help"), s("IDH_ContentList")},
        {s("actSetup_Help"), s("IDH_08_Installation")},
        {s("actCheck_Help"), s("IDH_D1_CheckIncomings")},
        {s("actCheckClean_Help"), s("IDH_E1_TaggedMessages")},
        {s("actCheckListed_Help"), s("IDH_F1_PermitMessages")},
        {s("actCheckSpam_Help"), s("IDH_G1_SpamMessages")},
        {s("actDB_Help"), s("IDH_H1_HoldMessages")},
        {s("actEmail_Help"), s("IDH_B1_SecureList")},
        {s("actMailing_Help"), s("IDH_A1_ConfiguringPOP3servers")},
    };
    return table;
}

namespace {

// (page, command) for the list and the message page of each category: prefix + ending.
QList<QPair<int, QString>> onCategories(const char* ending, bool withHold)
{
    // Gives two rows for each category, the list page before the message page, both with the same
    // command. "Delete" yields eight rows with the hold pages and six without, among them
    // actCheckClean_Delete for both tagged pages.
    QList<QPair<int, QString>> rows;
    const struct
    {
        int list, message;
        const char* prefix;
    } categories[] = {{Page::TaggedList, Page::TaggedMessage, "actCheckClean_"},
                      {Page::PermittedList, Page::PermittedMessage, "actCheckListed_"},
                      {Page::SpamList, Page::SpamMessage, "actCheckSpam_"},
                      {Page::HoldList, Page::HoldMessage, "actDB_"}};
    for (const auto& c : categories) {
        if (!withHold && c.list == Page::HoldList)
            continue;
        rows.append({c.list, s(c.prefix) + s(ending)});
        rows.append({c.message, s(c.prefix) + s(ending)});
    }
    return rows;
}

} // namespace

const QList<KeyRow>& keyTable()
{
    // Each key gets a list of pages with the command it runs there. A page should appear once at
    // most under a key, because keyCommand stops at the first match.
    static const QList<KeyRow> table = [] {
        QList<QPair<int, QString>> remove = onCategories("Delete", true);
        // The secure list and the mail sources have no message page, so each adds a single row.
        remove += {{Page::SecureList, s("actEmail_Delete")}, {Page::MailSources, s("actMailing_Delete")}};
        QList<QPair<int, QString>> selectAll = onCategories("SelectAll", true);
        selectAll += {Page::SecureList, s("actEmail_SelectAll")};
        QList<QPair<int, QString>> check;
        // Only the page numbers are wanted here, so the ending is empty and the joined name is
        // dropped. All six category pages run the same command, and the hold pages are left out.
        for (const auto& row : onCategories("", false))
            check.append({row.first, s("actCheck_Receive")});
        QList<QPair<int, QString>> help = onCategories("Help", true);
        help += {{Page::Home, s("actMain_Tips")},
                 {Page::MailSources, s("actMailing_Help")},
                 {Page::SecureList, s("actEmail_Help")}};
        // Back: from a message to its list, from a list to the main screen.
        QList<QPair<int, QString>> back;
        // onCategories returns list pages too, and the test keeps just the message pages. ShowList
        // is the command that leads from a message to its list, so Esc on the tagged message page
        // runs actCheckClean_ShowList.
        for (const auto& row : onCategories("ShowList", true))
            if (row.first == Page::TaggedMessage || row.first == Page::PermittedMessage
                || row.first == Page::SpamMessage || row.first == Page::HoldMessage)
                back.append(row);
        // The three category lists share actCheck_Back, as the categories have no Back command of
        // their own; the hold and secure lists do.
        back += {{Page::TaggedList, s("actCheck_Back")},
                 {Page::PermittedList, s("actCheck_Back")},
                 {Page::SpamList, s("actCheck_Back")},
                 {Page::HoldList, s("actDB_Back")},
                 {Page::SecureList, s("actEmail_Back")}};
        return QList<KeyRow>{
            {s("Del"), s("Delete selection"), remove},
            {s("Ctrl+A"), s("Select all"), selectAll},
            {s("F5"), s("Check messages"), check},
            {s("F1"), s("Help on the screen on show"), help},
            {s("Esc"), s("Back, from a message to its list and from a list to the main screen"), back},
        };
    }();
    return table;
}

// Returns an empty string when the key has no command on this page, as for F5 on the secure list.
QString keyCommand(const KeyRow& row, int page)
{
    for (const auto& [onPage, command] : row.commands)
        if (onPage == page)
            return command;
    return {};
}

// Looks the command up without regard to the page: actCheckClean_ShowList gives Esc, though Esc
// runs it only on the message page. A command listed on several pages, such as actCheck_Receive,
// still gives one key, F5. Without a key, as for actMain_Exit, the result is empty. The search
// runs to the end, so should a command ever stand under two keys, the later row wins.
QString keyForCommand(const QString& command)
{
    QString key;
    for (const KeyRow& row : keyTable())
        for (const auto& onPage : row.commands)
            if (onPage.second == command)
                key = row.key;
    return key;
}

// Puts & before a letter that no earlier caption has taken. The caller passes the same used string
// for all captions that must not share a letter, starting with an empty one, and each call adds
// the letter it picks. With "im" taken, "Mailing agents" becomes "Mailing &agents" and used grows
// to "ima".
QString withMnemonic(const QString& caption, QString& used)
{
    // Claims the letter as well as testing it, so it must be called last in the condition below,
    // once the position is known to be allowed. Letters are kept in lower case, so M and m count
    // as one; spaces and punctuation are never picked.
    auto take = [&](qsizetype i) {
        const QChar c = caption[i].toLower();
        if (!caption[i].isLetterOrNumber() || used.contains(c))
            return false;
        used += c;
        return true;
    };
    // The first pass tries only the starts of words, the second every position. With "m" taken,
    // "Mail" finds nothing in the first pass and becomes "M&ail" in the second. A hyphen does not
    // start a word: in "Anti-spam tag" the first pass tries A and t, not s.
    for (bool wordStartsOnly : {true, false})
        for (qsizetype i = 0; i < caption.size(); ++i)
            if ((!wordStartsOnly || i == 0 || caption[i - 1].isSpace()) && take(i))
                return caption.left(i) + QLatin1Char('&') + caption.mid(i);
    // Every letter is taken or the caption is empty: it goes back without a mnemonic, and used
    // stays as it was.
    return caption;
}
