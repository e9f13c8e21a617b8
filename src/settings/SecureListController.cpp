/*
 * Runs the secure list screen by keeping three things in step: the list in m_state, its file and
 * the rows of the view. enter() loads the list and has to come before the other commands. edit()
 * and remove() work on the chosen entry, while saveSelection() works on the ticked rows. add() and
 * edit() both go through store(), which checks the entry, changes the list and writes the file,
 * and showRows() then redraws the view.
 */
#include "settings/SecureListController.h"
#include "records/RecordLine.h"
#include "records/Settings.h"
#include "records/Store.h"
#include "screens/ScreenModes.h"
#include "settings/SecureListTexts.h"

#include <QDir>

SecureListController::SecureListController(RunState& state, UserDialogs& dialogs, SettingsDialogs& settingsDialogs,
                                           Screen& screen, SecureListView& view)
    : m_state(state), m_dialogs(dialogs), m_settingsDialogs(settingsDialogs), m_screen(screen), m_view(view)
{
}

void SecureListController::enter()
{
    m_screen.enterMode(Mode::EmailList);
    m_state.SelectedIndex = -1;
    // Emptied before the load, so lines from an earlier visit cannot linger if the load brings
    // nothing.
    m_state.SecureList.clear();
    m_view.fill({});
    LoadStore(m_state.SecureListPath, m_state.SecureList);
    showRows(-1);
}

void SecureListController::back()
{
    m_screen.enterMode(Mode::Main);
}

void SecureListController::add()
{
    SettingsDialogs::EmailEntry entry;
    if (!m_settingsDialogs.editEmail(SecureListTexts::AddTitle, entry))
        return;
    // A new line goes to the end, so the chosen index still names the same entry and its highlight
    // comes back after the redraw.
    if (store(entry, -1))
        showRows(chosenRow());
}

void SecureListController::edit()
{
    const int row = chosenRow();
    if (row < 0) {
        m_dialogs.refuse(SecureListTexts::NoneToEdit);
        return;
    }
    const QString& line = m_state.SecureList.at(row);
    SettingsDialogs::EmailEntry entry{SecureAddress(line), SecureName(line)};
    if (!m_settingsDialogs.editEmail(SecureListTexts::EditTitle, entry))
        return;
    if (store(entry, row))
        showRows(row);
}

void SecureListController::remove()
{
    const int row = chosenRow();
    if (row < 0) {
        m_dialogs.refuse(SecureListTexts::NoneToDelete);
        return;
    }
    if (!m_dialogs.confirm(SecureListTexts::ConfirmDelete))
        return;
    m_state.SecureList.removeAt(row);
    SaveStore(m_state.SecureListPath, m_state.SecureList);
    // The index would now name the line that moved up: after removing row 2 of 5, it would point
    // at the former row 3, and a second delete would hit an entry nobody chose.
    m_state.SelectedIndex = -1;
    showRows(-1);
}

void SecureListController::saveSelection()
{
    const QList<int> ticked = m_view.checkedRows();
    if (ticked.isEmpty()) {
        m_dialogs.refuse(SecureListTexts::NoneToSave);
        return;
    }
    QStringList addresses;
    for (int row : ticked)
        addresses.append(SecureAddress(m_state.SecureList.value(row)));
    const QString path = m_settingsDialogs.chooseSaveFile(QDir::cleanPath(m_state.AppFolder),
                                                          SecureListTexts::SaveFileName, SecureListTexts::SaveFilter);
    if (path.isEmpty())
        return;
    // Written as chosen: a file system that tells case apart would put a lower-cased path
    // elsewhere. A failure (a folder that is gone, no right to write) reaches the user.
    SaveStore(path, addresses);
    m_dialogs.inform(SecureListTexts::Saved + path);
}

int SecureListController::chosenRow() const
{
    const int row = m_state.SelectedIndex;
    return row >= 0 && row < m_state.SecureList.size() ? row : -1;
}

bool SecureListController::store(const SettingsDialogs::EmailEntry& entry, int row)
{
    const QString address = EntryFieldText(entry.email);
    if (address.isEmpty()) {
        m_dialogs.refuse(SecureListTexts::EmptyEmail);
        return false;
    }
    for (int i = 0; i < m_state.SecureList.size(); ++i) {
        // An edited entry may keep its own address, because its own row is skipped. With row -1 no
        // line is skipped, so a new entry is compared with the whole list.
        if (i != row && SecureAddress(m_state.SecureList.at(i)) == address) {
            m_dialogs.refuse(SecureListTexts::Duplicate);
            return false;
        }
    }
    const QString name = EntryFieldText(entry.name);
    const QString line = MakeSecureLine(address, name.isEmpty() ? address : name);
    if (row < 0)
        m_state.SecureList.append(line);
    else
        m_state.SecureList[row] = line;
    SaveStore(m_state.SecureListPath, m_state.SecureList);
    return true;
}

void SecureListController::showRows(int highlighted)
{
    m_view.fill(m_state.SecureList);
    // The highlight is set after fill(), which rebuilds the rows with none highlighted.
    m_view.selectRow(highlighted);
    m_view.giveFocus();
}
