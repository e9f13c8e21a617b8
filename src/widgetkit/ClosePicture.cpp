/*
 * Paints its icon over the whole button and leaves press handling to QAbstractButton; the owner
 * connects clicked to whatever should close.
 */
#include "widgetkit/ClosePicture.h"

#include <QPainter>

ClosePicture::ClosePicture(const QPixmap& picture, QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("imgCloseForm"));
    setIcon(QIcon(picture));
    setFixedSize(16, 16);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(tr("Close"));
    setToolTip(tr("Close"));
}

void ClosePicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(rect(), icon().pixmap(size()));
}
