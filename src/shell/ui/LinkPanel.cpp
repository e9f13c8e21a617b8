/*
 * Shows the application's commands as boxes of links in the side bar. A panel only collects
 * actions at first; when it is first shown it makes a picture and a caption for them, which copy
 * the action's state on its changed signal and trigger it when clicked. Bands stack the panels of
 * one screen name, and the manager hides one band before it shows the next. Looks, colours and
 * commands therefore have to be set before the first showing, because the layout runs only once.
 */
#include "shell/ui/LinkPanel.h"

#include "shell/ui/PictureList.h"
#include "widgetkit/Palette.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <cmath>

namespace {

// Rounds to the nearest integer, halves to the even neighbour.
int roundEven(double x)
{
    // nearbyint follows the current rounding mode, by default to even: 2.5 gives 2 and 3.5 gives
    // 4.
    return static_cast<int>(std::nearbyint(x));
}

// The keypad modifier is not tested, so Enter on the numeric keypad counts as a plain key.
bool noModifiers(const QKeyEvent* e)
{
    return !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

// ---- TLinkImage

TLinkImage::TLinkImage(QAction* command, const PictureList* pictures, bool clickable, QWidget* parent)
    : QWidget(parent), m_command(command), m_pictures(pictures), m_clickable(clickable)
{
    setFixedSize(pictures ? pictures->size() : QSize(16, 16));
    if (clickable)
        setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The signal reports later changes only, so the constructor also calls sync() once for the
    // present state.
    connect(command, &QAction::changed, this, &TLinkImage::sync);
    sync();
}

QSize TLinkImage::sizeHint() const
{
    return size();
}

// A picture that is not clickable stays enabled whatever its command does. The repaint is needed
// because the picture number may have changed too.
void TLinkImage::sync()
{
    setToolTip(m_command->statusTip());
    if (m_clickable)
        setEnabled(m_command->isEnabled());
    update();
}

void TLinkImage::paintEvent(QPaintEvent*)
{
    if (!m_pictures)
        return;
    // The number is read afresh at each paint; an action without one gives -1, hence a null pixmap
    // and nothing drawn.
    const QPixmap picture = m_pictures->pixmap(pictureNumber(m_command));
    if (picture.isNull())
        return;
    QPainter p(this);
    if (m_clickable && !m_command->isEnabled())
        p.drawPixmap(0, 0, QIcon(picture).pixmap(picture.size(), QIcon::Disabled));
    else
        p.drawPixmap(0, 0, picture);
}

// Dragging off the picture before letting go runs nothing.
void TLinkImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_clickable && rect().contains(event->position().toPoint()))
        m_command->trigger(); // a disabled action ignores the trigger
}

// ---- TLink

namespace {
const QColor DisabledLinkColor(Palette::LinkDisabled);
}

TLink::TLink(QAction* command, QWidget* parent) : QLabel(parent), m_command(command)
{
    // Until the panel assigns colours, all three equal the palette's text colour, so hover and
    // focus change nothing.
    normalColor = hotColor = focusColor = palette().color(QPalette::WindowText);
    // Greyed, but still readable on the link areas' light colours (3:1 and more).
    QPalette pal = palette();
    // setTextColor() writes the active and inactive groups only, so this grey survives each hover
    // and focus change.
    pal.setColor(QPalette::Disabled, QPalette::WindowText, DisabledLinkColor);
    setPalette(pal);
    setAutoFillBackground(true);
    connect(command, &QAction::changed, this, &TLink::sync);
    sync();
}

// Runs at construction and on each change of the action. The resize stays within the fixed height
// and maximum width that layoutLinks() gives a row, so there a longer caption grows sideways only.
// Read-only rows skip the enabled state and so do not grey out with their command.
void TLink::sync()
{
    setText(m_command->text());
    adjustSize(); // a longer caption (a counter, say) must not be cut off
    setToolTip(m_command->statusTip());
    setStatusTip(m_command->statusTip());
    setAccessibleName(m_command->text());
    if (!readOnly)
        setEnabled(m_command->isEnabled());
}

QColor TLink::textColor() const
{
    return palette().color(QPalette::Active, QPalette::WindowText);
}

void TLink::setTextColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Active, QPalette::WindowText, color);
    pal.setColor(QPalette::Inactive, QPalette::WindowText, color);
    setPalette(pal);
}

void TLink::setUnderline(bool on)
{
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
}

void TLink::enterEvent(QEnterEvent* event)
{
    // The focus handlers read this flag: under the pointer the hot colour wins, and leaveEvent()
    // later picks the focus or normal colour.
    hovered = true;
    if (m_command->isEnabled() && !readOnly) {
        setTextColor(hotColor);
        if (underlineOnHover)
            setUnderline(true);
    }
    QLabel::enterEvent(event);
}

void TLink::leaveEvent(QEvent* event)
{
    hovered = false;
    // Even when the click has meanwhile disabled the command (a check holds every command),
    // the hot look goes with the pointer.
    if (!readOnly) {
        setTextColor(hasFocus() ? focusColor : normalColor);
        setUnderline(false);
    }
    QLabel::leaveEvent(event);
}

void TLink::focusInEvent(QFocusEvent* event)
{
    if (!hovered)
        setTextColor(focusColor);
    QLabel::focusInEvent(event);
}

void TLink::focusOutEvent(QFocusEvent* event)
{
    if (!hovered)
        setTextColor(normalColor);
    QLabel::focusOutEvent(event);
}

void TLink::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus() || readOnly)
        return;
    // The focused link is framed: its colour alone would not tell it from the others.
    QPainter p(this);
    QPen pen(textColor(), 1, Qt::DotLine);
    p.setPen(pen);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size. For a link of 80
    // x 16 the adjusted 79 x 15 puts the lines on columns 0 and 79 and rows 0 and 15, all inside.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TLink::keyPressEvent(QKeyEvent* event)
{
    // Up and Down walk the header and links of the panel.
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && noModifiers(event)) {
        if (auto* panel = qobject_cast<TLinkPanel*>(parentWidget()))
            panel->moveFocus(this, event->key() == Qt::Key_Up ? -1 : 1);
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The focus policy test leaves out read-only rows, which take no focus.
    if (enter && noModifiers(event) && focusPolicy() != Qt::NoFocus) {
        click();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space && noModifiers(event)) {
        event->accept(); // the click comes on release
        return;
    }
    QLabel::keyPressEvent(event);
}

void TLink::keyReleaseEvent(QKeyEvent* event)
{
    // A held Space sends repeated releases; only the real one clicks, so the command runs once.
    if (event->key() == Qt::Key_Space && noModifiers(event) && !event->isAutoRepeat()) {
        click();
        event->accept();
        return;
    }
    QLabel::keyReleaseEvent(event);
}

void TLink::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
    QLabel::mouseReleaseEvent(event);
}

// Mouse, Enter and Space all end here. The focus is set before the trigger, so a command that
// moves the focus itself has the last word.
void TLink::click()
{
    if (readOnly)
        return; // display-only rows run nothing
    if (focusOnClick)
        setFocus(Qt::MouseFocusReason);
    m_command->trigger();
}

// ---- TLinkPanel

TLinkPanel::TLinkPanel(QWidget* sideBar) : QWidget(sideBar)
{
    // An explicitly hidden child does not appear along with its parent; the band decides when the
    // panel is shown.
    hide();
}

// Has to come before the panel joins its band, which places it by panelHeight(). Four commands
// take 22 + 4 x 20 - 2 = 100 pixels by default, but 0 + 4 x 16 - 2 = 62 as counters. Counters pass
// through the headerless branch as well.
void TLinkPanel::setLook(PanelLook look)
{
    if (look == PanelLook::Category) {
        HeaderColor = QColor(Palette::CategoryHeader);
        LinkAreaColor = QColor(Palette::Cream);
    }
    if (look == PanelLook::Headerless || look == PanelLook::Counters) {
        ShowHeader = false;
        HeaderHeight = 0;
    }
    if (look == PanelLook::Counters) {
        setAccessibleName(tr("Message counters"));
        ReadOnly = true;
        RowHeight = 16;
        ImageLeft = 2;
        LinkAreaColor = QColor(Palette::CounterArea);
    }
}

// The first command of the whole list is the header's. Without a header it gets no row, yet still
// counts in the height.
void TLinkPanel::AddLinks(const QList<QAction*>& commands)
{
    m_commands += commands;
    resize(width(), panelHeight());
}

int TLinkPanel::panelHeight() const
{
    return HeaderHeight + int(m_commands.size()) * RowHeight - 2;
}

// Empty until layoutLinks() has run, since the links do not exist before.
QList<TLink*> TLinkPanel::keyboardLinks() const
{
    QList<TLink*> out;
    if (m_headerText)
        out += m_headerText;
    for (TLink* link : m_links)
        if (!link->readOnly)
            out += link;
    return out;
}

void TLinkPanel::moveFocus(TLink* from, int step)
{
    const QList<TLink*> links = keyboardLinks();
    const qsizetype at = links.indexOf(from);
    if (at < 0 || links.isEmpty())
        return;
    const qsizetype n = links.size();
    // The remainder of a negative number is negative in C++, so n is added before the second one.
    // Up from the first of 4 links: -1 % 4 = -1, then -1 + 4 = 3, the last link.
    links[((at + step) % n + n) % n]->setFocus(Qt::OtherFocusReason);
}

void TLinkPanel::showEvent(QShowEvent* event)
{
    if (!m_laidOut)
        layoutLinks();
    QWidget::showEvent(event);
}

void TLinkPanel::layoutLinks()
{
    // A second run would put a second set of children over the first.
    if (m_laidOut)
        return;
    m_laidOut = true;
    ++m_layoutCount;
    const QSize picture = Images ? Images->size() : QSize(16, 16);

    if (!m_commands.isEmpty() && ShowHeader) {
        QAction* first = m_commands.first();
        m_headerText = new TLink(first, this);
        m_headerText->setObjectName(QStringLiteral("header_") + first->objectName());
        QFont bold = font();
        bold.setBold(true);
        m_headerText->setFont(bold);
        m_headerText->normalColor = m_headerText->focusColor = LinkColor;
        m_headerText->hotColor = HotColor;
        // normalColor is only a stored value; the text takes it on when it is applied here.
        m_headerText->setTextColor(LinkColor);
        QPalette pal = m_headerText->palette();
        pal.setColor(QPalette::Window, HeaderColor);
        m_headerText->setPalette(pal);
        m_headerText->setCursor(Qt::PointingHandCursor);
        // Not a tab stop; the arrow keys reach it from the links below.
        m_headerText->setFocusPolicy(Qt::ClickFocus);
        // The bold font came after the constructor had sized the label, so it is measured again.
        m_headerText->adjustSize();
        m_headerText->move(HeaderTextLeft, roundEven((HeaderHeight - m_headerText->height()) / 2.0));

        m_headerImage = new TLinkImage(first, Images, true, this);
        // The gap above the picture is also used at its right: 16 pixels in a header of 22 leave
        // 3, so in a panel 200 wide it stands at x = 181. The panel must have its final width by
        // now.
        const int top = roundEven((HeaderHeight - picture.height()) / 2.0);
        m_headerImage->move(width() - picture.width() - top, top);
    }

    if (m_commands.size() >= 2) {
        // The first row starts half a row below the header: 22 + 10 = 32, the next at 52.
        int y = HeaderHeight + roundEven(RowHeight / 2.0);
        // A link is as high as the text "W" in the panel's font.
        const int h = QFontMetrics(font()).height();
        for (qsizetype i = 1; i < m_commands.size(); ++i) {
            QAction* command = m_commands[i];
            auto* image = new TLinkImage(command, Images, !ReadOnly, this);
            image->move(ImageLeft, y);
            m_images += image;

            auto* link = new TLink(command, this);
            link->setObjectName(QStringLiteral("link_") + command->objectName());
            QPalette pal = link->palette();
            pal.setColor(QPalette::Window, LinkAreaColor);
            link->setPalette(pal);
            link->setFixedHeight(h);
            // Centres the text on the picture, one pixel lower. With a picture of 16 and a text
            // height of 19, -1.5 rounds to -2, so the link stands at y - 1.
            link->move(ImageLeft + picture.width() + 6, roundEven((picture.height() - h) / 2.0) + y + 1);
            // Reads the link's x, so it has to follow the move. At x = 26 in a panel 200 wide the
            // caption may take 172 pixels, ending 2 before the edge.
            link->setMaximumWidth(width() - link->x() - 2);
            if (ReadOnly) {
                // The link's constructor has already synced and may have disabled it. The flag
                // stops later syncs from doing so, and the next line undoes the first one.
                link->readOnly = true;
                link->setEnabled(true);
                link->setFocusPolicy(Qt::NoFocus);
            } else {
                const bool first = m_links.isEmpty();
                // Tab stops at most once in a panel, on its first link; the arrow keys or a click
                // reach the others.
                link->setFocusPolicy(first && FirstLinkTabStop ? Qt::StrongFocus : Qt::ClickFocus);
                link->focusOnClick = FocusOnClick && FirstLinkTabStop;
                link->normalColor = LinkColor;
                link->hotColor = HotColor;
                link->focusColor = FocusColor;
                link->underlineOnHover = UnderlineOnHover;
                link->setTextColor(LinkColor);
                link->setCursor(Qt::PointingHandCursor);
            }
            link->adjustSize();
            link->setFixedHeight(h);
            m_links += link;
            y += RowHeight;
        }
    }
    resize(width(), panelHeight());
    // Children made while their parent is already visible stay hidden until they are shown
    // explicitly.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->show();
}

void TLinkPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window)); // corners show the side bar's colour
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(FrameColor);
    p.setBrush(HeaderColor);
    // The half pixel puts the frame line on pixel centres, which keeps it sharp. The box reaches 4
    // pixels below the header, so that the link area drawn next covers its lower round corners.
    p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, HeaderHeight + 4 - 1), 3.5, 3.5);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(LinkAreaColor);
    p.drawRect(QRect(0, HeaderHeight, width() - 1, height() - HeaderHeight - 1));
}

// ---- TLinkBand

void TLinkBand::Add(TLinkPanel* panel)
{
    // Below the panels already present: with a gap of 6 and heights of 120 and 62, the next top is
    // 6 + 126 + 68 = 200. Panels deleted elsewhere have become null and take no room.
    int top = Gap;
    for (const auto& p : m_panels)
        if (p)
            top += p->height() + Gap;
    // setParent() hides the widget, so visibility is set again at the end, once the width that the
    // layout reads is final.
    panel->setParent(m_sideBar);
    panel->setAutoFillBackground(false);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, m_sideBar->palette().color(QPalette::Window));
    panel->setPalette(pal);
    panel->setGeometry(Margin, top, m_sideBar->width() - 2 * Margin, panel->panelHeight());
    panel->setVisible(m_shown);
    m_panels += panel;
}

void TLinkBand::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown) {
        // Stacks afresh before showing, which closes the gap of a panel deleted meanwhile.
        int y = Gap;
        QWidget* previous = nullptr;
        for (const auto& p : m_panels) {
            if (!p)
                continue;
            p->move(p->x(), y);
            if (previous)
                QWidget::setTabOrder(previous, p);
            previous = p;
            y += p->height() + Gap;
        }
    }
    for (const auto& p : m_panels)
        if (p)
            p->setVisible(shown);
}

// ---- TLinkPanelManager

TLinkPanelManager::TLinkPanelManager(QWidget* sideBar, QObject* parent) : QObject(parent), m_sideBar(sideBar) {}

TLinkPanelManager::~TLinkPanelManager()
{
    // The bands are plain objects owned here; their panels are children of the side bar and are
    // left alone.
    for (auto& entry : m_bands)
        delete entry.second;
}

TLinkBand* TLinkPanelManager::band(const QString& screenName) const
{
    for (const auto& entry : m_bands)
        if (entry.first.compare(screenName, Qt::CaseInsensitive) == 0)
            return entry.second;
    return nullptr;
}

void TLinkPanelManager::AddPanel(const QString& screenName, TLinkPanel* panel)
{
    TLinkBand* b = band(screenName);
    if (!b) {
        b = new TLinkBand(m_sideBar);
        // Copied when the band is made, so the manager's gap and margin must be set before the
        // screen's first panel is added.
        b->Gap = Gap;
        b->Margin = Margin;
        m_bands.append({screenName, b});
    }
    b->Add(panel);
}

void TLinkPanelManager::ShowPanels(const QString& screenName)
{
    TLinkBand* b = band(screenName);
    // An unknown name leaves the current screen and its name as they are.
    if (!b || b == m_current)
        return;
    if (m_current)
        m_current->setShown(false);
    m_current = b;
    m_currentName = screenName;
    b->setShown(true);
}
