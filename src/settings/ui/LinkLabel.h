#pragma once
#include <QAbstractButton>
#include <QString>

// A link: red and underlined, blue while the mouse is over it, a hand cursor. A button to the
// keyboard (Tab reaches it; Enter or Space runs it) and to assistive tools (a press action).
class LinkLabel : public QAbstractButton
{
    Q_OBJECT
public:
    LinkLabel(const QString& objectName, const QString& text, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
