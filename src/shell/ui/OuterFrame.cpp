/*
 * Converts between a window's outer size and the inner size that Qt's resize() expects. Sizes set
 * before the frame is known are corrected by the first expose event that finds other margins.
 */
#include "shell/ui/OuterFrame.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

OuterFrame::OuterFrame(QWidget* window, QSize minimum, std::function<QSize()> screenSize)
    : QObject(window), m_window(window), m_minimum(minimum), m_screenSize(std::move(screenSize))
{
}

QMargins OuterFrame::frame() const
{
    // Zero margins as long as there is no native window.
    return m_window->windowHandle() ? m_window->windowHandle()->frameMargins() : QMargins();
}

void OuterFrame::setOuterSize(QSize outer)
{
    const QMargins margins = frame();
    m_sizedWithFrame = margins;
    // Set before resizing, since the old minimum could hold the new size back.
    m_window->setMinimumSize(m_minimum.shrunkBy(margins));
    m_window->resize(outer.expandedTo(m_minimum).shrunkBy(margins));
}

void OuterFrame::centre()
{
    m_centred = true;
    const QSize screen = m_screenSize();
    const QSize outer = m_window->frameGeometry().size();
    m_window->move((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2);
}

void OuterFrame::watchFrame()
{
    if (m_window->windowHandle())
        m_window->windowHandle()->installEventFilter(this);
}

void OuterFrame::fit()
{
    const QMargins margins = frame();
    if (margins == m_sizedWithFrame || !m_window->isVisible())
        return;
    // Adding the old margins gives back the outer size. If 1000 x 700 was set without a frame and
    // the frame turns out 1 left, right and below and 30 above, the inner size becomes 998 x 669.
    // The new margins are then stored, so later exposes stop above.
    setOuterSize(m_window->size().grownBy(m_sizedWithFrame));
    if (m_centred) {
        // The size asked for, not frameGeometry(), which lags behind until the window manager
        // has answered the resize.
        const QSize screen = m_screenSize();
        const QSize outer = m_window->size().grownBy(margins);
        m_window->move((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2);
    }
}

bool OuterFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Once on screen the window knows the frame that the window manager put around it.
    if (watched == m_window->windowHandle() && event->type() == QEvent::Expose)
        fit();
    return QObject::eventFilter(watched, event);
}
