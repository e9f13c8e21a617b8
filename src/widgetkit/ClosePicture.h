#pragma once
#include <QAbstractButton>
#include <QPixmap>

// The close picture of a window's own title band (imgCloseForm): a 16 x 16 picture with a hand
// cursor; a click closes the window. Assistive tools see a button named "Close" with a press
// action. It takes no keyboard focus: Escape closes the window instead.
class ClosePicture : public QAbstractButton
{
    Q_OBJECT
public:
    ClosePicture(const QPixmap& picture, QWidget* parent);

    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
