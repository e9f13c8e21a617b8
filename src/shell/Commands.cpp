/*
 * Builds the one list of commands that the main window turns into actions. buildTable writes most
 * rows out by hand and calls addCategory for the three category screens, whose commands differ
 * only in prefix, help texts and one command of their own. commandTable builds the list at the
 * first call and hands out the same one afterwards. The menus, panels and keys of MenuTables.cpp
 * refer to these rows by name as plain strings, so a renamed command has to be renamed there as
 * well.
 */
#include "shell/Commands.h"

namespace {

// Makes a QString from a UTF-8 literal; the short name keeps the table rows readable.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The commands of one category screen; prefix is actCheckClean, actCheckListed or actCheckSpam.
void addCategory(QList<CommandSpec>& t, const QString& prefix, const char* helpCaption, const char* helpHint,
                 int helpPicture, const char* third, const char* thirdCaption, const char* thirdHint, int thirdPicture)
{
    // Each name is the prefix, an underscore and an ending: actCheckClean gives
    // actCheckClean_Help. The prefix comes here without the underscore, while the menu tables pass
    // it with one. The endings have to stay the same for the three categories, because the menu,
    // panel and key tables join them to each prefix in the same way.
    t += {prefix + s("_Help"), s(helpCaption), s(helpHint), helpPicture};
    t += {prefix + s("_ShowList"), s("Display messages"), s("Show all messages that are part of this group"),
          Picture::List};
    t += {prefix + s("_Content"), s("Display message content"), s("Show content of a selected message"),
          Picture::Content};
    t += {prefix + s("_NextMessage"), s("Next message"), s("Proceed to the next message in the list"), Picture::Next};
    t += {prefix + s("_PrevMessage"), s("Previous message"), s("Return to the previous message in the list"),
          Picture::Prev};
    t +=
        {prefix + s("_Delete"), s("Delete selection"), s("Delete checked message(s) from the source"), Picture::Delete};
    t += {prefix + s("_Storage"), s("Put selection on hold"),
          s("Move checked messages from the source to a temporary storage for future use"), Picture::Storage};
    // The one command that differs by category. Its ending comes without the underscore, so
    // CheckEmail under actCheckClean becomes actCheckClean_CheckEmail. With it a call adds ten
    // rows in all.
    t += {prefix + s("_") + s(third), s(thirdCaption), s(thirdHint), thirdPicture};
    // The two selection commands have no hint, hence the empty string.
    t += {prefix + s("_SelectAll"), s("Select all"), QString(), Picture::SelectAll};
    t += {prefix + s("_UnselectAll"), s("Unselect all"), QString(), Picture::UnselectAll};
}

QList<CommandSpec> buildTable()
{
    using namespace Picture;
    // These rows and the ones added below can use bare picture names such as Help or List thanks
    // to the using directive above; addCategory stands outside its scope and has to write
    // Picture:: in full. An empty QString() means that the command has no hint, as with
    // actSetup_Help.
    QList<CommandSpec> t = {
        {s("actMain_Tips"), s("Help"), s("What the program is for and how it works"), Help},
        {s("actMain_Check"), s("Incoming mail"), s("Leads to a mode where you can work with incoming mail"), Incoming},
        {s("actMain_Database"), s("Mail on hold"), s("Storage of mail that has been left unprocessed"), Hold},
        {s("actMain_Mailing"), s("Mailing agents"),
         s("Specify which mailing agents and POP3 servers you would like to work with"), Agents},
        {s("actMain_EmailList"), s("Secure list"),
         s("Designate a list of senders whose e-mails will not be treated as spam"), Secure},
        {s("actMain_Help"), s("Help topics"), s("Contents of the help"), Topics},
        {s("actMain_Exit"), s("Exit"), s("End current session and quit the program"), Exit},

        {s("actSetup_Help"), s("Settings"), QString(), Help},
        {s("actSetup_Password"), s("Anti-spam tag"), s("Update your anti-spam tag"), Tag},
        {s("actSetup_UpdateWeb"), s("Post tag online"),
         s("Place your current anti-spam tag on the Internet for other people to see"), Web},
        {s("actSetup_Inform"), s("Send tag by e-mail"),
         s("Send information about your anti-spam tag to selected users from your secure list"), Send},
        {s("actSetup_Background"), s("Background checks"),
         s("Check for new messages every few minutes, from the tray, and start Quillet at login"), Receive},

        {s("actCheck_Help"), s("Incoming mail"), s("Instructions on how to work in this mode"), Help},
        {s("actCheck_Back"), s("Back to beginning"), s("Return to main menu"), Back},
        {s("actCheck_Receive"), s("Check messages"),
         s("Check for new messages, separating secure mail from likely spam"), Receive},
        {s("actCheck_Clean"), s("Tagged mail"),
         s("Leads to a section that deals with mail that contains an anti-spam tag"), Tagged},
        {s("actCheck_Listed"), s("Permitted mail"),
         s("Leads to a section that deals with mail that has been received from users on your secure list"), Permitted},
        {s("actCheck_Spam"), s("Likely spam"),
         s("Leads to a section that deals with mail that has a high chance of being spam"), Spam},
    };
    // From here on the order of the calls is the order of the rows: tagged, permitted, then likely
    // spam. The arguments after the prefix are the caption, hint and picture of the help row,
    // followed by the ending, caption, hint and picture of the category's own command.
    addCategory(t, s("actCheckClean"), "Tagged mail", "Mail that contains the anti-spam tag", Help, "CheckEmail",
                "Unlisted addresses", "Display those e-mails whose addresses are not found in the secure list",
                AddAddress);
    addCategory(t, s("actCheckListed"), "Permitted mail", "Mail that has been received from users on your secure list",
                Help, "RemoveEmail", "Remove from secure list",
                "Delete e-mail address of the selected message from the secure list", RemoveAddress);
    addCategory(t, s("actCheckSpam"), "Likely spam", "Mail that has a high chance of being spam", Help, "Email",
                "Add to secure list", "Add the e-mail address of the selected message to the secure list", AddAddress);
    // Only likely spam can be moved to a Junk folder, and addCategory has room for a single
    // command of a category's own, so this row is added by itself with the full name. It shares
    // its picture with the _Storage command.
    t += {s("actCheckSpam_MoveJunk"), s("Move to Junk folder"),
          s("Move checked messages of IMAP servers to the server's Junk folder, where every mail program sees them"),
          Picture::Storage};
    // The actLetters_ captions carry a count and start at 0. The actDB_ rows use the same endings
    // as a category but are written out, because this screen has a Back command and neither a
    // Storage command nor one of its own: its messages are on hold already. The last rows of
    // actMailing_ and actCheckPOP3List have no caption, and those with picture -1 have no picture
    // either, the same value that CommandSpec starts with.
    t += {
        {s("actLetters_Clean"), s("Tagged messages : 0"), QString(), Tagged},
        {s("actLetters_Listed"), s("Permitted messages : 0"), QString(), Permitted},
        {s("actLetters_Spam"), s("Likely spam : 0"), QString(), Spam},

        {s("actDB_Help"), s("Mail on hold"), s("Instructions on how to work in this mode"), Help},
        {s("actDB_Back"), s("Back to begining"), s("Return to main menu"), Back},
        {s("actDB_ShowList"), s("Display messages"), s("Show all messages that are part of this group"), List},
        {s("actDB_Content"), s("Display message content"), s("Show content of a selected message"), Content},
        {s("actDB_NextMessage"), s("Next message"), s("Proceed to the next message in the list"), Next},
        {s("actDB_PrevMessage"), s("Previous message"), s("Return to the previous message in the list"), Prev},
        {s("actDB_Delete"), s("Delete selection"), s("Delete checked message(s) from the source"), Delete},
        {s("actDB_SelectAll"), s("Select all"), QString(), SelectAll},
        {s("actDB_UnselectAll"), s("Unselect all"), QString(), UnselectAll},

        {s("actEmail_Help"), s("Secure list"), s("Instructions on how to work in this mode"), Help},
        {s("actEmail_Back"), s("Back to begining"), s("Retun to main menu"), Back},
        {s("actEmail_AddNew"), s("Add new e-mail"), s("Add new e-mail address to your secure list"), Add},
        {s("actEmail_Edit"), s("Edit e-mail"), s("Edit a selected e-mail address from the list"), Edit},
        {s("actEmail_Delete"), s("Delete selection"), s("Remove checked e-mail addresses from the secure list"),
         Delete},
        {s("actEmail_SendMessage"), s("Prepare message"),
         s("Send a message to all selected addresses on the secure list"), Send},
        {s("actEmail_Save"), s("Save selection on disk"),
         s("Save a list of selected e-mail addresses as a text file on your computer"), Save},
        {s("actEmail_SelectAll"), s("Select All"), QString(), SelectAll},
        {s("actEmail_UnselectAll"), s("Unselect All"), QString(), UnselectAll},

        {s("actMailing_Help"), s("Mailing agents"), s("Instructions on how to work in this mode"), Help},
        {s("actMailing_Add"), s("Add POP3 server"), s("Identify a new POP3 server that will be checked for spam"), Add},
        {s("actMailing_Edit"), s("Edit POP3 server"), s("Change the settings of a selected POP3 server"), Edit},
        {s("actMailing_Delete"), s("Remove POP3 server"), s("Delete selected POP3 server from the list"), Delete},
        {s("actMailing_Outgoing"), s("Set as outgoing agent"),
         s("Set selected mail agent as the primary program for sending out messages"), OutgoingAgent},
        {s("actMailing_Complete"), QString(), QString(), Ok},
        {s("actMailing_Cancel"), QString(), QString(), Cancel},
        {s("actMailing_CreateList"), QString(), QString(), -1},
        {s("actMailing_SaveChecked"), QString(), QString(), -1},
        {s("actCheckPOP3List"), QString(), QString(), -1},
    };
    return t;
}

} // namespace

// The static local is built once, at the first call, and lives until the program ends, so callers
// may keep the reference or pointers to its rows. Nobody can change a caption through it; a
// caption that changes while the program runs has to be set on the action.
const QList<CommandSpec>& commandTable()
{
    static const QList<CommandSpec> table = buildTable();
    return table;
}
