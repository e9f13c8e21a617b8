/*
 * Takes over the list and labels already on the page, and adds the certificate authority row and
 * the local-mail section below them. The constructor builds the widgets once; afterwards the
 * caller pushes state in through fill(), setCaFile() and setLocalMail(), and reads ticks and the
 * selection back. The path fields are read-only and the buttons are merely exposed, so choosing a
 * path and acting on it is left to the caller, which then sets the new text here.
 */
#include "settings/ui/MailSourcesList.h"

#include "settings/SettingsTexts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include "widgetkit/ListRows.h"

MailSourcesList::MailSourcesList(QWidget* page, std::function<QIcon(int)> picture)
    : m_view(page->findChild<QTreeView*>(QStringLiteral("lvPOP3_List"))),
      m_model(new CheckListModel({SettingsTexts::SourcesColumn, SettingsTexts::MeaningColumn}, m_view)),
      m_outgoing(page->findChild<QLabel*>(QStringLiteral("lbPOP3_Out"))),
      m_primary(page->findChild<QLabel*>(QStringLiteral("lbPOP3_List"))), m_picture(std::move(picture))
{
    // The three widgets are looked up by object name, so renaming one on the page breaks this
    // class. The assertion reports that in debug builds only.
    Q_ASSERT(m_view && m_outgoing && m_primary);
    // setModel() does not delete the model it replaces. The old one is therefore fetched first and
    // deleted only once the view no longer uses it; deleting a null pointer does nothing.
    QAbstractItemModel* designed = m_view->model();
    m_view->setModel(m_model);
    delete designed;
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->header()->setStretchLastSection(true);
    m_view->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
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
    // The caption spans all three columns on its own line, with the field and both buttons on the
    // line below.
    grid->addWidget(caption, 0, 0, 1, 3);
    grid->addWidget(m_caFile, 1, 0);
    grid->addWidget(m_chooseCaFile, 1, 1);
    grid->addWidget(m_clearCaFile, 1, 2);
    grid->setColumnStretch(0, 1);
    // The page must already have a layout, since both added sections are appended to it.
    page->layout()->addWidget(row);
    // Starts with no file, which also disables Clear; it has to come after the field and the
    // button are created, as setCaFile() uses both.
    setCaFile(QString());

    // The local-mail section: one row per place, path, state and buttons.
    auto* local = new QGroupBox(SettingsTexts::LocalMailTitle, page);
    local->setObjectName(QStringLiteral("grLocalMail"));
    auto* rows = new QGridLayout(local);
    rows->setContentsMargins(6, 6, 6, 6);
    // Builds one place's widgets and hands them back through the pointer references, so the
    // members are unset until their addRow() call has run. The object names derive from name:
    // "Maildir" gives edMaildir, lbMaildir_State and btMaildir_Choose.
    auto addRow = [&](int r, const QString& label, const QString& hint, const char* name, QLineEdit*& path,
                      QLabel*& state, QPushButton*& choose) {
        auto* caption = new QLabel(label, local);
        caption->setToolTip(hint);
        path = new QLineEdit(local);
        path->setObjectName(QStringLiteral("ed") + QLatin1String(name));
        path->setReadOnly(true);
        path->setAccessibleName(label.chopped(2).trimmed());
        path->setToolTip(hint);
        caption->setBuddy(path);
        state = new QLabel(local);
        state->setObjectName(QStringLiteral("lb") + QLatin1String(name) + QStringLiteral("_State"));
        state->setTextInteractionFlags(Qt::TextSelectableByMouse);
        choose = new QPushButton(SettingsTexts::ChooseLocal, local);
        choose->setObjectName(QStringLiteral("bt") + QLatin1String(name) + QStringLiteral("_Choose"));
        choose->setAccessibleName(QObject::tr("Choose %1").arg(label.chopped(2).trimmed()));
        // The path has the width of the section to itself and its state goes under it: side by
        // side, at the window's first size, both were cut off.
        rows->addWidget(caption, 2 * r, 0);
        rows->addWidget(path, 2 * r, 1);
        rows->addWidget(choose, 2 * r, 2);
        rows->addWidget(state, 2 * r + 1, 1);
    };
    addRow(0, SettingsTexts::MaildirLabel, SettingsTexts::MaildirHint, "Maildir", m_maildir, m_maildirState,
           m_chooseMaildir);
    addRow(1, SettingsTexts::SpoolLabel, SettingsTexts::SpoolHint, "MailSpool", m_spool, m_spoolState, m_chooseSpool);
    addRow(2, SettingsTexts::SendingLabel, SettingsTexts::SendingHint, "Sending", m_sending, m_sendingState,
           m_chooseSending);
    m_createMaildir = new QPushButton(SettingsTexts::CreateMaildir, local);
    m_createMaildir->setObjectName(QStringLiteral("btMaildir_Create"));
    m_createMaildir->setAccessibleName(QObject::tr("Create the Maildir"));
    rows->addWidget(m_createMaildir, 1, 2);
    // Tab follows the rows as they are seen: Create comes after the Maildir's Choose, not last.
    QWidget::setTabOrder(m_chooseMaildir, m_createMaildir);
    QWidget::setTabOrder(m_createMaildir, m_spool);
    // The path column takes the spare width, and labels and buttons keep their own.
    rows->setColumnStretch(1, 1);
    rows->setVerticalSpacing(2);
    page->layout()->addWidget(local);
}

void MailSourcesList::setLocalMail(const LocalMailRows& rows)
{
    // Pairs each path field and state label with its texts so that the three places are treated
    // alike. The texts are held by reference, which is enough because the table is gone before
    // rows is.
    const struct
    {
        QLineEdit* path;
        QLabel* state;
        const QString& text;
        const QString& stateText;
    } shown[] = {{m_maildir, m_maildirState, rows.maildir, rows.maildirState},
                 {m_spool, m_spoolState, rows.spool, rows.spoolState},
                 {m_sending, m_sendingState, rows.sending, rows.sendingState}};
    for (const auto& s : shown) {
        s.path->setText(s.text);
        // setText() leaves the cursor at the end, which would show only the tail of a long path;
        // this brings its beginning into view.
        s.path->setCursorPosition(0);
        s.state->setText(s.stateText);
        s.state->setToolTip(s.stateText);
        // Lets a screen reader give the state along with the path, as the state label never takes
        // the focus by itself.
        s.path->setAccessibleDescription(s.stateText);
    }
    // Create is offered only while the Maildir is missing.
    m_createMaildir->setVisible(rows.maildirMissing);
}

void MailSourcesList::fill(const QList<SourceRow>& rows)
{
    // Empties the model and then appends in order, so row n matches rows[n] and ticks made earlier
    // are replaced by row.checked. Calling an empty std::function would throw, hence the test of
    // m_picture.
    m_model->setRows({});
    for (const SourceRow& row : rows)
        m_model->appendRow({row.caption, row.meaning}, row.checked, m_picture ? m_picture(row.picture) : QIcon());
    // Leaves no row selected or current, so selectedRow() gives -1 until one is chosen.
    m_view->selectionModel()->clear();
}

int MailSourcesList::rowCount() const
{
    return m_model->rowCount();
}

bool MailSourcesList::isChecked(int row) const
{
    return m_model->isChecked(row);
}

int MailSourcesList::selectedRow() const
{
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    // Single selection means there is at most one entry, and -1 stands for none.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void MailSourcesList::setOutgoingText(const QString& text)
{
    m_outgoing->setText(text);
}

void MailSourcesList::setPrimaryText(const QString& text)
{
    m_primary->setText(text);
}

void MailSourcesList::giveFocus()
{
    m_view->setFocus();
}

void MailSourcesList::setCaFile(const QString& path)
{
    // With an empty path the field shows its placeholder, and Clear is disabled because there is
    // nothing to remove.
    m_caFile->setText(path);
    m_caFile->setToolTip(path);
    m_clearCaFile->setEnabled(!path.isEmpty());
}
