#include "incoming/ui/HtmlMessageView.h"
#include "incoming/MessageLinks.h"
#include "incoming/ReadingTexts.h"
#include "widgetkit/Palette.h"

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

namespace {

// What stands where a picture was left out: a plain grey area of the size the message gives it.
const QImage& placeholder()
{
    static const QImage image = [] {
        QImage i(16, 16, QImage::Format_RGB32);
        i.fill(QColor(Palette::PlaceholderGrey));
        return i;
    }();
    return image;
}

bool isOwnPart(const QString& address)
{
    return address.startsWith(QStringLiteral("cid:"), Qt::CaseInsensitive)
           || address.startsWith(QStringLiteral("data:"), Qt::CaseInsensitive);
}

// A data: address holds the whole picture; the list names it by its start.
QString listed(const QUrl& name)
{
    const QString address = name.toString();
    if (address.startsWith(QStringLiteral("data:"), Qt::CaseInsensitive) && address.size() > 40)
        return address.left(40) + QStringLiteral("...");
    return address;
}

struct Link
{
    int start = 0;
    int end = 0;
    QString href;
    QString text;
};

QList<Link> linksOf(const QTextDocument& document)
{
    QList<Link> links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        bool open = false; // the last link of the list goes on in this block
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QString href = format.isAnchor() ? format.anchorHref() : QString();
            if (href.isEmpty()) {
                open = false;
                continue;
            }
            if (open && links.back().href == href && links.back().end == fragment.position()) {
                links.back().end = fragment.position() + fragment.length();
                links.back().text += fragment.text();
                continue;
            }
            links.append({fragment.position(), fragment.position() + fragment.length(), href, fragment.text()});
            open = true;
        }
    }
    return links;
}

} // namespace

HtmlMessageView::HtmlMessageView(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& target) {
        // A link to a place in the message itself only moves there.
        if (target.isRelative() && target.path().isEmpty() && target.hasFragment()) {
            scrollToAnchor(target.fragment());
            return;
        }
        emit linkChosen(target, otherAddressShownFor(target));
    });
}

void HtmlMessageView::showHtml(const QString& html)
{
    m_requests.clear();
    m_leftOut.clear();
    m_otherShown.clear();
    m_showing = true;
    setHtml(html);
    notePictures();
    markLinks();
    m_showing = false;
}

int HtmlMessageView::ownLeftOut() const
{
    return int(std::count_if(m_leftOut.begin(), m_leftOut.end(), isOwnPart));
}

QString HtmlMessageView::otherAddressShownFor(const QUrl& target) const
{
    return m_otherShown.value(target.toString());
}

QVariant HtmlMessageView::loadResource(int type, const QUrl& name)
{
    m_requests.append(name);
    noteLeftOut(name);
    // Never the base class, which reads files; and never an empty answer, after which the
    // document reads a local file itself.
    if (type == QTextDocument::ImageResource)
        return placeholder();
    return QString();
}

void HtmlMessageView::noteLeftOut(const QUrl& name)
{
    const QString address = listed(name);
    if (address.isEmpty() || m_leftOut.contains(address))
        return;
    m_leftOut.append(address);
    if (!m_showing)
        emit leftOutGrew();
}

// Pictures are asked for only when drawn; the list names them all at once.
void HtmlMessageView::notePictures()
{
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                noteLeftOut(QUrl(format.toImageFormat().name()));
        }
    }
}

// Every link shows its real target when pointed at; one whose text shows another address says
// where it goes right after it.
void HtmlMessageView::markLinks()
{
    const QList<Link> links = linksOf(*document());
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (auto link = links.rbegin(); link != links.rend(); ++link) {
        const QUrl target(link->href);
        QString text = link->text;
        text.remove(QChar::ObjectReplacementCharacter);
        const QString shown = otherAddressShown(text, target);
        if (!shown.isEmpty()) {
            m_otherShown.insert(target.toString(), shown);
            cursor.setPosition(link->end);
            QTextCharFormat warning = cursor.charFormat(); // the link's look, as a link no more
            warning.setAnchor(false);
            warning.clearProperty(QTextFormat::AnchorHref);
            warning.clearProperty(QTextFormat::AnchorName);
            warning.clearProperty(QTextFormat::TextToolTip);
            warning.setFontUnderline(false);
            warning.setForeground(QColor(Palette::LinkWarningRed));
            warning.setFontWeight(QFont::Bold);
            const QString where = target.scheme() == QStringLiteral("mailto") ? target.path() : target.host();
            cursor.insertText(ReadingTexts::leadsElsewhere(where), warning);
        }
        cursor.setPosition(link->start);
        cursor.setPosition(link->end, QTextCursor::KeepAnchor);
        QTextCharFormat tip;
        tip.setToolTip(target.toDisplayString());
        cursor.mergeCharFormat(tip);
    }
    cursor.endEditBlock();
}
