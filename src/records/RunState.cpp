/*
 * Derives the paths of the help file and the stores from one folder; AppFolder gets its closing
 * slash first, since the paths below are built on it.
 */
#include "records/RunState.h"

#include "records/RecordLine.h"
#include "records/Store.h"

void RunState::setFolder(const QString& folder)
{
    AppFolder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    HelpFilePath = JoinPath(AppFolder, QStringLiteral("quillet.hlp"));
    SettingsPath = JoinPath(AppFolder, SettingsFileName);
    SourceListPath = JoinPath(AppFolder, SourcesFileName);
    TagHistoryPath = JoinPath(AppFolder, TagHistoryFileName);
    SecureListPath = JoinPath(AppFolder, SecureListFileName);
    HoldListPath = JoinPath(AppFolder, HoldFileName);
}
