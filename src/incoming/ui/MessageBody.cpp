/*
 * Shows one mail body either as its source text or laid out as HTML, with a line above it that
 * reports what the formatted view left out. present() decides for each message whether the
 * formatted view is used at all, showSource() picks the page of the stack, and setNotice()
 * rebuilds the line and the list from what the HTML view reports. m_noticeText holds the line's
 * resting text, so that a hovered link can replace it for a while. m_sourceWanted lasts from one
 * message to the next, while m_html is set anew by each present().
 */
#include "incoming/ui/MessageBody.h"
#include "incoming/ReadingTexts.h"
#include "incoming/ui/HtmlMessageView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>

// A tag of the common elements of mail anywhere near the start; "a < b" or "<tina@x.org>" is
// no tag, so plain mail keeps its line breaks.
bool looksLikeHtml(const QString& body)
{
    // The name must be followed by a space, "/" or ">", so "<b>" and "<br/>" match but "<bob>"
    // does not. A closing tag such as "</p>" does not count. Being static, the pattern is built
    // once.
    static const QRegularExpression tag(
        QStringLiteral(R"(<(!doctype\s+html|html|head|body|meta|title|style|div|p|br|hr|table|tr|td|span|a|img|font|)"
                       R"(b|i|u|strong|em|h[1-6]|ul|ol|li|center|blockquote|pre)(\s[^<>]*)?/?>)"),
        QRegularExpression::CaseInsensitiveOption);
    // Looking at the first 4096 characters keeps the test cheap for huge bodies; a body whose
    // first whole tag comes later is treated as plain text.
    return tag.match(QStringView(body).left(4096)).hasMatch();
}

namespace {

// "Inbox_Text" gives "Inbox", from which the other controls are named "Inbox_Body", "Inbox_Notice"
// and so on. A name without the ending is used whole.
QString baseOf(const QString& sourceName)
{
    return sourceName.endsWith(QStringLiteral("_Text")) ? sourceName.chopped(5) : sourceName;
}

} // namespace

MessageBody::MessageBody(QWidget* parent, const QString& sourceName) : QWidget(parent)
{
    const QString base = baseOf(sourceName);
    setObjectName(base + QStringLiteral("_Body"));
    // Created in the order of the keys: the line and its buttons first, then the body.
    m_bar = new QWidget(this);
    m_notice = new QLabel(m_bar);
    m_notice->setObjectName(base + QStringLiteral("_Notice"));
    // The line also shows link addresses taken from the mail; as plain text, markup in them is not
    // rendered.
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // a long address never widens the page
    m_leftOutButton = new QPushButton(ReadingTexts::ShowLeftOut, m_bar);
    m_leftOutButton->setObjectName(base + QStringLiteral("_LeftOut"));
    m_switch = new QPushButton(ReadingTexts::ShowSource, m_bar);
    m_switch->setObjectName(base + QStringLiteral("_Switch"));
    // In a dialog, Enter pressed in another control could otherwise set off one of these buttons.
    for (QPushButton* button : {m_leftOutButton, m_switch})
        button->setAutoDefault(false);
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(m_notice, 1);
    bar->addWidget(m_leftOutButton);
    bar->addWidget(m_switch);

    // A list to read and copy from, never to open.
    m_leftOutList = new QPlainTextEdit(this);
    m_leftOutList->setObjectName(base + QStringLiteral("_LeftOutList"));
    m_leftOutList->setReadOnly(true);
    m_leftOutList->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_leftOutList->setAccessibleName(ReadingTexts::LeftOutName);
    m_leftOutList->setMaximumHeight(m_leftOutList->fontMetrics().lineSpacing() * 6);
    m_leftOutList->hide();

    m_source = new QPlainTextEdit(this);
    m_source->setObjectName(sourceName);
    m_source->setReadOnly(true);
    // A bar that is always there keeps the text width the same, so lines do not wrap anew once the
    // text outgrows the box.
    m_source->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const QString bodyName = tr("Message text");
    m_source->setAccessibleName(bodyName);

    m_formatted = new HtmlMessageView(this);
    m_formatted->setObjectName(base + QStringLiteral("_Html"));
    m_formatted->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_formatted->setAccessibleName(bodyName);

    // The first widget added is the current one, so the source shows until present() chooses.
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_source);
    m_stack->addWidget(m_formatted);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_bar);
    layout->addWidget(m_leftOutList);
    layout->addWidget(m_stack, 1);
    m_bar->hide();

    connect(m_switch, &QPushButton::clicked, this, [this] { showSource(!m_sourceWanted); });
    // isHidden() tells the list's own state even while the window is not on screen, which
    // isVisible() would not.
    connect(m_leftOutButton, &QPushButton::clicked, this, [this] { showLeftOut(m_leftOutList->isHidden()); });
    // An empty target means that no link is under the pointer any more, so the resting text comes
    // back.
    connect(m_formatted, &HtmlMessageView::highlighted, this, [this](const QUrl& target) {
        m_notice->setText(target.isEmpty() ? m_noticeText : ReadingTexts::hoveredLink(target.toDisplayString()));
    });
    // More can be left out after showHtml() has returned, so the counts and the list are read
    // again.
    connect(m_formatted, &HtmlMessageView::leftOutGrew, this, [this] { setNotice(); });
    connect(m_formatted, &HtmlMessageView::linkChosen, this, [this](const QUrl& target, const QString& shown) {
        if (m_chosen)
            m_chosen(target, shown);
        m_notice->setText(m_noticeText); // the pointer may have left the link for the question
    });
}

void MessageBody::present(const QString& body)
{
    showLeftOut(false);
    m_html = looksLikeHtml(body);
    // Plain text and HTML of more than 524288 characters both end up as source only. For plain
    // text the whole bar is hidden; for large HTML it stays, with the notice but without buttons.
    if (!m_html || body.size() > MessageBody::FormatLimit) {
        m_formatted->clear();
        m_bar->setVisible(m_html);
        m_switch->hide();
        m_leftOutButton->hide();
        m_noticeText = ReadingTexts::TooLarge;
        m_notice->setText(m_noticeText);
        m_notice->setToolTip(QString());
        // Cleared only after the bar's visibility was taken from it. From now on showSource(false)
        // stays on the source box, as the formatted view is empty.
        m_html = false;
        m_stack->setCurrentWidget(m_source);
        return;
    }
    m_formatted->showHtml(body);
    m_bar->show();
    m_switch->show();
    // Must follow showHtml(), because it reads the left-out list of the body just loaded.
    setNotice();
    showSource(m_sourceWanted);
}

bool MessageBody::isFormatted() const
{
    // Asks the stack and not m_html, so the answer is false while the user looks at the source of
    // an HTML message.
    return m_stack->currentWidget() == m_formatted;
}

void MessageBody::showSource(bool source)
{
    m_sourceWanted = source;
    m_notice->setText(m_noticeText);
    m_switch->setText(source ? ReadingTexts::ShowMessage : ReadingTexts::ShowSource);
    // The two pages have different types, so one is cast to give the conditional a common type.
    m_stack->setCurrentWidget(source || !m_html ? static_cast<QWidget*>(m_source) : m_formatted);
}

void MessageBody::setNotice()
{
    const QStringList& leftOut = m_formatted->leftOut();
    const int own = m_formatted->ownLeftOut();
    // With 5 entries left out, 2 of them counted by ownLeftOut(), the text is built from 3 and 2.
    m_noticeText =
        leftOut.isEmpty() ? ReadingTexts::NothingLeftOut : ReadingTexts::leftOut(int(leftOut.size()) - own, own);
    m_notice->setText(m_noticeText);
    m_notice->setToolTip(leftOut.isEmpty() ? QString() : ReadingTexts::WhyLeftOut);
    m_leftOutButton->setVisible(!leftOut.isEmpty());
    m_leftOutList->setPlainText(leftOut.join(u'\n'));
}

void MessageBody::showLeftOut(bool shown)
{
    m_leftOutList->setVisible(shown);
    m_leftOutButton->setText(shown ? ReadingTexts::HideLeftOut : ReadingTexts::ShowLeftOut);
}
