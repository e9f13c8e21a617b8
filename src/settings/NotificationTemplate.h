#pragma once
#include <QString>

// The notification template: notification.txt in the program folder, ordinary text with named
// blocks "<!vrsolo=NAME>inner</!vrsolo=NAME>" in which "%element%" stands for a value.

inline const QString NotificationFileName = QStringLiteral("notification.txt");
inline const QString TemplatePlaceholder = QStringLiteral("%element%");
// Larger files are refused: a notification is a short letter.
inline constexpr qint64 MaxTemplateFileSize = 1024 * 1024;

// The file's lines, each followed by CR LF, the last one included (CR LF, a lone CR and a
// lone LF end a line). Read as UTF-8, or as Latin-1 when it is not valid UTF-8. Empty for an
// empty path or a missing file; throws QuilletError when the file cannot be read or is larger
// than MaxTemplateFileSize.
QString ReadTextFile(const QString& path);

// The longest notification text: a template at its largest (every lone line break made CR LF)
// fits, but blocks cannot multiply the value into a text of gigabytes.
inline constexpr qsizetype MaxNotificationChars = 2 * MaxTemplateFileSize;

// Replaces every block of the given name: an empty inner text by value, an inner text holding
// the placeholder by that text with its first placeholder replaced by value, any other inner
// text by itself. Always ends, in time linear in the template: the search goes on after each
// replacement, so a value or an inner text that holds markers is not searched again; a stray
// closing marker, or an opening marker without a closing one after it, is left as it is.
// An empty or blank template is returned unchanged. A result that would be longer than
// MaxNotificationChars throws QuilletError as soon as that is known, before it is built.
QString ApplyTemplate(const QString& templateText, const QString& name, const QString& value);
