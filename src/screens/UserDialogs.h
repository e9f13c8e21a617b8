#pragma once
#include <QString>

// The message box's kinds, titles and answers: every command pairs a kind with its title here.
namespace Box {
inline const QString KindMistake = QStringLiteral("mistake");
inline const QString KindInfo = QStringLiteral("info");
inline const QString KindQuestion = QStringLiteral("question");
inline const QString TitleRestricted = QStringLiteral("OPERATION RESTRICTED");
inline const QString TitleCompleted = QStringLiteral("OPERATION COMPLETED");
inline const QString TitleConfirm = QStringLiteral("CONFIRMATION REQUIRED");
inline const QString TitleError = QStringLiteral("ERROR");
inline const QString AnswerOk = QStringLiteral("ok");
inline const QString AnswerCancel = QStringLiteral("cancel");
} // namespace Box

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

    // The fixed pairings. A confirmation counts as given unless the answer is "cancel".
    void refuse(const QString& text) { GetAnswer(Box::KindMistake, Box::TitleRestricted, text); }
    void inform(const QString& text) { GetAnswer(Box::KindInfo, Box::TitleCompleted, text); }
    bool confirm(const QString& text)
    {
        return GetAnswer(Box::KindQuestion, Box::TitleConfirm, text) != Box::AnswerCancel;
    }
    // The generic error report of a failure no command caught.
    void reportError(const QString& reason) { GetAnswer(Box::KindMistake, Box::TitleError, reason); }
};
