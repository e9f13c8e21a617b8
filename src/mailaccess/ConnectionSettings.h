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
std::optional<Pop3Encryption> StoredPop3Encryption(const QStringList& settings, const QString& sourceId,
                                                   QString* problem = nullptr);
void SetPop3Encryption(QStringList& settings, const QString& sourceId, Pop3Encryption encryption);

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
