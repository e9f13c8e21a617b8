#pragma once
#include <QDialog>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// The frame every settings dialog shares: a modal tool window without title-bar buttons, cream
// coloured, with the title band panTopTitle and its close picture imgCloseForm on top, the
// dialog's own controls in the middle, and the bottom band with btControl_Cancel and
// btControl_OK. The result word "ok" or "cancel" is held in the hidden lblResult.
class ToolDialog : public QDialog
{
    Q_OBJECT
public:
    ToolDialog(QWidget* parent, const QString& objectName, const QString& title, const QString& okCaption);

    QString resultWord() const;
    // The text of the title band (and of the window), for dialogs that change it per showing.
    void setTitle(const QString& title);
    QString title() const;
    // Shows the dialog modally (placed by the caller); true when it closed with "ok".
    bool runModal();

protected:
    // Where the dialog puts its controls.
    QVBoxLayout* body() const { return m_body; }
    // A labelled one-line field in a row of its own, and a labelled text field with a vertical
    // scroll bar that takes the room left; both added to layout.
    static QLineEdit* addLineField(QBoxLayout* layout, const QString& name, const QString& label);
    static QPlainTextEdit* addTextField(QBoxLayout* layout, const QString& name, const QString& label);
    // "OK" asks this; true closes the dialog with "ok", false keeps it open.
    virtual bool acceptOk() { return true; }
    // Enter in a one-line field presses OK; off where Enter could send something by accident.
    void setEnterPressesOk(bool on) { m_enterPressesOk = on; }
    void keyPressEvent(QKeyEvent* event) override;

private:
    void finish(const QString& word);
    void pressOk();

    QLabel* m_title;
    QVBoxLayout* m_body;
    QLabel* m_result;
    bool m_enterPressesOk = false;
};
