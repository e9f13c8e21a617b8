#pragma once
#include "records/MessageRecord.h"
#include "records/RPOP3Host.h"
#include <QString>
#include <QStringList>

// The state of one run of the program, owned by the main window and worked on by the
// commands. The message lists hold records; the other lists hold store lines; paths are the
// store files in AppFolder.
struct RunState
{
    QString AppFolder;
    QString HelpFilePath;
    QString CurrentMode = QStringLiteral("main");

    QStringList SettingsList;
    QString SettingsPath;

    RPOP3Host CurrentHost;
    QStringList SourceList;
    QString SourceListPath;
    int SourceIndex = -1;

    QStringList TagHistoryList;
    QString TagHistoryPath;
    QStringList SecureList;
    QString SecureListPath;

    MessageRecordList TaggedList;
    MessageRecordList PermittedList;
    MessageRecordList SpamList;

    MessageRecordList HoldList;
    QString HoldListPath;

    int SelectedIndex = -1;

    // Sets AppFolder and every path in it.
    void setFolder(const QString& folder);
};
