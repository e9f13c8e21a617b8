#pragma once
// A main window on a temporary program folder, with the desktop replaced by recorders: the
// screen size is fixed, help and browser requests are recorded, message-box answers queued.
#include "shell/ui/ShellDialogs.h"
#include "shell/ui/TformMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>
#include <memory>

struct ShellFixture
{
    QTemporaryDir folder;
    QSize screen{1280, 1024};
    QString helpFolder;                        // empty: the program folder
    QList<QPair<QString, QString>> helpOpened; // (file, topic)
    QList<QUrl> urlsOpened;
    std::unique_ptr<TformMain> main;

    ShellFixture()
    {
        // No local mail agent unless a test makes one: the start-up check looks for them.
        qputenv("MAILDIR", QFile::encodeName(folder.path() + QStringLiteral("/no-maildir")));
        qputenv("MAIL", QFile::encodeName(folder.path() + QStringLiteral("/no-spool")));
    }

    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }

    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray readFile(const QString& name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    MainOptions options()
    {
        MainOptions o;
        o.programFolder = folder.path();
        o.helpFolder = helpFolder;
        o.splashPauseMs = 0;
        o.makerUrl = QStringLiteral("https://maker.example/");
        o.screenSize = [this] { return screen; };
        o.openHelp = [this](const QString& file, const QString& topic) { helpOpened.append({file, topic}); };
        o.openUrl = [this](const QUrl& url) {
            urlsOpened.append(url);
            return true;
        };
        return o;
    }

    // Creates and shows the main window (which runs its show step); answers go to the message
    // boxes of the show step.
    TformMain& start(const QStringList& answers = {})
    {
        main = std::make_unique<TformMain>(options());
        main->shellDialogs().queueAnswers(answers);
        main->show();
        return *main;
    }

    ShellDialogs& box() { return main->shellDialogs(); }
    QAction* act(const QString& name) const
    {
        QAction* a = main->action(name);
        EXPECT_NE(a, nullptr) << qPrintable(name);
        return a;
    }
    template <typename T>
    T* find(const QString& name) const
    {
        T* w = main->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << qPrintable(name);
        return w;
    }
};
