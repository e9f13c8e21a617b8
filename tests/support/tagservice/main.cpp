// The stand-in tag web service, started by hand to try "Post tag online":
//   quillet-tag-service [--port N] [--account ID]... [--reply WORD] [--status CODE] [--silent]
// It prints each request it receives; set TagServiceUrl=http://127.0.0.1:N in generalset.vdb.
#include "support/FakeTagService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A stand-in for the tag web service on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on (default 8080)."),
                                  QStringLiteral("N"), QStringLiteral("8080"));
    const QCommandLineOption account(QStringLiteral("account"),
                                     QStringLiteral("An account identifier it knows (in capitals; repeatable). "
                                                    "Without one every account is unknown."),
                                     QStringLiteral("ID"));
    const QCommandLineOption reply(QStringLiteral("reply"), QStringLiteral("Answer every request with this body."),
                                   QStringLiteral("WORD"));
    const QCommandLineOption status(QStringLiteral("status"), QStringLiteral("Answer with this HTTP error status."),
                                    QStringLiteral("CODE"));
    const QCommandLineOption silent(QStringLiteral("silent"), QStringLiteral("Never answer."));
    parser.addOptions({port, account, reply, status, silent});
    // Exits by itself after --help or an unknown option, so the code below sees only options it
    // knows.
    parser.process(app);

    FakeTagService service;
    // values() collects each --account given; without one the list is empty.
    service.setAccounts(parser.values(account));
    // Reply and status are passed on only when given, so the service otherwise keeps its own
    // defaults. The port needs no such test because its option carries the default 8080.
    if (parser.isSet(reply))
        service.setReply(parser.value(reply).toUtf8());
    if (parser.isSet(status))
        service.setStatus(parser.value(status).toInt(), "Error");
    // All settings are made before listen(), so the first request already meets them.
    service.setSilent(parser.isSet(silent));
    QTextStream out(stdout);
    QString error;
    // A port that cannot be had, for example one already in use, ends the program with exit code 1
    // and the reason on stderr.
    if (!service.listen(quint16(parser.value(port).toUInt()), &error)) {
        QTextStream(stderr) << "cannot listen: " << error << Qt::endl;
        return 1;
    }
    out << "Tag web service stand-in on " << service.baseUrl().toString() << Qt::endl;
    // The lambda holds out by reference, which works because out lives in main() until exec() has
    // returned. Flushing shows each request as it comes, even when the output is piped.
    QObject::connect(&service, &FakeTagService::requestReceived,
                     [&out](const QByteArray& head) { out << QString::fromUtf8(head) << Qt::flush; });
    return app.exec();
}
