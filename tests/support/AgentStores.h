#pragma once
// Builds the local mail stores (a Maildir, an mbox spool) of tests and benchmarks in
// temporary folders, from the real-world messages in tests/mailaccess/data/agents/.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

QByteArray agentMessage(const QString& fileName);
// A small plain-text message to alice@example.org with these fields.
QByteArray rawMessage(const QString& id, const QString& from, const QString& subject, const QString& body);
// The five sample messages (plain text, two attachments, a sender with a name only, an HTML
// alternative, no sender) and their Message-IDs, in that order.
QStringList sampleMessageFiles();
QStringList sampleMessageIds();
// The sample messages as mbox entries, an hour apart from 14 Dec 2026 09:12:44 local time.
QList<QByteArray> sampleMboxEntries();

QByteArray readFileBytes(const QString& path);
bool writeFileBytes(const QString& path, const QByteArray& bytes);

// Makes cur/, new/ and tmp/ under root.
bool makeMaildir(const QString& root);
// Delivers the message the way a delivery agent does (tmp/, then new/) under the unique name
// "<seconds>.M<micros>P4242.testhost"; with info (e.g. "2,S") it goes to cur/ instead.
// Returns the unique name.
QString deliverToMaildir(const QString& root, const QByteArray& message, qint64 seconds, int micros,
                         const QString& info = QString());

// One mbox entry: a "From " line with the sender and the date (ctime form), the message with
// every "From " line quoted as ">From ", and the blank line that ends it.
QByteArray mboxEntry(const QByteArray& message, const QByteArray& sender, const QDateTime& date);

// The Message-ID of every message of an mbox as Python's mailbox module reads it, in order;
// ok is false when that reader fails.
QStringList independentMboxMessageIds(const QString& path, bool* ok);

// Runs check in a child process as an ordinary user (nobody, uid 65534, when the tests run as
// root, who may write anywhere); its exit status is check's result, 100 when the user could not
// be changed, 200 when the child did not end normally.
int RunAsOrdinaryUser(const std::function<int()>& check);
