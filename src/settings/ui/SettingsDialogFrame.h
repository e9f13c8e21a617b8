#pragma once
#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QString>

class QPushButton;

// The frame of a settings dialog: a cream modal tool window without title-bar buttons, the
// title band panTopTitle with the close picture imgCloseForm, a bottom band with
// btControl_Cancel and btControl_OK, and the result word ("ok" or "cancel") in the hidden
// lblResult. Subclasses put their controls between the bands and decide what OK does.
class SettingsDialogFrame : public QDialog
{
    Q_OBJECT
public:
    SettingsDialogFrame(QWidget* mainWindow, const QString& objectName, const QString& title, QSize clientSize);

    QString resultWord() const;
    // Places the dialog (placeDialog), shows it modally and returns its result word.
    QString run();

    static constexpr int BandHeight = 26;   // the title band
    static constexpr int BottomHeight = 40; // the bottom band

protected:
    // OK: sets "ok"; the subclass closes with accept() or stays open.
    virtual void okClicked() { accept(); }
    void reject() override; // Cancel, the close picture and Escape: "cancel"
    void keyPressEvent(QKeyEvent* event) override;
    void setResultWord(const QString& word);
    QPushButton* okButton() const { return m_ok; }

private:
    QWidget* m_main;
    QLabel* m_result = nullptr;
    QPushButton* m_ok = nullptr;
};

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
