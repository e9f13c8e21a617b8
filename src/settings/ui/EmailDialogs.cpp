/*
 * Builds two fixed-size dialogs on DialogFrame. The entry dialog offers two labelled fields,
 * checks the address when OK is pressed and stays open with a message if it is empty. The pick
 * list only sets up an empty check list, which the caller fills and reads through rows(). Both
 * give their main control the focus when shown.
 */
#include "settings/ui/EmailDialogs.h"
#include "screens/UserDialogs.h"
#include "settings/SecureListTexts.h"
#include "settings/ui/CheckListModel.h"
#include "settings/ui/SecureListWidgets.h"
#include "widgetkit/ListRows.h"
#include "widgetkit/OneLineEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// A field under its label.
QLineEdit* entryField(QVBoxLayout* layout, const char* name, const QString& caption)
{
    auto* label = new QLabel(caption);
    auto* field = new QLineEdit;
    field->setObjectName(QLatin1String(name));
    // The spoken name drops the caption's last two characters: "E-mail :" becomes "E-mail". A
    // translated caption must keep a two-character ending.
    field->setAccessibleName(caption.chopped(2));
    label->setBuddy(field);
    keepOneLine(field);
    layout->addWidget(label);
    layout->addWidget(field);
    return field;
}

} // namespace

TformEmailEdit::TformEmailEdit(QWidget* parent, UserDialogs& dialogs)
    : DialogFrame(parent, QStringLiteral("TformEmailEdit"), tr("CHANGE E-MAIL"), tr("OK")), m_dialogs(dialogs)
{
    setEnterPressesOk(true);
    setFixedSize(329, 153);
    body()->setSpacing(2);
    m_email = entryField(body(), "txtEmail_Email", tr("E-mail :"));
    m_name = entryField(body(), "txtEmail_Name", tr("Associated name :"));
}

bool TformEmailEdit::acceptOk()
{
    // The test is on the text as EntryFieldText() returns it, not on the raw field. The associated
    // name is not checked and may be empty.
    if (!EntryFieldText(m_email->text()).isEmpty())
        return true;
    m_dialogs.refuse(SecureListTexts::EmptyEmail);
    m_email->setFocus();
    return false;
}

void TformEmailEdit::showEvent(QShowEvent* event)
{
    DialogFrame::showEvent(event);
    // Done at each showing, with the whole address selected so that typing replaces it.
    m_email->setFocus();
    m_email->selectAll();
}

TformEmailList::TformEmailList(QWidget* parent)
    : DialogFrame(parent, QStringLiteral("TformEmailList"), tr("SECURE E-MAIL LIST"), tr("OK"))
{
    setFixedSize(429, 323);
    m_list = new QTreeView;
    m_list->setObjectName(QStringLiteral("lvEmailList"));
    m_list->setAccessibleName(tr("E-mail addresses"));
    m_rows = setCheckList(m_list, {QString(), QString()}); // two columns, no captions
    startAtFirstRow(m_list);
    body()->addWidget(m_list);
}

void TformEmailList::showEvent(QShowEvent* event)
{
    DialogFrame::showEvent(event);
    m_list->setFocus();
}
