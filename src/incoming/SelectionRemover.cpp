#include "incoming/SelectionRemover.h"
#include "incoming/IncomingTexts.h"
#include "incoming/LoadingWindow.h"
#include "incoming/ViewerValues.h"
#include "records/RecordLine.h"
#include "records/Store.h"
#include "records/TMailUnit.h"
#include <QSet>

namespace {

constexpr int MessageFieldCount = 14;

// The message ids of the store's lines; a line that is not a message line has no id.
QSet<QString> heldIds(const QStringList& holdList)
{
    QSet<QString> ids;
    for (const QString& line : holdList) {
        const SplitFields split = SplitRecordLine(line);
        if (!split.complete || split.fields.size() < MessageFieldCount)
            continue;
        TMailUnit unit;
        StrToMailUnit(unit, line); // a date that does not read ends the command here
        ids.insert(unit.MessageId);
    }
    return ids;
}

} // namespace

QStringList WithoutRows(const QStringList& lines, const QList<int>& ticked)
{
    QStringList kept;
    kept.reserve(lines.size() - ticked.size());
    int next = 0;
    for (int row = 0; row < lines.size(); ++row) {
        if (next < ticked.size() && ticked.at(next) == row) {
            ++next;
            continue;
        }
        kept.append(lines.at(row));
    }
    return kept;
}

SelectionRemover::SelectionRemover(RunState& state, UserDialogs& dialogs, MailAccess& access,
                                   Screen& screen, IncomingViews& views)
    : m_state(state), m_dialogs(dialogs), m_access(access), m_screen(screen), m_views(views)
{
}

void SelectionRemover::deleteSelection(ViewKind kind)
{
    QList<int> ticked;
    if (!confirm(kind, IncomingTexts::NothingToDelete, IncomingTexts::NoneSelectedToDelete,
                 IncomingTexts::confirmDelete, ticked))
        return;
    deleteAtSources(m_state.*viewerValues(kind).lines, ticked, IncomingTexts::DeletingLoading);
    removeTicked(kind, ticked);
    m_dialogs.inform(IncomingTexts::Deleted);
}

void SelectionRemover::holdSelection(ViewKind kind)
{
    QList<int> ticked;
    if (!confirm(kind, IncomingTexts::NothingToHold, IncomingTexts::NoneSelectedToHold,
                 IncomingTexts::confirmHold, ticked))
        return;
    const QStringList& lines = m_state.*viewerValues(kind).lines;

    m_state.HoldList.clear();
    LoadStore(m_state.HoldListPath, m_state.HoldList);
    // Only the store as loaded counts: two ticked copies of one message are both kept.
    const QSet<QString> alreadyHeld = heldIds(m_state.HoldList);
    QStringList setAside;
    TMailUnit unit;
    for (int row : ticked) {
        StrToMailUnit(unit, lines.at(row));
        if (!alreadyHeld.contains(unit.MessageId))
            setAside.append(lines.at(row));
    }
    m_state.HoldList.append(setAside);
    SaveStore(m_state.HoldListPath, m_state.HoldList);

    deleteAtSources(lines, ticked, IncomingTexts::TransferLoading);
    removeTicked(kind, ticked);
    m_dialogs.inform(IncomingTexts::PutOnHold);
}

bool SelectionRemover::confirm(ViewKind kind, const QString& empty, const QString& noneTicked,
                               QString (*question)(int), QList<int>& ticked)
{
    const QStringList& lines = m_state.*viewerValues(kind).lines;
    if (lines.isEmpty()) {
        m_dialogs.refuse(empty);
        return false;
    }
    ticked.clear();
    // A row past the end of the list stands for no line: it is never acted on.
    for (int row : m_views.list(kind).checkedRows())
        if (row < lines.size())
            ticked.append(row);
    if (ticked.isEmpty()) {
        m_dialogs.refuse(noneTicked);
        return false;
    }
    return m_dialogs.confirm(question(ticked.size()));
}

void SelectionRemover::deleteAtSources(const QStringList& lines, const QList<int>& ticked,
                                       const QString& loadingTitle)
{
    CommandHold hold(m_screen);
    QStringList expressIds;
    QStringList outlookIds;
    QList<TMailUnit> pop3;
    TMailUnit unit;
    for (int row : ticked) {
        StrToMailUnit(unit, lines.at(row));
        if (unit.Source == AgentIdExpress)
            expressIds.append(unit.MessageId);
        else if (unit.Source == AgentIdOutlook)
            outlookIds.append(unit.MessageId);
        else
            pop3.append(unit);
    }
    if (!expressIds.isEmpty())
        m_access.deleteMapi(expressIds);
    if (!outlookIds.isEmpty())
        m_access.deleteOutlook(outlookIds);
    if (pop3.isEmpty())
        return;

    RPOP3Host source;
    for (const QString& sourceLine : m_state.SourceList) {
        StrToPOP3Host(sourceLine, source);
        if (source.isAgent())
            continue;
        QStringList ids;
        for (const TMailUnit& message : pop3)
            if (message.Source == source.Host)
                ids.append(message.MessageId);
        if (ids.isEmpty())
            continue;
        LoadingWindow loading(&m_dialogs, loadingTitle);
        m_access.deletePop3(ids, source);
    }
}

void SelectionRemover::removeTicked(ViewKind kind, const QList<int>& ticked)
{
    QStringList& lines = m_state.*viewerValues(kind).lines;
    lines = WithoutRows(lines, ticked);
    m_views.list(kind).fill(lines);
}
