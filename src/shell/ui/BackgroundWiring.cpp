#include "shell/ui/BackgroundWiring.h"

#include "incoming/AgentMailAccess.h"
#include "incoming/CertificateExceptions.h"
#include "incoming/MailCheck.h"
#include "mailaccess/AgentPaths.h"
#include "mailaccess/ConnectionSettings.h"
#include "mailaccess/MapiMail.h"
#include "mailaccess/Pop3Mail.h"
#include "records/RPOP3Host.h"
#include "records/Settings.h"
#include "records/Store.h"
#include "shell/BackgroundController.h"
#include "shell/CheckScheduler.h"
#include "shell/DesktopNotifications.h"
#include "shell/ModeTable.h"
#include "shell/NewMail.h"
#include "shell/PushWatch.h"
#include "shell/TimerScheduleClock.h"
#include "shell/ui/TformBackground.h"
#include "shell/ui/TformMain.h"
#include "shell/ui/TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QDebug>

namespace {

// The quiet check shows no progress window; it stops when the program is told to end.
class QuietProgress : public Pop3Progress
{
public:
    explicit QuietProgress(const TformMain& main) : m_main(main) {}
    void showProgress() override {}
    void SetProgress(int, const QString&, const QString&) override {}
    bool CancelRequested() const override { return m_main.quitting(); }
    void hideProgress() override {}

private:
    const TformMain& m_main;
};

class BackgroundParts : public QObject
{
public:
    BackgroundParts(TformMain& main, const IncomingWired& incoming)
        : QObject(&main), m_main(main), m_incoming(incoming), m_progress(main), m_access(main.state(), &m_progress),
          m_check(main.state(), main.dialogs(), m_access, main.mainScreen(), incoming.views),
          scheduler(
              m_clock, [this] { return userBusy(); }, [this] { runCheck(); }),
          notifications(QDBusConnection::sessionBus()),
          m_dialog(new TformBackground(&main, [&main] { main.showHelp(TformBackground::HelpTopic); })),
          m_controller(main.state(), main.dialogs(), *m_dialog, QCoreApplication::applicationFilePath(),
                       [this](int minutes) { scheduler.setIntervalMinutes(minutes); })
    {
        m_access.setMarksSeen(false);
        setObjectName(QStringLiteral("backgroundParts"));
        main.onCommand(QStringLiteral("actSetup_Background"), [this] {
            m_controller.run();
            updatePush();
        });
        // A check by hand shows the user everything it found: nothing of it is news any more.
        connect(main.command(QStringLiteral("actCheck_Receive")), &QAction::triggered, this, [this] {
            m_tracker.update(m_main.state().TaggedList, m_main.state().PermittedList, m_main.state().SpamList);
            m_problems.clear();
            forgetNews();
        });
        connect(&notifications, &DesktopNotifications::opened, this, [this](bool tagged) { openOn(tagged); });
        connect(&notifications, &DesktopNotifications::unavailable, this,
                [](const QString& why) { qDebug().noquote() << "No notification of new mail:" << why; });
        connect(&main, &TformMain::storesLoaded, this, [this] {
            scheduler.setIntervalMinutes(CheckEveryMinutes(m_main.state().SettingsList));
            updatePush();
            if (tray)
                tray->show();
        });
        // An IMAP folder that tells of new mail is checked at once, by the same quiet check.
        connect(&push, &PushWatch::arrived, this, [this] { scheduler.checkWhenFree(); });
        connect(&push, &PushWatch::ended, this, [](const QString& source, const QString& why) {
            qDebug().noquote() << "No push for source" << source << "(the schedule checks it):" << why;
        });
        if (main.trayAvailable())
            makeTray();
    }

private:
    void makeTray()
    {
        tray = new TrayIcon(QApplication::windowIcon(), this);
        // The window comes and goes; the program ends by Exit or Quit only.
        QApplication::setQuitOnLastWindowClosed(false);
        m_main.setCloseToTray([this] { closedToTray(); });
        connect(tray, &TrayIcon::openRequested, this, [this] { showWindow(); });
        // While the user works the check waits for them, as a scheduled one does.
        connect(tray, &TrayIcon::checkRequested, this, [this] { scheduler.checkNow(); });
        connect(tray, &TrayIcon::problemsRequested, this, [this] { showProblems(); });
        // Closing the window only hides it, which would refuse the end of the desktop session.
        connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { m_main.quit(); });
        connect(tray, &TrayIcon::quitRequested, this, [this] {
            if (!raiseOpenDialog())
                m_main.quit();
        });
    }

    // A dialog of the user is open: it comes to the front and the tray's command waits.
    bool raiseOpenDialog()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return false;
        showWindow();
        modal->raise();
        modal->activateWindow();
        return true;
    }

    // The user works: a command runs, a dialog or the mail-agents screen is open, or, while the
    // window shows, a message of a category is open or ticked (a check would refill its list).
    bool userBusy() const
    {
        if (m_main.commandRunning() || QApplication::activeModalWidget())
            return true;
        const QString& mode = m_main.state().CurrentMode;
        if (mode == Mode::MailServers)
            return true;
        if (!m_main.isVisible())
            return false;
        if (mode == Mode::CleanItem || mode == Mode::ListedItem || mode == Mode::SpamItem)
            return true;
        for (ViewKind kind : {ViewKind::Clean, ViewKind::Listed, ViewKind::Spam})
            if (!m_incoming.views.list(kind).checkedRows().isEmpty())
                return true;
        return false;
    }

    // Push goes with the checks in the background: on while they are on, for each active IMAP
    // source as it is set up now (a changed source gets a new watch).
    void updatePush()
    {
        QList<WatchedFolder> folders;
        const RunState& s = m_main.state();
        if (CheckEveryMinutes(s.SettingsList) > 0 && !m_main.quitting()) {
            for (qsizetype row = 0; row < s.SourceList.size(); ++row) {
                RPOP3Host source;
                WatchedFolder folder;
                if (!ReadPOP3Host(s.SourceList[row], source, int(row + 1)) || !source.isActive()
                    || !source.PasswordProblem.isEmpty() || !IsImapSource(s.SettingsList, source.Id)
                    || !m_access.imapSettings(source, folder.settings, nullptr))
                    continue;
                folder.sourceId = source.Id;
                folders << folder;
            }
        }
        push.watch(folders);
    }

    void runCheck()
    {
        if (tray)
            tray->setChecking(true);
        QList<SourceFailure> failures;
        if (const auto failure = m_main.runQuietWork([&] { failures = m_check.runQuietly(); }))
            failures.append({QStringLiteral("The check"), *failure, QString(), CertificateRefusal()});
        if (tray)
            tray->setChecking(false);
        if (m_main.quitting()) {
            push.watch({});
            return;
        }
        updatePush(); // the sources may have changed since
        const RunState& s = m_main.state();
        const NewMail news = m_tracker.update(s.TaggedList, s.PermittedList, s.SpamList);
        m_newTagged += news.tagged;
        m_newPermitted += news.permitted;
        m_problems = failures;
        if (tray) {
            tray->setNews(m_newTagged, m_newPermitted);
            tray->setFailedSources(int(m_problems.size()));
        }
        notifications.announce(news);
    }

    void forgetNews()
    {
        m_newTagged = m_newPermitted = 0;
        if (tray) {
            tray->setNews(0, 0);
            tray->setFailedSources(int(m_problems.size()));
        }
    }

    void showWindow()
    {
        if (!m_main.startedUp())
            return;
        m_main.showNormal();
        m_main.raise();
        m_main.activateWindow();
        forgetNews();
    }

    // Where the user may be taken to a screen: nothing of theirs is open.
    bool mayLead() const
    {
        return !m_main.commandRunning() && !QApplication::activeModalWidget()
               && m_main.state().CurrentMode != Mode::MailServers;
    }

    void openOn(bool tagged)
    {
        showWindow();
        if (!mayLead())
            return;
        m_main.command(QStringLiteral("actMain_Check"))->trigger();
        if (!tagged)
            m_main.command(QStringLiteral("actCheck_Listed"))->trigger();
    }

    // The failures of the last quiet check, told as a check by hand tells them, with the offer
    // to trust a refused certificate.
    void showProblems()
    {
        showWindow();
        if (!mayLead() || m_problems.isEmpty())
            return;
        const QList<SourceFailure> problems = m_problems;
        m_problems.clear();
        forgetNews();
        m_main.runCommand([this, &problems] {
            m_main.dialogs().refuse(FailureReport(problems));
            CertificateExceptions(m_main.state(), m_main.dialogs(), m_incoming.certificates).offer(problems);
        });
    }

    void closedToTray()
    {
        RunState& s = m_main.state();
        if (GetSetting(s.SettingsList, SettingKeys::TrayNoticeShown) == QStringLiteral("yes"))
            return;
        tray->tell(
            tr("Quillet keeps running"),
            tr("Quillet goes on in the tray and checks your mail as you set it. Choose Quit in its menu to end it."));
        SetSetting(s.SettingsList, SettingKeys::TrayNoticeShown, QStringLiteral("yes"));
        m_main.runCommand([&s] { SaveStore(s.SettingsPath, s.SettingsList); });
    }

    TformMain& m_main;
    IncomingWired m_incoming;
    TimerScheduleClock m_clock;
    QuietProgress m_progress;
    AgentMailAccess m_access; // peeks at the Maildir: the user's mail program still finds it new
    MailCheck m_check;
    NewMailTracker m_tracker;
    int m_newTagged = 0;
    int m_newPermitted = 0;
    QList<SourceFailure> m_problems;

public:
    CheckScheduler scheduler;
    PushWatch push;
    DesktopNotifications notifications;
    TrayIcon* tray = nullptr;

private:
    TformBackground* m_dialog;
    BackgroundController m_controller;
};

} // namespace

BackgroundWired wireBackground(TformMain& main, const IncomingWired& incoming)
{
    auto* parts = new BackgroundParts(main, incoming);
    return {parts->scheduler, parts->notifications, parts->push, parts->tray};
}
