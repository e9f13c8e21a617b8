#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// A user's Maildir as mail programs share it: delivery agents drop files into new/, readers
// move them to cur/ and keep their flags after ":2," in the file name.
class MaildirStore
{
public:
    struct Entry
    {
        QString uniqueName; // the file name without its ":2,<flags>" info
        QString path;       // where the file was last seen
    };

    explicit MaildirStore(QString root);

    // cur/, new/ and tmp/ are there and can be read.
    bool isPresent() const;
    // A quicker look for calls made many times in a session: cur/ and new/ can still be entered.
    bool stillPresent() const;

    // The messages of new/ and cur/ in delivery order: by the delivery time and the
    // microseconds that a unique name begins with, then by name.
    QList<Entry> scan() const;

    // Reads the message, following it when another program moved it; false when it is gone, or
    // with the reason in problem when it is no regular file, cannot be read or is larger than
    // MailLimits::MaxMessageBytes (maxBytes, for tests). Never blocks, whatever the file is.
    bool read(Entry& entry, QByteArray& raw, QString* problem = nullptr, qsizetype maxBytes = 0) const;
    // Moves the message to cur/ with the S (seen) flag added to its flags; false, with the
    // reason in problem, when it cannot (cur/ or new/ not writable, say).
    bool markSeen(Entry& entry, QString* problem = nullptr) const;
    // Removes the message's file; false when it was not there.
    bool remove(Entry& entry) const;

    // "1700000000.M1P2.host:2,RS" -> "1700000000.M1P2.host"
    static QString uniqueNameOf(const QString& fileName);
    // The file name with the S flag among its flags (kept in ASCII order).
    static QString seenFileName(const QString& fileName);

private:
    bool locate(Entry& entry) const;

    QString m_root;
};
