/*
 * A left press offers the drag to the window manager; only when that fails do mouse moves shift
 * the window, keeping the pointer's offset from its corner until release.
 */
#include "widgetkit/DragBand.h"

#include <QMouseEvent>
#include <QWindow>

void DragBand::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    QWindow* w = window()->windowHandle();
    m_dragFrom =
        (w && w->startSystemMove()) ? std::nullopt : std::optional(event->globalPosition().toPoint() - window()->pos());
}

void DragBand::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragFrom)
        window()->move(event->globalPosition().toPoint() - *m_dragFrom);
}

void DragBand::mouseReleaseEvent(QMouseEvent*)
{
    m_dragFrom.reset();
}
