#pragma once
#include "records/RecordLine.h"
#include <QString>

// The texts of the "Secure list" screen and its entry dialog, each kept in one place.
namespace SecureListTexts {

inline const QString AddTitle = QStringLiteral("ADD NEW E-MAIL");
inline const QString EditTitle = QStringLiteral("EDIT E-MAIL");

inline const QString EmptyEmail = QStringLiteral(
    "You left the field for the e-mail empty. It should be filled out in order to complete the operation.");
inline const QString Duplicate = QStringLiteral("The e-mail you entered already exists in the list.");
inline const QString NoneToEdit = QStringLiteral("You have not chosen an e-mail to edit.");
inline const QString NoneToDelete = QStringLiteral("You have not chosen an e-mail to delete.");
inline const QString ConfirmDelete = QStringLiteral("Are you sure you want to remove this e-mail from the list?");
inline const QString NoneToSave =
    QStringLiteral("You have not selected any e-mails from the list to save as a text file on your computer.");
inline const QString Saved = QStringLiteral("E-mail list has been saved in the file ");

// The file-save dialog of "Save selection on disk".
inline const QString SaveFileName = QStringLiteral("emailList.txt");
inline const QString SaveFilter = QStringLiteral("Text file (*.txt);;All files (*.*)");

} // namespace SecureListTexts

// The entry an entry field holds: its one-line text without the blanks around it.
inline QString EntryFieldText(const QString& text)
{
    return OneLineText(text).trimmed();
}
