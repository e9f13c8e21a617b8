#pragma once
#include <QLockFile>
#include <QString>
#include <memory>

// One copy of the program per user: a lock file in the user's runtime folder, held for the
// whole run. A copy that finds it held by a live process ends.
class SingleInstance
{
public:
    // lockDir empty: the user's runtime folder.
    explicit SingleInstance(const QString& lockDir = QString());
    // True when this is the first copy; the lock is then held until this object goes.
    bool acquire();
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
