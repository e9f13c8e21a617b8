#pragma once
#include "settings/MailSourcesView.h"
#include "settings/ui/CheckListModel.h"

#include <QIcon>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class QWidget;

// The Mailing agents page's list (lvPOP3_List, one checkable row per source, row n for line n)
// and its two labels (lbPOP3_Out, lbPOP3_List), found on page by name; under them it adds the
// row of the certificate authority file (edCaFile, btCaFile_Choose, btCaFile_Clear) and the
// local-mail section (grLocalMail): the Maildir, the mail spool and how mail leaves, each with
// its state and a Choose button. The list has a second column saying what each agent row
// stands for on this computer.
class MailSourcesList : public MailSourcesView
{
public:
    MailSourcesList(QWidget* page, std::function<QIcon(int)> picture);

    void fill(const QList<SourceRow>& rows) override;
    int rowCount() const override;
    bool isChecked(int row) const override;
    int selectedRow() const override;
    void setOutgoingText(const QString& text) override;
    void setPrimaryText(const QString& text) override;
    void giveFocus() override;
    void setCaFile(const QString& path) override;
    void setLocalMail(const LocalMailRows& rows) override;

    QTreeView* view() const { return m_view; }
    QPushButton* chooseCaFileButton() const { return m_chooseCaFile; }
    QPushButton* clearCaFileButton() const { return m_clearCaFile; }
    QPushButton* chooseMaildirButton() const { return m_chooseMaildir; }
    QPushButton* createMaildirButton() const { return m_createMaildir; }
    QPushButton* chooseSpoolButton() const { return m_chooseSpool; }
    QPushButton* chooseSendingButton() const { return m_chooseSending; }

private:
    QTreeView* m_view;
    CheckListModel* m_model;
    QLabel* m_outgoing;
    QLabel* m_primary;
    QLineEdit* m_caFile;
    QPushButton* m_chooseCaFile;
    QPushButton* m_clearCaFile;
    QLineEdit* m_maildir;
    QLabel* m_maildirState;
    QPushButton* m_chooseMaildir;
    QPushButton* m_createMaildir;
    QLineEdit* m_spool;
    QLabel* m_spoolState;
    QPushButton* m_chooseSpool;
    QLineEdit* m_sending;
    QLabel* m_sendingState;
    QPushButton* m_chooseSending;
    std::function<QIcon(int)> m_picture;
};
