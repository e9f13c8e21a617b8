#pragma once
#include "settings/MailSourcesView.h"

#include <QIcon>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTreeView;
class QWidget;

// The Mailing agents page's list (lvPOP3_List, one checkable row per source, row n for line n)
// and its two labels (lbPOP3_Out, lbPOP3_List), found on page by name; under them it adds the
// row of the certificate authority file (edCaFile, btCaFile_Choose, btCaFile_Clear).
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

    QTreeView* view() const { return m_view; }
    QPushButton* chooseCaFileButton() const { return m_chooseCaFile; }
    QPushButton* clearCaFileButton() const { return m_clearCaFile; }

private:
    QTreeView* m_view;
    QStandardItemModel* m_model;
    QLabel* m_outgoing;
    QLabel* m_primary;
    QLineEdit* m_caFile;
    QPushButton* m_chooseCaFile;
    QPushButton* m_clearCaFile;
    std::function<QIcon(int)> m_picture;
};
