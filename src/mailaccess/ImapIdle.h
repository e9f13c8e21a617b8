#pragma once
// Push for IMAP sources: a connection that idles on the checked folder and tells when a message
// arrives, and the watch that keeps such a connection up.
#include "ImapMail.h"

#include <QString>
#include <functional>

struct ImapIdleTiming
{
    // Servers may end an IDLE after 30 minutes of silence (RFC 2177): it is renewed before.
    int renewMs = 29 * 60 * 1000;
    // After a drop the watch waits before it connects again, twice as long after each drop in
    // a row, up to the longest pause; a connection that idled starts the count again.
    int firstPauseMs = 5000;
    int longestPauseMs = 10 * 60 * 1000;
};

// How a watched connection, or the watch, ended.
struct ImapIdleEnd
{
    enum class Kind {
        Stopped, // asked to stop
        Dropped, // the connection failed or closed: worth trying again
        NoIdle,  // the server offers no IDLE: the schedule polls this source
        Refused, // the login, the certificate or the settings: trying again changes nothing
    };
    Kind kind = Kind::Stopped;
    QString why;
    bool idled = false; // the connection got as far as idling
};

// One connection: logs in, opens the folder read-only and idles on it, calling arrived() each
// time the folder holds a message more than it did, and once at the start when its UIDNEXT grew
// past *uidNext (what an earlier connection saw; kept up to date). Ends when the connection
// does, or at once when environment.cancelRequested says stop (the connection is closed).
ImapIdleEnd IdleOnImapFolder(const ImapSettings& settings, const MailSessionEnvironment& environment,
                             const std::function<void()>& arrived, const ImapIdleTiming& timing = {},
                             quint32* uidNext = nullptr);

// Keeps the folder watched until stopped: connects again after each drop, after a pause that
// grows. pause(ms) waits that long and returns false when the watch is to stop meanwhile.
// Returns when stopped, or when the server offers no IDLE or refuses (then why says so).
ImapIdleEnd WatchImapFolder(const ImapSettings& settings, const MailSessionEnvironment& environment,
                            const std::function<void()>& arrived, const std::function<bool(int ms)>& pause,
                            const ImapIdleTiming& timing = {});
