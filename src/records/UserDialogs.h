#pragma once
#include <QString>

// How commands talk to the user. The shell answers with its windows; tests with a script.
class UserDialogs
{
public:
    virtual ~UserDialogs() = default;
    // The message box: kind "mistake", "info" or "question"; returns "ok" or "cancel".
    virtual QString GetAnswer(const QString& kind, const QString& title, const QString& text) = 0;
    // The loading window around a long operation: shown without being modal, closed by the caller.
    virtual void showLoading(const QString& title) = 0;
    virtual void closeLoading() = 0;
};
