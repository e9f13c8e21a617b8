// Draws every screen, menu and window to a PNG (for people to look at: scripts/screenshot)
// and checks the colours that make the look.
#include "ShellFixture.h"

#include "incoming/ui/TformCertificate.h"
#include "mailaccess/CertificateView.h"
#include "settings/SettingsDialogs.h"
#include "settings/TagNotificationController.h"
#include "settings/ui/CheckListModel.h"
#include "settings/ui/EmailDialogs.h"
#include "settings/ui/TagDialogs.h"
#include "settings/ui/TformFormIncomSet.h"
#include "settings/ui/TformNotification.h"
#include "settings/ui/TformSendSettings.h"
#include "shell/ModeTable.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/TfrmMsgBox.h"
#include "support/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>

namespace {

// Renders the program's windows to PNG files and compares single pixels with the colours the look
// depends on. save() draws a widget, writes it under shotDir() and hands the image back, and at()
// reads a pixel from it. Windows are opened with show() or popup(), which return at once, then
// saved and hidden again; where a dialog runs its own event loop, the saving is queued first. The
// dialogs are filled with invented data, so no server is needed.
QString shotDir()
{
    QString dir = qEnvironmentVariable("QUILLET_SCREENSHOT_DIR");
    // An empty variable counts as unset. The default lies two folders above the test program's
    // own.
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots");
    // Runs for each picture; mkpath also succeeds when the folder is already there.
    QDir().mkpath(dir);
    return dir;
}

// Grabs the widget itself, not the screen, so a window lying over it does not spoil the picture.
// Failures are EXPECTs, so one bad picture does not stop the rest. The name may contain a
// subfolder, but that folder must exist already, since QImage::save makes none.
QImage save(QWidget* w, const QString& name)
{
    QCoreApplication::sendPostedEvents(); // pending layouts first
    const QImage image = w->grab().toImage();
    EXPECT_FALSE(image.isNull()) << qPrintable(name);
    EXPECT_TRUE(image.save(QDir(shotDir()).filePath(name + QStringLiteral(".png")))) << qPrintable(name);
    return image;
}

// Takes image pixels, while callers pass widget coordinates; the two agree as long as the device
// pixel ratio is 1.
QColor at(const QImage& image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

} // namespace

TEST(Screenshots, ScreensOfEveryMode)
{
    ShellFixture f;
    TformMain& main = f.start();
    const QImage home = save(&main, "home");
    // The side bar's colour between its panels, and a panel's link area.
    const int sideX = main.width() - 100;
    // 100 pixels in from the right edge lies within the side bar, and 10 above the bottom lies
    // below its panels, where the bar's own colour shows.
    EXPECT_EQ(at(home, sideX, main.height() - 10), QColor(0xB9, 0xBE, 0xD7));
    // The point is 100 across and 156 down in the side bar, mapped to the main window because the
    // picture is of the whole window.
    const QPoint linkArea = main.sideBar()->mapTo(&main, QPoint(100, 6 + 150));
    EXPECT_EQ(at(home, linkArea.x(), linkArea.y()), QColor(0xE4, 0xED, 0xFA));

    const char* modes[] = {"mail_servers",  "msg_clean",    "msg_clean-item", "msg_listed",
                           "msg_spam-list", "msg_arc-list", "msg_arc-item",   "msg_email-list"};
    // The mode's word goes into the file name as it stands: msg_clean is saved as
    // mode-msg_clean.png.
    for (const char* mode : modes) {
        main.setMode(mode);
        const QImage image = save(&main, QStringLiteral("mode-") + QLatin1String(mode));
        // The strip above the work area and the header of the panTagged panel are sampled in this
        // one mode; the other modes are drawn without a colour check.
        if (QLatin1String(mode) == QLatin1String("msg_clean")) {
            const QPoint top = f.find<QWidget>("panWorkArea_Top")->mapTo(&main, QPoint(300, 2));
            EXPECT_EQ(at(image, top.x(), top.y()), QColor(0x8A, 0x8E, 0xB3));
            const QPoint header = main.sideBar()->findChild<QWidget*>("panTagged")->mapTo(&main, QPoint(60, 3));
            EXPECT_EQ(at(image, header.x(), header.y()), QColor(0xFF, 0xEF, 0xC6));
        }
    }
    main.setMode("main");
    main.setMenuPanelShown(false);
    save(&main, "home-without-side-bar");
    main.setMenuPanelShown(true);
}

TEST(Screenshots, MenusAndPopups)
{
    ShellFixture f;
    TformMain& main = f.start();
    // Direct children are the menus of the bar itself; a submenu belongs to its menu and would
    // otherwise be drawn as one of them.
    for (QMenu* menu : main.menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        if (menu->objectName().isEmpty())
            continue; // the bar's own overflow menu
        // popup() returns at once, where exec() would wait for a choice and hold up the test.
        menu->popup(main.mapToGlobal(QPoint(0, 0)));
        save(menu, QStringLiteral("menu-") + menu->objectName());
        menu->hide();
    }
    for (const char* name :
         {"popMenuMail", "popMenuClean", "popMenuListed", "popMenuSpam", "popMenuArc", "popMenuEmails"}) {
        QMenu* popup = main.popup(name);
        popup->popup(main.mapToGlobal(QPoint(0, 0)));
        save(popup, QStringLiteral("popup-") + QLatin1String(name));
        popup->hide();
    }
}

TEST(Screenshots, SmallWindows)
{
    ShellFixture f;
    TformMain& main = f.start();
    TfrmMsgBox* box = main.msgBox();
    const struct
    {
        const char* kind;
        const char* text;
    } calls[] = {
        {"question", "The program will exit. Do you want to proceed?"},
        {"info", "The selected messages have been deleted."},
        {"mistake", "You have not defined any mail agents or POP3 servers to receive messages."},
        {"warning", "A warning."},
    };
    // One box serves for the four kinds, so prepare() must come before each show() to replace the
    // last title, text and kind.
    for (const auto& c : calls) {
        box->prepare(c.kind, QStringLiteral("A TITLE"), c.text);
        box->show();
        const QImage image = save(box, QStringLiteral("msgbox-") + QLatin1String(c.kind));
        // y is 151, five pixels above 156, which falls in the band behind the buttons.
        EXPECT_EQ(at(image, 5, 156 - 5), QColor(0x9A, 0xB7, 0xE2)); // the button band
        // Column 0 is the outermost one, so this reads the frame and not the box's inside.
        EXPECT_EQ(at(image, 0, 60), QColor(0x2D, 0x69, 0xAC));      // the frame
        box->hide();
    }
    main.aboutWindow()->show();
    const QImage about = save(main.aboutWindow(), "about");
    EXPECT_EQ(at(about, 0, 100), QColor(0x80, 0x00, 0x00));
    main.aboutWindow()->hide();

    // Made here and destroyed at the end of the test, unlike the windows borrowed from the main
    // window, which are hidden again after use.
    TformSplash splash;
    splash.show();
    save(&splash, "splash");
    main.loadingWindow()->showMessage("Checking new messages...");
    save(main.loadingWindow(), "loading");
    main.loadingWindow()->hide();

    auto* background = f.find<QWidget>("TformBackground");
    background->show();
    save(background, "background-checks");
    background->hide();
}

// Every dialog as it first shows, before anything is filled in.
TEST(Screenshots, Dialogs)
{
    ShellFixture f;
    f.start();
    for (const char* name :
         {"TformFormIncomSet", "TformSendSettings", "TformMessageEditor", "TformNotification", "TformEmailEdit",
          "TformEmailList", "TformChangePassword", "TformTagAccount", "TformTagServiceWait", "TformBackground"}) {
        auto* dialog = f.find<QWidget>(QLatin1String(name));
        // An unknown name ends the test here, before the null pointer is used.
        ASSERT_NE(dialog, nullptr) << name;
        dialog->show();
        save(dialog, QStringLiteral("dialog-") + QLatin1String(name));
        dialog->hide();
    }
    // Kept out of the list above because it is given a certificate to display before it is shown.
    auto* certificate = f.find<TformCertificate>("TformCertificate");
    CertificateView view;
    view.source = QStringLiteral("pop.example.org");
    // Set here and left at its default in FirstHourForTheManual, so the two pictures cover a
    // changed certificate and a newly met one.
    view.changed = true;
    view.subject = QStringLiteral("CN=pop.example.org");
    view.names = QStringLiteral("pop.example.org");
    view.issuer = QStringLiteral("CN=Example CA");
    view.validFrom = QStringLiteral("2026-01-01 00:00:00 UTC");
    view.validUntil = QStringLiteral("2027-01-01 00:00:00 UTC");
    view.fingerprint = QStringLiteral(
        "AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89");
    view.problems = {QStringLiteral("The certificate is self-signed")};
    certificate->prepare(view);
    certificate->show();
    save(certificate, QStringLiteral("dialog-TformCertificate"));
    certificate->hide();
}

// The pictures of the user manual's first hour, in its order (scripts/screenshot --manual copies
// them into help/pictures): a fresh account with no Maildir, no mail spool and no sendmail.
TEST(Screenshots, FirstHourForTheManual)
{
    ShellFixture f;
    // The places a new account has, and has not yet.
    qputenv("MAILDIR", "/home/alice/Maildir");
    qputenv("MAIL", "/var/mail/alice");
    // Started after the variables are set, so the window comes up with the new account's paths in
    // place.
    TformMain& main = f.start();
    const QString dir = QStringLiteral("first-hour/");
    // save() makes the main folder but not this one, and without it the pictures below could not
    // be written.
    QDir(shotDir()).mkpath(dir);
    save(&main, dir + "01-home");

    f.act("actMain_Mailing")->trigger();
    save(&main, dir + "02-mailing-agents");

    // The dialog is made here with an empty callback, as the picture needs no reaction from the
    // program.
    TformFormIncomSet server(&main, [](const QString&) {});
    Pop3ServerFields pop3;
    pop3.name = QStringLiteral("My provider");
    pop3.host = QStringLiteral("pop.example.net");
    // 995 is the standard port for POP3 over TLS from the first byte, so it has to agree with the
    // Tls encryption chosen below.
    pop3.port = QStringLiteral("995");
    pop3.login = QStringLiteral("alice");
    pop3.password = QStringLiteral("secret");
    pop3.encryption = MailEncryption::Tls;
    server.setFields(pop3);
    server.show();
    save(&server, dir + "03-pop3-server");
    server.hide();

    TformCertificate certificate(&main);
    CertificateView view;
    // Repeats the name, host and port entered in the server picture; a reader follows the two as
    // one story, so change them together.
    view.source = QStringLiteral("My provider (pop.example.net:995)");
    view.subject = QStringLiteral("CN=pop.example.net, O=Example Mail");
    view.names = QStringLiteral("pop.example.net");
    view.issuer = QStringLiteral("CN=pop.example.net, O=Example Mail");
    view.validFrom = QStringLiteral("2026-01-05 00:00:00 UTC");
    view.validUntil = QStringLiteral("2027-01-05 00:00:00 UTC");
    view.fingerprint = QStringLiteral("3F:A1:09:6C:D2:44:8B:E0:17:5A:C3:99:02:7D:EE:41:"
                                      "B8:60:2F:93:1C:D5:7A:08:64:F2:AB:3E:90:C7:15:5D");
    view.problems = {QStringLiteral("the certificate is self-signed")};
    certificate.prepare(view);
    certificate.show();
    save(&certificate, dir + "04-certificate");
    certificate.hide();

    TformSendSettings sending(&main, [](const QString&) {});
    // The port and encryption are not set, so the picture shows the defaults these fields carry.
    SendingFields smtp;
    smtp.smtp = true;
    smtp.sendmail = QStringLiteral("/usr/sbin/sendmail");
    smtp.server.host = QStringLiteral("smtp.example.net");
    smtp.server.login = QStringLiteral("alice");
    smtp.server.password = QStringLiteral("secret");
    smtp.server.from = QStringLiteral("alice@example.net");
    sending.setFields(smtp);
    sending.show();
    save(&sending, dir + "05-smtp-server");
    sending.hide();

    TformChangePassword tag(&main);
    // The same words come back as the tag and in the letter of the notification below; change them
    // in all these places.
    tag.findChild<QLineEdit*>(QStringLiteral("txtChangePsw_Psw"))->setText(QStringLiteral("blue heron"));
    tag.show();
    save(&tag, dir + "06-tag");
    tag.hide();

    EventLog log;
    // Handed to both the contact and the notification dialog; being declared before them, it is
    // destroyed after them.
    FakeDialogs dialogs(log);
    TformEmailEdit contact(&main, dialogs);
    contact.emailField()->setText(QStringLiteral("bob@example.org"));
    contact.nameField()->setText(QStringLiteral("Bob"));
    contact.show();
    save(&contact, dir + "07-contact");
    contact.hide();

    // Leaves the mailing agents screen, open since the second picture, before the secure list is
    // opened.
    f.act("actMailing_Cancel")->trigger();
    f.act("actMain_EmailList")->trigger();
    auto* secure = f.find<QTreeView>("lvEmail_List");
    // The rows go straight into the list's model, so the picture needs no stored addresses.
    qobject_cast<CheckListModel*>(secure->model())->setRows({{"ann@example.org", "Ann"}, {"bob@example.org", "Bob"}});
    save(&main, dir + "08-secure-list");

    TformNotification notification(&main, dialogs);
    NotificationDraft draft;
    // Addresses, names and ticks run in parallel: index 0 is Ann in each of the three lists and
    // index 1 is Bob.
    draft.addresses = {QStringLiteral("ann@example.org"), QStringLiteral("bob@example.org")};
    draft.names = {QStringLiteral("Ann"), QStringLiteral("Bob")};
    draft.ticked = {true, true};
    draft.tag = QStringLiteral("blue heron");
    draft.subject = QStringLiteral("My anti-spam tag");
    draft.text = QStringLiteral("Hello,\n\nPlease put the words blue heron in the subject of your messages to me, "
                                "so that they reach me past my spam filter.\n\nAlice");
    // Queued before edit(), which does not return until the dialog is closed. The function
    // therefore takes both pictures from inside that call.
    QTimer::singleShot(0, &notification, [&] {
        save(&notification, dir + "09-notification-text");
        notification.findChild<QTabBar*>(QStringLiteral("tabWorkZone"))->setCurrentIndex(1);
        save(&notification, dir + "10-notification-list");
        // Ends edit(); without it the test would wait for ever.
        notification.reject();
    });
    notification.edit(draft);

    TformTagServiceWait wait(&main);
    // Nothing is being sent, so the callback is empty and finish() is called by hand. The count of
    // 2 matches the two addresses of the draft.
    wait.start(QStringLiteral("Sending messages"), QStringLiteral("Sending 2 messages ..."), [] {});
    save(&wait, dir + "11-sending");
    wait.finish();
}
