#pragma once
#include <QDialog>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPixmap;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// The one frame of the program's dialogs: a modal window whose title bar is its own title band
// panTopTitle, with the close picture imgCloseForm and no minimise or maximise button (window
// managers add those to any title bar of theirs, whatever the window asks for); dragging the
// band moves the window. Below it the dialog's own controls, and the bottom band with
// btControl_Cancel and btControl_OK. run() places the dialog, shows it and returns its result
// word, "ok" or "cancel", which the hidden lblResult also holds.
class DialogFrame : public QDialog
{
    Q_OBJECT
public:
    enum class Look { Brown, Blue };
    struct Options
    {
        Look look = Look::Brown;
        bool closePicture = true;  // imgCloseForm in the title band
        bool cancelButton = true;  // btControl_Cancel beside OK
    };

    DialogFrame(QWidget* parent, const QString& objectName, const QString& title, const QString& okCaption);
    DialogFrame(QWidget* parent, const QString& objectName, const QString& title, const QString& okCaption,
                const Options& options);

    // Places the dialog (place()), shows it modally and returns its result word.
    QString run();
    QString resultWord() const;
    // The text of the title band (and of the window), for dialogs that change it per showing.
    void setTitle(const QString& title);
    QString title() const;
    // Escape, Cancel, the close picture and any other close: "cancel".
    void reject() override;

protected:
    // Where the dialog puts its controls: a column, or the area itself for fixed positions.
    QVBoxLayout* body() const { return m_body; }
    QWidget* bodyArea() const { return m_bodyArea; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    // A picture at the left end of the title band, named for assistive tools.
    void setTitlePicture(const QPixmap& picture, const QString& accessibleName);
    // A labelled one-line field in a row of its own, and a labelled text field with a vertical
    // scroll bar that takes the room left; both added to layout.
    static QLineEdit* addLineField(QBoxLayout* layout, const QString& name, const QString& label);
    static QPlainTextEdit* addTextField(QBoxLayout* layout, const QString& name, const QString& label);
    // "OK" asks this; true closes the dialog with "ok", false keeps it open.
    virtual bool acceptOk() { return true; }
    // Where run() shows the dialog: by the dialogs' placement rule (widgetkit/DialogPlacement.h).
    virtual void place();
    // Enter in a field presses OK; off where Enter could send something by accident.
    void setEnterPressesOk(bool on) { m_enterPressesOk = on; }
    void keyPressEvent(QKeyEvent* event) override;
    void finish(const QString& word);

private:
    void pressOk();

    QWidget* m_top;
    QLabel* m_title;
    QLabel* m_picture = nullptr;
    QWidget* m_bodyArea;
    QVBoxLayout* m_body;
    QPushButton* m_ok;
    QPushButton* m_cancel = nullptr;
    QLabel* m_result;
    bool m_enterPressesOk = false;
};
