#pragma once
// Push for IMAP sources while Quillet runs: one watch per source on a thread of its own, each
// idling on its folder; the program hears of an arrival and checks.
#include "mailaccess/ImapIdle.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class QThread;

struct WatchedFolder
{
    QString sourceId;
    ImapSettings settings;

    // Two are the same watch when everything the connection uses is the same.
    bool sameAs(const WatchedFolder& other) const;
};

class PushWatch : public QObject
{
    Q_OBJECT
public:
    explicit PushWatch(ImapIdleTiming timing = {}, QObject* parent = nullptr);
    ~PushWatch() override; // stops every watch and waits for its thread

    // Watches exactly these folders from now: a watch already running for the same folder goes
    // on; the others stop.
    void watch(const QList<WatchedFolder>& folders);
    QStringList watching() const;

signals:
    // A message arrived in the source's folder.
    void arrived(const QString& sourceId);
    // The source's watch ended for good: its server offers no IDLE, or refused it (why).
    void ended(const QString& sourceId, const QString& why);

private:
    struct Running
    {
        WatchedFolder folder;
        std::shared_ptr<std::atomic<bool>> stop;
        QThread* thread = nullptr;
    };
    void start(const WatchedFolder& folder);
    static void stopAll(std::vector<Running>& running);

    ImapIdleTiming m_timing;
    std::vector<Running> m_running;
};
