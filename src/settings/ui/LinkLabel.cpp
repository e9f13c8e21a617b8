#include "settings/ui/LinkLabel.h"

#include <QKeyEvent>
#include <QPainter>

LinkLabel::LinkLabel(const QString& objectName, const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(objectName);
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover); // repainted as the mouse comes and goes
}

QSize LinkLabel::sizeHint() const
{
    return fontMetrics().size(Qt::TextSingleLine, text()) + QSize(4, 4);
}

void LinkLabel::keyPressEvent(QKeyEvent* event)
{
    // Enter runs the link as Space does (the button's own key).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void LinkLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QFont font = this->font();
    font.setUnderline(true);
    p.setFont(font);
    p.setPen(underMouse() || isDown() ? Qt::blue : Qt::red);
    p.drawText(rect().adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hasFocus()) {
        // The focus is marked by a dotted frame, the link's colours being those of the mouse.
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        const QRect textRect = p.boundingRect(rect().adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
        p.drawRect(textRect.adjusted(-2, 0, 1, 0).intersected(rect().adjusted(0, 0, -1, -1)));
    }
}
