#include "settings/ui/MailSourcesList.h"

#include "settings/SettingsTexts.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include "screens/ui/ListRows.h"

MailSourcesList::MailSourcesList(QWidget* page, std::function<QIcon(int)> picture)
    : m_view(page->findChild<QTreeView*>(QStringLiteral("lvPOP3_List"))),
      m_model(new QStandardItemModel(0, 1, m_view)),
      m_outgoing(page->findChild<QLabel*>(QStringLiteral("lbPOP3_Out"))),
      m_primary(page->findChild<QLabel*>(QStringLiteral("lbPOP3_List"))), m_picture(std::move(picture))
{
    Q_ASSERT(m_view && m_outgoing && m_primary);
    QAbstractItemModel* designed = m_view->model();
    m_model->setHorizontalHeaderLabels({SettingsTexts::SourcesColumn});
    m_view->setModel(m_model);
    delete designed;
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->header()->setStretchLastSection(true);
    m_view->setAccessibleName(SettingsTexts::SourcesColumn);
    m_view->setItemDelegateForColumn(0, new TickDelegate(m_view));
    m_outgoing->setText(SettingsTexts::OutgoingLabel + SettingsTexts::OutgoingNone);

    auto* row = new QWidget(page);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(6, 3, 6, 6);
    auto* caption = new QLabel(SettingsTexts::CaFileLabel, row);
    m_caFile = new QLineEdit(row);
    m_caFile->setObjectName(QStringLiteral("edCaFile"));
    m_caFile->setReadOnly(true);
    m_caFile->setPlaceholderText(SettingsTexts::CaFileNone);
    m_caFile->setAccessibleName(SettingsTexts::CaFileLabel.chopped(2));
    caption->setBuddy(m_caFile);
    m_chooseCaFile = new QPushButton(SettingsTexts::ChooseCaFile, row);
    m_chooseCaFile->setObjectName(QStringLiteral("btCaFile_Choose"));
    m_chooseCaFile->setAccessibleName(QObject::tr("Choose the certificate authority file"));
    m_clearCaFile = new QPushButton(SettingsTexts::ClearCaFile, row);
    m_clearCaFile->setObjectName(QStringLiteral("btCaFile_Clear"));
    m_clearCaFile->setAccessibleName(QObject::tr("Use no certificate authority file"));
    grid->addWidget(caption, 0, 0, 1, 3);
    grid->addWidget(m_caFile, 1, 0);
    grid->addWidget(m_chooseCaFile, 1, 1);
    grid->addWidget(m_clearCaFile, 1, 2);
    grid->setColumnStretch(0, 1);
    page->layout()->addWidget(row);
    setCaFile(QString());
}

void MailSourcesList::fill(const QList<SourceRow>& rows)
{
    m_model->removeRows(0, m_model->rowCount());
    for (const SourceRow& row : rows) {
        auto* item = new QStandardItem(m_picture ? m_picture(row.picture) : QIcon(), row.caption);
        item->setEditable(false);
        item->setCheckable(true);
        item->setCheckState(row.checked ? Qt::Checked : Qt::Unchecked);
        m_model->appendRow(item);
    }
    m_view->selectionModel()->clear();
}

int MailSourcesList::rowCount() const { return m_model->rowCount(); }

bool MailSourcesList::isChecked(int row) const
{
    const QStandardItem* item = m_model->item(row);
    return item && item->checkState() == Qt::Checked;
}

int MailSourcesList::selectedRow() const
{
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void MailSourcesList::setOutgoingText(const QString& text) { m_outgoing->setText(text); }

void MailSourcesList::setPrimaryText(const QString& text) { m_primary->setText(text); }

void MailSourcesList::giveFocus() { m_view->setFocus(); }

void MailSourcesList::setCaFile(const QString& path)
{
    m_caFile->setText(path);
    m_caFile->setToolTip(path);
    m_clearCaFile->setEnabled(!path.isEmpty());
}
