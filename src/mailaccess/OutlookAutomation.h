#pragma once
// A small automation model over the user's mbox spool, with the objects, members and
// 1-based positions of the mail program's own automation interface, so that code written
// against it runs here unchanged. The inbox is the spool; EntryID is a digest of a message's
// bytes; ReceivedTime is the date of its "From " line. Failures after the inbox is reached
// throw QuilletError.
#include "AgentPaths.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

class OutlookInbox;

// An inbox item: a handle on one message, whatever its position becomes.
class OutlookItem
{
public:
    QString EntryID() const;
    QString SenderName() const;
    QString Subject() const;
    QDateTime ReceivedTime() const;
    QString Body() const;
    qint64 Size() const; // bytes of the message in the mailbox
    // Takes the message out of the inbox; the mailbox is rewritten when the folder is released.
    void Delete();

private:
    friend class OutlookItems;
    OutlookItem(std::shared_ptr<OutlookInbox> inbox, int message);
    std::shared_ptr<OutlookInbox> m_inbox;
    int m_message;
};

class OutlookItems
{
public:
    int Count() const;
    // The item at the 1-based position i; throws when there is none.
    OutlookItem operator()(int i) const;
    OutlookItem Item(int i) const { return (*this)(i); }

private:
    friend class OutlookFolder;
    explicit OutlookItems(std::shared_ptr<OutlookInbox> inbox);
    std::shared_ptr<OutlookInbox> m_inbox;
};

// The inbox, locked while it is held.
class OutlookFolder
{
public:
    ~OutlookFolder();
    OutlookItems Items() const;
    // Writes the deletions made through its items in one rewrite and unlocks the mailbox.
    // Throws when the mailbox cannot be rewritten (then nothing is deleted). A folder dropped
    // without Release deletes nothing.
    void Release();

private:
    friend class OutlookNamespace;
    explicit OutlookFolder(std::shared_ptr<OutlookInbox> inbox);
    std::shared_ptr<OutlookInbox> m_inbox;
};

class OutlookNamespace
{
public:
    static constexpr int olFolderInbox = 6;
    // The inbox for olFolderInbox; null for any other folder or when the mailbox cannot be
    // locked (after a bounded wait) or read.
    std::unique_ptr<OutlookFolder> GetDefaultFolder(int folderType) const;
    QString lastError() const { return m_lastError; }

private:
    friend class OutlookApplication;
    explicit OutlookNamespace(AgentPaths paths);
    AgentPaths m_paths;
    mutable QString m_lastError;
};

class OutlookAttachments
{
public:
    // Throws when the file is not there.
    void Add(const QString& path);
    const QStringList& paths() const { return m_paths; }

private:
    QStringList m_paths;
};

class OutlookMailItem
{
public:
    QString To() const { return m_to; }
    void setTo(const QString& to) { m_to = to; }
    QString Subject() const { return m_subject; }
    void setSubject(const QString& subject) { m_subject = subject; }
    QString Body() const { return m_body; }
    void setBody(const QString& body) { m_body = body; }
    OutlookAttachments& Attachments() { return m_attachments; }
    // Hands the message to the sendmail program; throws when it is refused.
    void Send();

private:
    friend class OutlookApplication;
    explicit OutlookMailItem(AgentPaths paths);
    AgentPaths m_paths;
    QString m_to, m_subject, m_body;
    OutlookAttachments m_attachments;
    bool m_sent = false;
};

class OutlookApplication
{
public:
    static constexpr int olMailItem = 0;
    // The application; null when the mail spool is not there (the agent is not installed).
    static std::unique_ptr<OutlookApplication> Create(const AgentPaths& paths);
    // The namespace for "MAPI"; null for any other type.
    std::unique_ptr<OutlookNamespace> GetNamespace(const QString& type) const;
    // A new mail item for olMailItem; throws for any other item type.
    std::unique_ptr<OutlookMailItem> CreateItem(int itemType) const;

private:
    explicit OutlookApplication(AgentPaths paths);
    AgentPaths m_paths;
};
