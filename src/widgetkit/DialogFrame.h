#pragma once
#include <QDialog>
#include <QIcon>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPixmap;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// The one frame of the program's dialogs: a modal window whose title bar is its own title band
// panTopTitle, with the close picture imgCloseForm and no minimise or maximise button (window
// managers add those to any title bar of theirs, whatever the window asks for); dragging the
// band moves the window. Below it the dialog's own controls, and the bottom band panButtons with
// btControl_Cancel and btControl_OK. run() places the dialog, shows it and returns its result
// word, "ok" or "cancel", which the hidden lblResult also holds.
// The message box's variant has a bare caption strip panCaption for its title bar, and below it
// the client area panClient: the central area panCentral, headed by the title band, over the
// button band.
class DialogFrame : public QDialog
{
    Q_OBJECT
public:
    // Brown and Blue on cream; PaleBlue: the message box's blue on pale blue.
    enum class Look { Brown, Blue, PaleBlue };
    struct Options
    {
        Look look = Look::Brown;
        bool closePicture = true;     // imgCloseForm in the title band
        bool cancelButton = true;     // btControl_Cancel beside OK
        bool captionStrip = false;    // a caption strip for the title bar; the title band heads the body
        bool fixedButtons = false;    // buttons of one size that take no focus: used with the mouse
        QIcon okIcon{}, cancelIcon{}; // the buttons' pictures; none: the style's
    };

    DialogFrame(QWidget* parent, const QString& objectName, const QString& title, const QString& okCaption);
    DialogFrame(QWidget* parent, const QString& objectName, const QString& title, const QString& okCaption,
                const Options& options);

    // Places the dialog (place()), shows it modally and returns its result word.
    QString run();
    QString resultWord() const;
    // The text of the title band, for dialogs that change it per showing; also the window's
    // title, or under a caption strip, which shows no text, the window's accessible name.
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
    // The pictures at the ends of the title band, the right one only where no close picture is,
    // named for assistive tools.
    void setTitlePicture(const QPixmap& picture, const QString& accessibleName);
    void setButtonCaptions(const QString& ok, const QString& cancel);
    // Fixes the window's size and lays it out at once: a hidden window's layouts would follow
    // only when it shows, and callers place their own controls by it before that.
    void resizeFixed(QSize size);
    // A labelled one-line field in a row of its own, and a labelled text field with a vertical
    // scroll bar that takes the room left; both added to layout.
    static QLineEdit* addLineField(QBoxLayout* layout, const QString& name, const QString& label);
    static QPlainTextEdit* addTextField(QBoxLayout* layout, const QString& name, const QString& label);
    // "OK" asks this; true closes the dialog with "ok", false keeps it open.
    virtual bool acceptOk() { return true; }
    // Where run() shows the dialog: by the dialogs' placement rule (widgetkit/DialogPlacement.h).
    virtual void place();
    // Enter in a field, or where nothing has the focus, presses OK; off where Enter could send
    // something by accident.
    void setEnterPressesOk(bool on) { m_enterPressesOk = on; }
    void keyPressEvent(QKeyEvent* event) override;
    void finish(const QString& word);

private:
    void pressOk();
    QLabel* addTitlePicture(int index);

    bool m_captionStrip;
    bool m_closePicture;
    QWidget* m_top;
    QWidget* m_client = nullptr;
    QLabel* m_title;
    QHBoxLayout* m_titleRow;
    QLabel* m_picture = nullptr;
    QLabel* m_rightPicture = nullptr;
    QWidget* m_bodyArea;
    QVBoxLayout* m_body;
    QWidget* m_band;
    QPushButton* m_ok;
    QPushButton* m_cancel = nullptr;
    QLabel* m_result;
    bool m_enterPressesOk = false;
};
