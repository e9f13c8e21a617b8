#pragma once
#include <QList>
#include <QString>

#include "screens/Pictures.h"

// One row of the list: row n stands for line n of SourceList.
struct SourceRow
{
    QString caption;
    bool checked = false;
    int picture = Picture::Pop3Server;
    QString meaning; // what the row stands for: an agent on this computer, or which server
    bool operator==(const SourceRow&) const = default;
};

// The local-mail section: where the agents' stores are and how mail leaves, each with its
// state in plain words.
struct LocalMailRows
{
    QString maildir, maildirState;
    bool maildirMissing = false; // nothing there: it can be created
    QString spool, spoolState;
    QString sending, sendingState;
    bool operator==(const LocalMailRows&) const = default;
};

// The list of mail sources (lvPOP3_List), the two labels under it and the certificate
// authority file.
class MailSourcesView
{
public:
    virtual ~MailSourcesView() = default;
    // Replaces every row; afterwards no row is highlighted.
    virtual void fill(const QList<SourceRow>& rows) = 0;
    virtual int rowCount() const = 0;
    virtual bool isChecked(int row) const = 0;
    // The highlighted row, -1 for none.
    virtual int selectedRow() const = 0;
    virtual void setOutgoingText(const QString& text) = 0;
    virtual void setPrimaryText(const QString& text) = 0;
    virtual void giveFocus() = 0;
    // The certificate authority file the screen's setting names; empty: none.
    virtual void setCaFile(const QString& path) = 0;
    virtual void setLocalMail(const LocalMailRows& rows) = 0;
};
