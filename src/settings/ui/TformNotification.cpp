/*
 * Lets the user look over a notification and its address list, then hands the edited draft back.
 * edit() fills both pages from the draft, runs the dialog and, on OK, replaces the draft with what
 * currentDraft() reads from the widgets; a cancel leaves it as it was. acceptOk() puts the same
 * reading through the check, and a refusal turns to the page that needs attention. The tag has no
 * widget, so m_tag carries it from filling to reading.
 */
#include "settings/ui/TformNotification.h"
#include "settings/ui/CheckListModel.h"
#include "screens/UserDialogs.h"
#include "settings/ui/SecureListWidgets.h"
#include "widgetkit/ListRows.h"
#include "settings/TagNotificationController.h"
#include "widgetkit/Palette.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// These indexes serve both the tab bar and the page stack, so tabs and pages must be added in this
// same order.
constexpr int TextPage = 0;
constexpr int ListPage = 1;
} // namespace

TformNotification::TformNotification(QWidget* parent, UserDialogs& dialogs)
    : DialogFrame(parent, QStringLiteral("TformNotification"), tr("ANTI-SPAM TAG NOTIFICATION"), tr("Send")),
      m_dialogs(dialogs)
{
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("tabWorkZone"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->addTab(tr("Notification text"));
    m_tabs->addTab(tr("E-mail list"));
    m_tabs->setStyleSheet(
        QStringLiteral("QTabBar::tab { background: %1; border: 1px solid %2; padding: 3px 12px; margin-right: 2px; }"
                       "QTabBar::tab:selected { background: white; border-bottom-color: white; font-weight: bold; }")
            .arg(Palette::ButtonBrown, Palette::BandBorderBrown));
    body()->addWidget(m_tabs);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pageWorkZone"));
    body()->addWidget(m_pages, 1);

    auto* textPage = new QWidget(m_pages);
    textPage->setObjectName(QStringLiteral("pgNoteText"));
    auto* textLayout = new QVBoxLayout(textPage);
    textLayout->setContentsMargins(0, 6, 0, 0);
    m_subject = addLineField(textLayout, QStringLiteral("txtSubject_Subject"), tr("Subject :"));
    m_text = addTextField(textLayout, QStringLiteral("txtNotification"), tr("Text :"));
    m_pages->addWidget(textPage);

    auto* listPage = new QWidget(m_pages);
    listPage->setObjectName(QStringLiteral("pgEmailList"));
    auto* listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(0, 6, 0, 0);
    m_list = new QTreeView(listPage);
    m_list->setObjectName(QStringLiteral("lvNotification"));
    m_list->setAccessibleName(tr("E-mail list"));
    m_rows = setCheckList(m_list, {tr("E-mail"), tr("Name")});
    startAtFirstRow(m_list);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    listLayout->addWidget(m_list, 1);
    m_pages->addWidget(listPage);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("popSelect"));
    QAction* all = m_popup->addAction(tr("Select all"));
    all->setObjectName(QStringLiteral("popSelect_All"));
    QAction* none = m_popup->addAction(tr("Unselect all"));
    none->setObjectName(QStringLiteral("popSelect_None"));
    connect(all, &QAction::triggered, this, [this] { setAllTicked(true); });
    connect(none, &QAction::triggered, this, [this] { setAllTicked(false); });
    // The view is a scroll area, so the point arrives in viewport coordinates; mapping it from the
    // view itself would shift the menu by the header and the frame.
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popup->popup(m_list->viewport()->mapToGlobal(at)); });
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);

    setSizeGripEnabled(true);
    resize(455, 449);
}

bool TformNotification::edit(NotificationDraft& draft)
{
    m_tag = draft.tag;
    m_text->setPlainText(draft.text);
    m_subject->setText(draft.subject);
    // The rows of an earlier run are dropped first, since the loop only appends.
    m_rows->setRows({});
    // value() covers lists shorter than addresses: three addresses with one name and one tick give
    // two more rows with an empty name and no tick.
    for (qsizetype row = 0; row < draft.addresses.size(); ++row)
        m_rows->appendRow({draft.addresses[row], draft.names.value(row)}, draft.ticked.value(row));
    showPage(TextPage);
    // The dialog is shown again for each sending: it must not open on the button that closed it.
    m_subject->setFocus();
    if (run() != Box::AnswerOk)
        return false;
    draft = currentDraft();
    return true;
}

void TformNotification::showPage(int page)
{
    m_tabs->setCurrentIndex(page);
    // The tab bar emits nothing when its index stays the same, so the page is set directly and not
    // left to the connection.
    m_pages->setCurrentIndex(page);
}

void TformNotification::setAllTicked(bool ticked)
{
    m_rows->setAllChecked(ticked);
}

NotificationDraft TformNotification::currentDraft() const
{
    NotificationDraft draft;
    draft.subject = m_subject->text();
    draft.text = m_text->toPlainText();
    draft.tag = m_tag;
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        // Column 0 is the address and column 1 the name, in the order edit() appended them.
        draft.addresses.append(m_rows->text(row, 0));
        draft.names.append(m_rows->text(row, 1));
    }
    draft.ticked = m_rows->ticks();
    return draft;
}

bool TformNotification::acceptOk()
{
    // The check gets the fields as they stand now, not the draft edit() was given, so each press
    // of Send judges the latest text and ticks.
    switch (CheckNotificationSend(m_dialogs, currentDraft())) {
    case NotificationCheck::Accept:
        return true;
    case NotificationCheck::StayOnText:
        // The page is turned first, because a field on a hidden page does not get the keyboard
        // focus until it is shown.
        showPage(TextPage);
        m_text->setFocus();
        return false;
    case NotificationCheck::StayOnList:
        showPage(ListPage);
        m_list->setFocus();
        return false;
    }
    // Reached only by a value outside the three cases; the dialog then stays open.
    return false;
}
