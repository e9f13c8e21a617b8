#pragma once
#include <QIODevice>
#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

// The store files, in the program folder. Their names are lower case.
inline const QString SettingsFileName = QStringLiteral("generalset.vdb");
inline const QString SourcesFileName = QStringLiteral("pop3.vdb");
inline const QString HoldFileName = QStringLiteral("msgstore.vdb");
inline const QString SecureListFileName = QStringLiteral("dbemail.vdb");
inline const QString TagHistoryFileName = QStringLiteral("dbpsw.vdb");

// Reads the lines of a store: CR LF, lone CR and lone LF end a line, a final line break adds
// no empty line, a NUL ends its line (the rest of that line is dropped, the lines after it are
// read). The text is UTF-8.
QStringList ReadStoreLines(QIODevice& device);
// Writes every line followed by CR LF, UTF-8 without a byte-order mark.
bool WriteStoreLines(QIODevice& device, const QStringList& lines);

// Loads the store at path into list. A missing file leaves list unchanged and returns false;
// an unreadable one throws QuilletError.
bool LoadStore(const QString& path, QStringList& list);
// Replaces the store at path with list, atomically: on failure the old file stays whole and
// QuilletError names the file and the reason.
void SaveStore(const QString& path, const QStringList& list);

// Replaces several stores at once: every new file is written in full before the first one
// replaces its old file, and if a later replacement still fails the earlier ones are put back.
// On failure QuilletError names the file and the reason, and no store is left half-saved.
void SaveStores(const QList<QPair<QString, QStringList>>& stores);
