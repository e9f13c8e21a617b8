#pragma once
// The connection-security settings of generalset.vdb, read and written for the window,
// quillet-check and every TLS request of the program alike.
#include "mailaccess/Pop3Security.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

// A certificate authority file is a few PEM certificates of 1 to 2 KB each; even the whole
// bundle of a system (about 150 authorities, some 220 KB) is well under this.
constexpr qint64 MaxCaFileBytes = 1024 * 1024;

// The certificates of a PEM file; none when it cannot be read or holds none, with the reason in
// error ("it holds no PEM certificate", the file's error, or why it is not read at all). Only a
// regular file of at most MaxCaFileBytes is read: a device or a pipe would be read without end.
QList<QSslCertificate> CaFileCertificates(const QString& path, QString* error = nullptr);
// The certificates of the file the setting "CaFile" names (none when it is not set). A file
// that cannot be read or holds no certificate gives none, with the reason in error.
QList<QSslCertificate> SettingsCaCertificates(const QStringList& settings, QString* error = nullptr);
// The system's certificate authorities plus those of "CaFile": what a TLS request of the program
// trusts (set them with QSslConfiguration::setCaCertificates).
QList<QSslCertificate> TrustedCaCertificates(const QStringList& settings, QString* error = nullptr);

// The stored encryption of a source, its word read in any letter case ("STLS" too); nullopt when
// none or an unknown word is stored, and for an unknown word problem says which and where.
std::optional<MailEncryption> StoredPop3Encryption(const QStringList& settings, const QString& sourceId,
                                                   QString* problem = nullptr);
void SetPop3Encryption(QStringList& settings, const QString& sourceId, MailEncryption encryption);

// The certificate the user trusted for a source; null when none (or unreadable).
QSslCertificate PinnedCertificate(const QStringList& settings, const QString& sourceId);
// Stores the exception; a null certificate removes it.
void SetPinnedCertificate(QStringList& settings, const QString& sourceId, const QSslCertificate& certificate);

// Everything a POP3 session of this source needs: its encryption, its exception and the private
// CAs. False, with the reason, when the "CaFile" setting cannot be used or the stored encryption
// is an unknown word: such a source is not read rather than read with less protection than the
// user set up.
bool Pop3SecurityFromSettings(const QStringList& settings, const QString& sourceId, Pop3Security& security,
                              QString* error);

// A mail server source is read over POP3 or IMAP; the kind is kept beside the source's other
// connection settings so that pop3.vdb keeps its seven fields and older stores read unchanged.
enum class SourceProtocol { Pop3, Imap };

// The stored kind, its word read in any letter case; a source without one is POP3. nullopt for
// an unknown word, with the reason in problem: such a source is not read as either.
std::optional<SourceProtocol> StoredSourceProtocol(const QStringList& settings, const QString& sourceId,
                                                   QString* problem = nullptr);
// POP3 leaves no key, as older programs wrote none.
void SetSourceProtocol(QStringList& settings, const QString& sourceId, SourceProtocol protocol);
bool IsImapSource(const QStringList& settings, const QString& sourceId);

// The folder an IMAP source checks; INBOX when none is stored.
QString StoredImapFolder(const QStringList& settings, const QString& sourceId);
void SetImapFolder(QStringList& settings, const QString& sourceId, const QString& folder);
// The folder chosen for Likely spam; empty: the server's own Junk folder.
QString StoredImapJunkFolder(const QStringList& settings, const QString& sourceId);
void SetImapJunkFolder(QStringList& settings, const QString& sourceId, const QString& folder);
// Whether every Likely-spam message of the source goes to the Junk folder after each check.
bool StoredImapMoveSpam(const QStringList& settings, const QString& sourceId);
void SetImapMoveSpam(QStringList& settings, const QString& sourceId, bool move);

// Why a folder name typed by the user cannot be used (empty when it can): a name is sent to
// the server as one quoted string, so it may hold no line break or other control character.
QString ImapFolderNameProblem(const QString& folder);

// Removes every setting kept for the source, for when the source goes.
void RemoveSourceSettings(QStringList& settings, const QString& sourceId);
