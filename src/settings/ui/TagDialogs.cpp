/*
 * Holds two modal dialogs driven by a session object and one wait window driven by a callback. For
 * the modal ones, run() borrows the session, fills the controls from it, shows the dialog and
 * drops the session again; in between, OK and the delete link pass the input to the session, which
 * decides. The wait window does not block its caller: start() shows it and returns, Cancel only
 * calls the callback, and finish() takes the window away.
 */
#include "settings/ui/TagDialogs.h"
#include "settings/ui/SecureListWidgets.h"
#include "widgetkit/ListRows.h"
#include "settings/ui/CheckListModel.h"

#include "settings/TagController.h"
#include "settings/TagPostController.h"
#include "widgetkit/DialogPlacement.h"
#include "widgetkit/OneLineEdit.h"
#include "widgetkit/Palette.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

namespace {

// The accessible name is passed apart from the visible label, whose text ends in " :".
QLineEdit* oneLineField(const QString& objectName, const QString& accessibleName, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setAccessibleName(accessibleName);
    keepOneLine(field);
    return field;
}

QLabel* fieldLabel(const QString& text, QWidget* buddy, const QRect& where, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(where);
    label->setBuddy(buddy);
    return label;
}

} // namespace

TformChangePassword::TformChangePassword(QWidget* mainWindow)
    : DialogFrame(mainWindow, QStringLiteral("TformChangePassword"), tr("CHANGE ANTI-SPAM TAG"), tr("OK"))
{
    setFixedSize(409, 391);
    QWidget* area = bodyArea();
    m_tag = oneLineField(QStringLiteral("txtChangePsw_Psw"), tr("Anti-spam tag"), area);
    m_tag->setGeometry(130, 14, 258, 22);
    // The limit also cuts text set by run(), so a longer stored tag would appear shortened in the
    // field.
    m_tag->setMaxLength(int(TagTexts::MaxTagLength));
    fieldLabel(tr("Anti-spam tag :"), m_tag, QRect(16, 14, 110, 22), area);

    m_list = new QTreeView(area);
    m_list->setObjectName(QStringLiteral("lvChangePsw_List"));
    m_list->setAccessibleName(TagTexts::HistoryCaption);
    m_model = setCheckList(m_list, {TagTexts::HistoryCaption});
    startAtFirstRow(m_list);
    m_list->setGeometry(16, 50, 377, 236);
    m_list->header()->setSectionsClickable(false);

    auto* link = new LinkLabel(QStringLiteral("lbChangePsw_Delete"), tr("Delete selected anti-spam tags"), area);
    link->setGeometry(16, 294, 260, 20);
    connect(link, &LinkLabel::clicked, this, &TformChangePassword::deleteTicked);

    setEnterPressesOk(true); // Enter in the field is OK: the tag stays one line
}

// The session is only borrowed: it must live until this returns, and the pointer is cleared so
// that no later call reaches it.
QString TformChangePassword::run(TagDialogSession& session)
{
    m_session = &session;
    m_tag->setText(session.tag());
    // The caption comes from the session, so the one given in the constructor holds only until the
    // first run.
    m_model->setCaptions({session.historyCaption()});
    fillHistory();
    m_tag->setFocus();
    // With the whole tag selected, the first key typed replaces it.
    m_tag->selectAll();
    const QString result = DialogFrame::run();
    m_session = nullptr;
    return result;
}

// Needs m_session set. Rows keep the order of history(), because deleteTicked() hands row numbers
// back to the session; sorting the list on its own would make them point at other tags.
void TformChangePassword::fillHistory()
{
    QList<QStringList> rows;
    for (const QString& line : m_session->history())
        rows.append({line});
    m_model->setRows(rows);
}

bool TformChangePassword::acceptOk()
{
    if (!m_session)
        return false;
    // The session judges the text as typed; false means it was refused and the dialog is to stay
    // open.
    if (m_session->ok(m_tag->text()))
        return true;
    // Back in the field, so that what is typed next goes into it, not to OK again.
    m_tag->setFocus();
    m_tag->selectAll();
    return false;
}

void TformChangePassword::deleteTicked()
{
    if (!m_session)
        return;
    // The list is rebuilt only when the session reports a deletion; otherwise rows and ticks stay
    // as they are.
    if (m_session->deleteRows(m_model->checkedRows()))
        fillHistory();
}

TformTagAccount::TformTagAccount(QWidget* mainWindow)
    : DialogFrame(mainWindow, QStringLiteral("TformTagAccount"), tr("POST TAG ONLINE"), tr("Post"))
{
    setFixedSize(409, 176);
    QWidget* area = bodyArea();
    m_text = new QLabel(area);
    m_text->setObjectName(QStringLiteral("lblTagAccount_Text"));
    m_text->setWordWrap(true);
    m_text->setGeometry(16, 10, 377, 48);
    m_id = oneLineField(QStringLiteral("txtTagAccount_Id"), tr("Account identifier"), area);
    m_id->setGeometry(130, 68, 258, 22);
    fieldLabel(tr("Account identifier :"), m_id, QRect(16, 68, 112, 22), area);
    setEnterPressesOk(true);
}

QString TformTagAccount::run(TagAccountSession& session)
{
    m_session = &session;
    // Built anew for each run because the host comes from the session.
    m_text->setText(tr("Your anti-spam tag will be posted to %1 under your account identifier there. "
                       "It is sent in capital letters.")
                        .arg(session.host()));
    m_id->setText(session.accountId());
    m_id->setFocus();
    m_id->selectAll();
    const QString result = DialogFrame::run();
    m_session = nullptr;
    return result;
}

bool TformTagAccount::acceptOk()
{
    if (!m_session)
        return false;
    // The identifier is passed on as typed; the capital letters promised in the text are not made
    // here.
    if (m_session->ok(m_id->text()))
        return true;
    m_id->setFocus();
    m_id->selectAll();
    return false;
}

TformTagServiceWait::TformTagServiceWait(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TformTagServiceWait"));
    setWindowTitle(tr("Post tag online"));
    // The window is opened with show(), not exec(), so modality has to be set here to block input
    // to the other windows while the caller works on.
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(313, 84);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(Palette::Cream));
    setPalette(pal);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("lblTagServiceWait_Text"));
    m_text->setWordWrap(true);
    m_text->setGeometry(12, 8, 289, 36);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btTagServiceWait_Cancel"));
    // Gives x = 205, so the button ends at 301 and leaves the same margin of 12 as the text.
    cancel->setGeometry(313 - 12 - 96, 50, 96, 25);
    connect(cancel, &QPushButton::clicked, this, &TformTagServiceWait::cancel);
}

// The callback and texts are in place before show(), so the window never appears with those of an
// earlier wait.
void TformTagServiceWait::start(const QString& title, const QString& text, const std::function<void()>& cancel)
{
    m_cancel = cancel;
    setWindowTitle(title);
    setAccessibleName(title);
    m_text->setText(text);
    placeDialog(this, parentWidget());
    show();
}

void TformTagServiceWait::finish()
{
    // Dropping the callback makes a late Cancel do nothing and releases whatever it captured.
    m_cancel = nullptr;
    hide();
}

// Only asks for the stop and leaves the window up, so repeated presses call the callback again
// until finish() clears it.
void TformTagServiceWait::cancel()
{
    if (m_cancel)
        m_cancel();
}

// QDialog::reject() is deliberately not called, as it would hide the window while the work is
// still running.
void TformTagServiceWait::reject()
{
    cancel();
}

void TformTagServiceWait::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        cancel();
    else
        QDialog::keyPressEvent(event);
}
