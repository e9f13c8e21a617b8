#pragma once
#include <QDialog>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The program's own message box. GetAnswer shows a kind picture, a title and a text, waits
// modally and returns "ok" (right button) or "cancel" (left button, or closed otherwise).
class TfrmMsgBox : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmMsgBox(QWidget* mainWindow);
    QString GetAnswer(const QString& kind, const QString& title, const QString& text);
    // Sets the window up for a call without showing it (GetAnswer's first two steps).
    void prepare(const QString& kind, const QString& title, const QString& text);
    QString answer() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void finish(const QString& answer);
    void arrange(QSize client, int questionHeight);
    void fitText(const QString& text, bool question);
    int textHeight(const QString& text, int width) const;
    QWidget* m_caption;
    QWidget* m_client;
    QWidget* m_central;
    QWidget* m_band;
    QLabel* m_leftPic;
    QLabel* m_rightPic;
    QLabel* m_questionText;
    QLabel* m_title;
    QLabel* m_question;
    QLabel* m_warning;
    QLabel* m_info;
    QLabel* m_mistake;
    QPlainTextEdit* m_text;
    QPushButton* m_cancel;
    QPushButton* m_ok;
    QLabel* m_result;
    std::optional<QPoint> m_lastPos;
};
