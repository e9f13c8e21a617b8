#pragma once
#include <QMargins>
#include <QObject>
#include <QSize>

#include <functional>

class QWidget;

// Sizes a top-level window by its outer size, the window manager's frame included, as the
// settings and the View menu give it. The frame is known only once the window is on screen:
// what was sized before is sized again then, keeping the outer size, and centred if asked.
class OuterFrame : public QObject
{
public:
    OuterFrame(QWidget* window, QSize minimum, std::function<QSize()> screenSize);

    void setOuterSize(QSize outer);
    // Centres the window now, and again once the frame is known.
    void centre();
    // Call once the window has its native window (on its first showing).
    void watchFrame();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMargins frame() const;
    void fit();

    QWidget* m_window;
    QSize m_minimum;
    std::function<QSize()> m_screenSize;
    QMargins m_sizedWithFrame; // the frame known when the size was last set
    bool m_centred = false;
};
