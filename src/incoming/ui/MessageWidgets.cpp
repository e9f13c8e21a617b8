#include "incoming/ui/MessageWidgets.h"
#include "incoming/ui/MessageBody.h"
#include "records/QuilletError.h"
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace {

template <typename T>
T* named(QWidget* page, const QString& name)
{
    T* widget = page->findChild<T*>(name);
    if (!widget)
        throw QuilletError(QStringLiteral("The message page lacks its control %1.").arg(name));
    return widget;
}

// Every "From" cell keeps room for the paper clip, so names line up whether a message has
// attachments or not.
class FromColumnDelegate : public TickDelegate
{
public:
    using TickDelegate::TickDelegate;

    // As wide as with the clip, as high as without it.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize withClip = QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem bare(option);
        QStyledItemDelegate::initStyleOption(&bare, index);
        bare.features &= ~QStyleOptionViewItem::HasDecoration;
        bare.icon = QIcon();
        const QWidget* widget = option.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        return {withClip.width(), style->sizeFromContents(QStyle::CT_ItemViewItem, &bare, QSize(), widget).height()};
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize =
            option->widget ? static_cast<const QAbstractItemView*>(option->widget)->iconSize() : option->decorationSize;
    }
};

// The clip is drawn smaller than a row so that a row with it is no taller than one without.
constexpr QSize ClipSize(12, 12);

} // namespace

void setMessageListColumns(QTreeView* view)
{
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::Interactive);
    header->resizeSection(0, 200);
    header->resizeSection(2, 80);
}

TreeMessageList::TreeMessageList(QTreeView* view, const QIcon& attachmentIcon)
    : m_view(view), m_model(new MessageListModel(view))
{
    m_model->setAttachmentIcon(attachmentIcon);
    QAbstractItemModel* placeholder = view->model();
    view->setModel(m_model);
    if (placeholder && placeholder->parent() == view)
        placeholder->deleteLater();
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true); // keeps a list of 100,000 rows quick to lay out
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSortingEnabled(false);
    view->setIconSize(ClipSize);
    view->setItemDelegateForColumn(0, new FromColumnDelegate(view));
    // An item rule in the view's style sheet drops the selection background but keeps the
    // selected text colour, which leaves the current row blank; paint it explicitly.
    view->setStyleSheet(view->styleSheet()
                        + QStringLiteral(" QTreeView::item:selected { background: palette(highlight);"
                                         " color: palette(highlighted-text); }"));
    setMessageListColumns(view);
}

void TreeMessageList::fill(const MessageRecordList& messages)
{
    m_model->fill(messages);
}

int TreeMessageList::rowCount() const
{
    return m_model->rowCount();
}

bool TreeMessageList::isChecked(int row) const
{
    return m_model->isChecked(row);
}

void TreeMessageList::setChecked(int row, bool checked)
{
    m_model->setChecked(row, checked);
}

void TreeMessageList::setAllChecked(bool checked)
{
    m_model->setAllChecked(checked);
}

QList<int> TreeMessageList::checkedRows() const
{
    return m_model->checkedRows();
}

int TreeMessageList::selectedRow() const
{
    return highlightedRow(m_view);
}

void TreeMessageList::selectRow(int row)
{
    highlightRow(m_view, row);
}

void TreeMessageList::giveFocus()
{
    m_view->setFocus();
}

WidgetMessagePage::WidgetMessagePage(QWidget* page, const QString& fromBox, const QString& subjectBox,
                                     const QString& bodyBox, const QString& checkBox)
    : m_from(named<QLineEdit>(page, fromBox)), m_subject(named<QLineEdit>(page, subjectBox)),
      m_body(named<QPlainTextEdit>(page, bodyBox)), m_check(named<QCheckBox>(page, checkBox))
{
    m_body->document()->setUndoRedoEnabled(false); // the parts added keep no copy for undoing
    for (QWidget* up = m_body->parentWidget(); up && up != page && !m_area; up = up->parentWidget())
        m_area = qobject_cast<MessageBody*>(up);
    m_nextPart.setInterval(0);
    QObject::connect(&m_nextPart, &QTimer::timeout, m_body, [this] { showNextPart(); });
}

namespace {

// Where the part of text that begins at `at` ends: a part further on, but never between the CR
// and the LF of a line end, which would show as two.
qsizetype partEnd(const QString& text, qsizetype at)
{
    qsizetype end = std::min(text.size(), at + WidgetMessagePage::BodyPart);
    if (end < text.size() && text[end] == u'\n')
        ++end;
    return end;
}

} // namespace

void WidgetMessagePage::show(const QString& from, const QString& subject, const QString& body)
{
    m_nextPart.stop();
    m_rest = QString();
    if (body.size() <= BodyPart) {
        m_body->setPlainText(body);
    } else {
        m_restAt = partEnd(body, 0);
        m_body->setPlainText(body.first(m_restAt));
        m_rest = body;
        m_nextPart.start();
    }
    if (m_area)
        m_area->present(body);
    m_from->setText(from);
    m_from->setCursorPosition(0);
    m_subject->setText(subject);
    m_subject->setCursorPosition(0);
}

void WidgetMessagePage::showNextPart()
{
    const qsizetype end = partEnd(m_rest, m_restAt);
    QTextCursor atEnd(m_body->document());
    atEnd.movePosition(QTextCursor::End);
    atEnd.insertText(QStringView(m_rest).sliced(m_restAt, end - m_restAt).toString());
    m_restAt = end;
    if (m_restAt >= m_rest.size()) {
        m_nextPart.stop();
        m_rest = QString();
    }
}

bool WidgetMessagePage::isChecked() const
{
    return m_check->isChecked();
}

void WidgetMessagePage::setChecked(bool checked)
{
    m_check->setChecked(checked);
}
