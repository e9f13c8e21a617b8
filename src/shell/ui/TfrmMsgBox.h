#pragma once
#include "widgetkit/DialogFrame.h"

class PictureList;
class QLabel;
class QPlainTextEdit;

// The program's own message box. GetAnswer shows a kind picture, a title and a text, waits
// modally and returns "ok" (right button) or "cancel" (left button, or closed otherwise).
class TfrmMsgBox : public DialogFrame
{
    Q_OBJECT
public:
    explicit TfrmMsgBox(QWidget* mainWindow);
    QString GetAnswer(const QString& kind, const QString& title, const QString& text);
    // Sets the window up for a call without showing it (GetAnswer's first two steps).
    void prepare(const QString& kind, const QString& title, const QString& text);
    QString answer() const { return resultWord(); }

protected:
    void place() override;

private:
    TfrmMsgBox(QWidget* mainWindow, const PictureList& pictures);
    void arrange(QSize client, int questionHeight);
    void fitText(const QString& text, bool question);
    int textHeight(const QString& text, int width) const;
    QLabel* m_questionText;
    QLabel* m_question;
    QLabel* m_warning;
    QLabel* m_info;
    QLabel* m_mistake;
    QPlainTextEdit* m_text;
};
