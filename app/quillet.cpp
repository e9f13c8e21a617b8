// The window program.
#include "platform/AppPaths.h"
#include "shell/ui/QuilletApplication.h"
#include "shell/ui/QuilletProgram.h"

#include <QCommandLineParser>
#include <QIcon>
#include <QTextStream>
#include <cstdio>
#include <optional>

#ifndef QUILLET_MAKER_URL
#define QUILLET_MAKER_URL ""
#endif

namespace {

void describe(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Sorts the mail waiting in your POP3 servers, Maildir and mail spool into tagged mail, "
                       "permitted mail and likely spam, before your own mail program sees it."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(QStringLiteral("tray"),
                                        QStringLiteral("Start in the tray without opening the window, where the "
                                                       "desktop has a tray (as the start at login does).")));
}

// --help and --version are answered before any window or store is touched, so they work
// without a display. The parse is lenient here: the window's own Qt options (-platform, ...)
// are only known to the application object made afterwards.
std::optional<int> answerWithoutWindow(int argc, char** argv)
{
    QCoreApplication probe(argc, argv);
    QCommandLineParser parser;
    describe(parser);
    parser.parse(QCoreApplication::arguments());
    QTextStream out(stdout);
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion() << '\n';
        return 0;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("quillet"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLET_VERSION));
    if (const std::optional<int> answered = answerWithoutWindow(argc, argv))
        return *answered;

    QuilletApplication app(argc, argv);
    QCommandLineParser parser;
    describe(parser);
    parser.process(app); // an unknown option ends here with its error
    // Its desktop entry, and the icon installed in the theme (none when run from the build folder).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.quillet"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.example.quillet")));

    MainOptions options;
    options.programFolder = AppPaths::programFolder();
    options.helpFolder = AppPaths::helpFolder();
    options.makerUrl = QStringLiteral(QUILLET_MAKER_URL);
    options.startInTray = parser.isSet(QStringLiteral("tray"));
    return runQuillet(app, options);
}
