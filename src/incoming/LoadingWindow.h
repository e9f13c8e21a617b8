#pragma once
#include "screens/UserDialogs.h"
#include <QString>

// Shows the loading window for as long as it lives, so every way out closes it.
// Without dialogs (the headless check) it shows nothing.
class LoadingWindow
{
public:
    LoadingWindow(UserDialogs* dialogs, const QString& title) : m_dialogs(dialogs)
    {
        if (m_dialogs)
            m_dialogs->showLoading(title);
    }
    ~LoadingWindow()
    {
        if (m_dialogs)
            m_dialogs->closeLoading();
    }
    LoadingWindow(const LoadingWindow&) = delete;
    LoadingWindow& operator=(const LoadingWindow&) = delete;

private:
    UserDialogs* m_dialogs;
};
