#pragma once
#include <QString>
#include <QStringList>

#include "records/SettingKeys.h"

// The value of the first line whose key equals key without regard to case; empty if none.
QString GetSetting(const QStringList& settings, const SettingName& key);
// The stored value, or the key's default when none (or an empty one) is stored.
QString SettingOrDefault(const QStringList& settings, const SettingName& key);
// Replaces that first line (or appends one); an empty value removes it.
void SetSetting(QStringList& settings, const SettingName& key, const QString& value);

// A secure-list line: the address before the first FieldSeparator, the name after it.
QString SecureAddress(const QString& line);
QString SecureName(const QString& line);
QString MakeSecureLine(const QString& address, const QString& name);
