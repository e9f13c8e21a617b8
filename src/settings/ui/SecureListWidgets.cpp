/*
 * Sets up a tree view as a flat check list and fills it from secure-list lines. setCheckList()
 * installs the model and the look, and TreeSecureList keeps the returned model to load rows and
 * report ticks, while highlighting goes through the view.
 */
#include "settings/ui/SecureListWidgets.h"
#include "records/Settings.h"
#include "widgetkit/ListRows.h"

#include <QHeaderView>
#include <QTreeView>

CheckListModel* setCheckList(QTreeView* view, const QStringList& captions)
{
    auto* model = new CheckListModel(captions, view);
    QAbstractItemModel* placeholder = view->model();
    view->setModel(model);
    // The replaced model is deleted only if the view owns it, since another owner may still use
    // it. A view without a model gives null here.
    if (placeholder && placeholder->parent() == view)
        placeholder->deleteLater();
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSortingEnabled(false);
    view->setItemDelegateForColumn(0, new TickDelegate(view));
    view->setStyleSheet(cellLinesStyle());
    QHeaderView* header = view->header();
    header->setSectionsMovable(false);
    header->setStretchLastSection(true);
    header->resizeSection(0, 250);
    return model;
}

TreeSecureList::TreeSecureList(QTreeView* view)
    : m_view(view), m_model(setCheckList(view, {QObject::tr("E-mail"), QObject::tr("Name")}))
{
}

void TreeSecureList::fill(const QStringList& lines)
{
    // One row is made per line, in order and with none skipped, so a row number can serve as a
    // line number. Refilling also drops all ticks, as setRows() starts every row unticked.
    QList<QStringList> rows;
    rows.reserve(lines.size());
    for (const QString& line : lines)
        rows.append({SecureAddress(line), SecureName(line)});
    m_model->setRows(rows);
}

int TreeSecureList::selectedRow() const
{
    return highlightedRow(m_view);
}

void TreeSecureList::selectRow(int row)
{
    highlightRow(m_view, row);
}

void TreeSecureList::giveFocus()
{
    m_view->setFocus();
}
