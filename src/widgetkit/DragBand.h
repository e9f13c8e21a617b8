#pragma once
#include <QWidget>
#include <optional>

// A band that moves its window when dragged, through the window manager where it can: the title
// bar of a window that draws its own.
class DragBand : public QWidget
{
public:
    explicit DragBand(QWidget* parent) : QWidget(parent) {}

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QPoint> m_dragFrom;
};
