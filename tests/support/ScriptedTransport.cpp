/*
 * Stands in for a mail server's connection by playing a Transcript, so a session can be tested
 * with no socket and no real time. Opening, and each write while open, runs play(), which checks
 * the client's bytes and queues the server's answers in m_pending for readAll(). Waits move the
 * fake clock and, during a trickle, hand over one byte. The place in the script and the results a
 * test looks at live in the Transcript, so it and the clock must outlive each transport, and a
 * second transport goes on where the first stopped.
 */
#include "support/ScriptedTransport.h"

// Plays a Transcript to a session. Reads come from the server steps that are due; waits with
// nothing due move the fake clock by the wait's length, so deadlines pass without real time.
class ScriptedTransport : public MailTransport
{
public:
    ScriptedTransport(Transcript& script, FakeClock* clock) : m_script(script), m_clock(clock) {}

    void open(const QString& host, quint16 port, bool tlsAtOnce, const Pop3Security&) override
    {
        m_script.host = host;
        m_script.port = port;
        m_open = true;
        if (tlsAtOnce)
            handshake();
        // A greeting needs no write from the client, so leading server steps are queued before
        // open() returns.
        play();
    }
    void startTls() override { handshake(); }
    bool isEncrypted() const override { return m_encrypted; }
    bool tcpConnected() const override { return m_open || m_closed; }
    // Bytes queued before a close still count: the peer is gone only once they have been read.
    bool gone() const override { return !m_open && m_pending.isEmpty(); }
    bool peerIsLoopback() const override { return m_script.loopback; }

    qint64 bytesAvailable() const override { return m_pending.size() + (m_endless.isEmpty() ? 0 : m_endless.size()); }
    QByteArray readAll() override
    {
        QByteArray out = std::move(m_pending);
        m_pending.clear();
        // The chunk is added afresh on each read and not used up, so bytesAvailable() stays above
        // zero until abort() clears it.
        if (!m_endless.isEmpty())
            out += m_endless;
        if (!m_open)
            m_closed = true;
        return out;
    }
    void write(const QByteArray& bytes) override
    {
        // Bytes written after the close are dropped and do not reach written().
        if (!m_open)
            return;
        m_script.m_written += bytes;
        play();
    }
    void flush() override {}
    void waitForActivity(int maxMs) override
    {
        // A trickle sets its own pace: each wait lasts m_trickleMs, not maxMs. With trickle("+OK",
        // 10) three waits add 30 ms, and the third lets play() go on to the next step.
        if (!m_trickle.isEmpty()) {
            m_clock->now += m_trickleMs;
            m_pending += m_trickle.left(1);
            m_trickle.remove(0, 1);
            if (m_trickle.isEmpty())
                play();
            return;
        }
        m_clock->now += maxMs;
    }
    void disconnect() override
    {
        m_script.closedByClient = true;
        m_open = false;
    }
    void abort() override
    {
        if (m_open)
            m_script.aborted = true;
        m_open = false;
        m_pending.clear();
        m_endless.clear();
    }
    TransportFault fault() const override { return m_handshakeFailed ? TransportFault::Tls : TransportFault::Closed; }
    QString errorText() const override
    {
        return m_handshakeFailed ? QStringLiteral("The TLS/SSL connection has been closed") : QString();
    }
    CertificateRefusal certificateRefusal() const override { return {}; }
    QStringList tlsErrors() const override { return {}; }

private:
    void handshake()
    {
        if (m_script.failTlsHandshake) {
            m_handshakeFailed = true;
            m_open = false;
            return;
        }
        m_encrypted = true;
        m_script.tlsStarted = true;
    }

    // Plays every step that is due: client steps as far as the bytes written match them, then
    // the server's answer.
    void play()
    {
        // A trickle under way holds the script, so a write in the meantime cannot bring later
        // answers in ahead of its remaining bytes.
        while (m_trickle.isEmpty() && m_script.m_next < m_script.m_steps.size()) {
            const Transcript::Step& step = m_script.m_steps[m_script.m_next];
            switch (step.kind) {
            case Transcript::Kind::Client: {
                // Only the bytes that no earlier step has matched. For a step of CAPA CR LF, a
                // rest of CAP waits for more, CAPX is a mismatch at once, and bytes beyond the
                // step are left for the next client step.
                const QByteArray rest = m_script.m_written.mid(m_script.m_matched);
                if (rest.size() < step.bytes.size()) {
                    if (!step.bytes.startsWith(rest))
                        mismatch(rest);
                    return;
                }
                if (!rest.startsWith(step.bytes)) {
                    mismatch(rest);
                    return;
                }
                m_script.m_matched += step.bytes.size();
                break;
            }
            case Transcript::Kind::Server:
                m_pending += step.bytes;
                break;
            case Transcript::Kind::Stall:
                // m_next stays on the stall, so later steps are not played and finished() remains
                // false.
                return;
            case Transcript::Kind::Close:
                m_open = false;
                break;
            case Transcript::Kind::Endless:
                m_endless = step.bytes;
                // Stepped past here because the return skips the increment below; the next write
                // resumes after it.
                ++m_script.m_next;
                return;
            case Transcript::Kind::Trickle:
                m_trickle = step.bytes;
                m_trickleMs = step.pieceMs;
                ++m_script.m_next;
                return;
            }
            ++m_script.m_next;
        }
    }
    void mismatch(const QByteArray& rest)
    {
        // The first mismatch is kept, as later ones only follow from it. Percent-encoding shows CR
        // LF as %0D%0A. Both texts go into one arg() call: a plus sign becomes %2B, and a second
        // call would take its %2 for a placeholder.
        if (m_script.m_mismatch.isEmpty())
            m_script.m_mismatch =
                QStringLiteral("expected %1, the client wrote %2")
                    .arg(QString::fromLatin1(m_script.m_steps[m_script.m_next].bytes.toPercentEncoding(" ")),
                         QString::fromLatin1(rest.toPercentEncoding(" ")));
    }

    Transcript& m_script;
    FakeClock* m_clock;
    QByteArray m_pending;
    QByteArray m_endless;
    QByteArray m_trickle;
    int m_trickleMs = 0;
    bool m_open = false;
    bool m_closed = false;
    bool m_encrypted = false;
    bool m_handshakeFailed = false;
};

QByteArray Transcript::expected() const
{
    QByteArray bytes;
    for (const Step& step : m_steps)
        if (step.kind == Kind::Client)
            bytes += step.bytes;
    return bytes;
}

std::function<std::unique_ptr<MailTransport>()> Transcript::factory(FakeClock* clock)
{
    return
        [this, clock]() -> std::unique_ptr<MailTransport> { return std::make_unique<ScriptedTransport>(*this, clock); };
}
