#pragma once
#include <QDialog>

class QFormLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The frame every dialog of the screens shares: a modal tool window without title-bar buttons,
// a title band (panTopTitle) with a close picture (imgCloseForm), a body for the fields, and a
// bottom band with Cancel (btControl_Cancel) and OK (btControl_OK). The result word, "ok" or
// "cancel", is held in the hidden lblResult. OK closes only when acceptOk() agrees; Cancel, the
// close picture and Escape close with "cancel". Show it with placeDialog + exec().
class ToolDialog : public QDialog
{
    Q_OBJECT
public:
    ToolDialog(QWidget* mainWindow, const QString& objectName, const QString& designedCaption);

    void setCaption(const QString& caption);
    QString caption() const;
    QString result() const;
    void setButtonIcons(const QIcon& ok, const QIcon& cancel);
    // Escape and every other way of closing: "cancel".
    void reject() override;

protected:
    // Where subclasses put their fields, top to bottom.
    QVBoxLayout* body() const { return m_body; }
    // Asked when OK is pressed: true closes the dialog with "ok".
    virtual bool acceptOk() { return true; }
    void showEvent(QShowEvent* event) override;

private:
    void finish(const QString& word);

    QLabel* m_title;
    QLabel* m_result;
    QVBoxLayout* m_body;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
