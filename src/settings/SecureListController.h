#pragma once
#include "records/RunState.h"
#include "screens/Screen.h"
#include "screens/UserDialogs.h"
#include "settings/SecureListView.h"
#include "settings/SettingsDialogs.h"

// The "Secure list" screen: every change is written to the secure list file at once.
class SecureListController
{
public:
    SecureListController(RunState& state, UserDialogs& dialogs, SettingsDialogs& settingsDialogs, Screen& screen,
                         SecureListView& view);

    void enter();
    void back();
    void add();
    void edit();
    void remove();
    void saveSelection();
    void selectAll() { m_view.setAllChecked(true); }
    void unselectAll() { m_view.setAllChecked(false); }
    // The list's click: the highlighted row becomes the chosen entry.
    void click() { m_state.SelectedIndex = m_view.selectedRow(); }

private:
    // The chosen entry, -1 when none is chosen or the index no longer names a line.
    int chosenRow() const;
    // Stores the dialog's entry at row (appended when row is -1) unless its address is taken
    // by another line; false when refused.
    bool store(const SettingsDialogs::EmailEntry& entry, int row);
    void showRows(int highlighted);

    RunState& m_state;
    UserDialogs& m_dialogs;
    SettingsDialogs& m_settingsDialogs;
    Screen& m_screen;
    SecureListView& m_view;
};
