#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Points the user's configuration folder ($XDG_CONFIG_HOME, where the password key lives) at
// folder for as long as it exists, as a user's own environment would.
class ScopedConfigHome
{
public:
    explicit ScopedConfigHome(const QString& folder)
        : m_had(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")), m_old(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", folder.toLocal8Bit());
    }
    ~ScopedConfigHome()
    {
        if (m_had)
            qputenv("XDG_CONFIG_HOME", m_old);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    ScopedConfigHome(const ScopedConfigHome&) = delete;
    ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};
