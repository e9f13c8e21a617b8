#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One row of the pick list: a caption, one more column and its tick.
struct PickRow
{
    QString caption;
    QString detail;
    bool checked = false;
};

// The pick-list dialog of the secure list, as the sender commands use it. The shell implements
// it over the real dialog.
class PickList
{
public:
    virtual ~PickList() = default;
    // Shows rows under title and the two column captions; the tick of every row, by position,
    // after OK, nullopt after Cancel.
    virtual std::optional<QList<bool>> pick(const QString& title, const QStringList& captions,
                                            const QList<PickRow>& rows) = 0;
};
