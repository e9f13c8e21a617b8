#pragma once
// A message box that records what it is asked to show and answers from a script, writing each
// showing into a log shared with other fakes, so tests assert on the order of everything.
#include "screens/UserDialogs.h"
#include <QList>
#include <QStringList>
#include <ostream>

using EventLog = QStringList;

struct Shown
{
    QString kind, title, text;
    bool operator==(const Shown&) const = default;
};

inline void PrintTo(const Shown& s, std::ostream* os)
{
    *os << "{" << s.kind.toStdString() << ", " << s.title.toStdString() << ", " << s.text.toStdString() << "}";
}

class FakeDialogs : public UserDialogs
{
public:
    explicit FakeDialogs(EventLog& log) : log(log) {}
    QString GetAnswer(const QString& kind, const QString& title, const QString& text) override
    {
        shown.append({kind, title, text});
        log.append(QStringLiteral("box %1: %2").arg(kind, text));
        return answers.isEmpty() ? QStringLiteral("ok") : answers.takeFirst();
    }
    void showLoading(const QString& title) override { log.append("loading " + title); }
    void closeLoading() override { log.append("close loading"); }

    QList<Shown> shown;
    QStringList answers; // next answers; "ok" when empty
    EventLog& log;
};

// A message box that answers from a script and records every showing, without a shared log.
class ScriptedDialogs : public UserDialogs
{
public:
    QString GetAnswer(const QString& kind, const QString& title, const QString& text) override
    {
        shown.append({kind, title, text});
        return answers.isEmpty() ? Box::AnswerOk : answers.takeFirst();
    }
    void showLoading(const QString&) override {}
    void closeLoading() override {}

    QStringList texts() const
    {
        QStringList out;
        for (const Shown& s : shown)
            out += s.text;
        return out;
    }

    QList<Shown> shown;
    QStringList answers; // next answers; "ok" when empty
};
