#pragma once
#include "screens/UserDialogs.h"

#include <QString>
#include <QUrl>

#include <functional>

// The address a link's text shows when it is another than the link's target: the text looks
// like a web or e-mail address of a site the target is not part of. Empty when the text is no
// address ("Read more") or names the target's own site.
QString otherAddressShown(const QString& linkText, const QUrl& target);

// Only links to web pages and e-mail addresses are handed to the desktop.
bool opensOnDesktop(const QUrl& target);

// A link of a message chosen by the user: its real target is shown, and only what the user
// then confirms is handed to the desktop's browser.
class LinkOpener
{
public:
    using OpenUrl = std::function<bool(const QUrl&)>;
    LinkOpener(UserDialogs& dialogs, OpenUrl openUrl) : m_dialogs(dialogs), m_openUrl(std::move(openUrl)) {}

    // shownAddress: what otherAddressShown() found for the link's text.
    void choose(const QUrl& target, const QString& shownAddress);

private:
    UserDialogs& m_dialogs;
    OpenUrl m_openUrl;
};
