#pragma once
// The real main window on a temporary program folder whose local mail agent keeps its mail in a
// Maildir there, driven as the user does: commands triggered, dialogs answered with the mouse
// and keys, the message lists read. For the test programs that link the window (*_window).
#include "support/AgentStores.h"

#include "records/RPOP3Host.h"
#include "records/Settings.h"
#include "records/Store.h"
#include "shell/ui/ShellDialogs.h"
#include "shell/ui/TformMain.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

class MainWindowTest : public ::testing::Test
{
protected:
    QString maildir() const { return folder.filePath(QStringLiteral("Maildir")); }

    // The general settings of a user with this tag whose mail is in maildir() (there is no mbox
    // spool), to add to before writeStores().
    QStringList userSettings(const QString& tag) const
    {
        QStringList settings;
        SetSetting(settings, SettingKeys::Password, tag);
        SetSetting(settings, SettingKeys::MaildirPath, maildir());
        SetSetting(settings, SettingKeys::MailSpoolPath, folder.filePath(QStringLiteral("no-spool")));
        return settings;
    }
    // generalset.vdb, and pop3.vdb with the local agent's source followed by sources.
    void writeStores(const QStringList& settings, const QList<RPOP3Host>& sources = {}) const
    {
        SaveStore(folder.filePath(QStringLiteral("generalset.vdb")), settings);
        RPOP3Host express;
        express.Id = AgentIdExpress;
        express.Name = QStringLiteral("Outlook Express");
        express.Active = QStringLiteral("yes");
        QStringList lines{POP3HostToStr(express)};
        for (const RPOP3Host& source : sources)
            lines.append(POP3HostToStr(source));
        SaveStore(folder.filePath(QStringLiteral("pop3.vdb")), lines);
    }
    // Opens the window on the folder (help and browser requests go nowhere) and waits for its
    // start-up to end; adjust changes the options first.
    void startWindow(const std::function<void(MainOptions&)>& adjust = {})
    {
        MainOptions options;
        options.programFolder = folder.path();
        options.splashPauseMs = 0;
        options.screenSize = [] { return QSize(1280, 1024); };
        options.openHelp = [](const QString&, const QString&) {};
        options.openUrl = [](const QUrl&) { return true; };
        if (adjust)
            adjust(options);
        main = std::make_unique<TformMain>(options);
        main->show();
        QTRY_VERIFY(main->startedUp());
    }

    // The window goes before the servers and folders of the test that it may still reach.
    void TearDown() override { main.reset(); }

    void trigger(const char* action)
    {
        QAction* a = main->action(QLatin1String(action));
        ASSERT_TRUE(a) << action;
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
    }
    template <typename T>
    T* control(const char* name)
    {
        T* widget = main->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    int rows(const char* view) { return control<QTreeView>(view)->model()->rowCount(); }
    QString cell(const char* view, int row, int column)
    {
        return control<QTreeView>(view)->model()->index(row, column).data().toString();
    }

    // Runs what the user does in a modal dialog once it is open.
    template <typename Dialog>
    void whenShown(std::function<void(Dialog*)> steps)
    {
        QTimer::singleShot(0, main.get(), [this, steps] {
            auto* dialog = main->findChild<Dialog*>();
            ASSERT_TRUE(dialog && dialog->isVisible());
            steps(dialog);
        });
    }
    static void click(QWidget* dialog, const char* name)
    {
        auto* button = dialog->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static void type(QWidget* dialog, const char* field, const QString& text)
    {
        auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(field));
        ASSERT_TRUE(edit) << field;
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    QTemporaryDir folder;
    std::unique_ptr<TformMain> main;
};
