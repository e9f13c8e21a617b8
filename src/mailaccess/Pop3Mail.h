#pragma once
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include "mailaccess/Pop3Security.h"
#include "records/TMailUnit.h"

// What the retrieval shows while it works; TProgressForm implements it, tests script it.
class Pop3Progress
{
public:
    virtual ~Pop3Progress() = default;
    virtual void showProgress() = 0;   // before the first message; clears a pending cancel request
    virtual void SetProgress(int percent, const QString& label, const QString& title) = 0;
    virtual bool CancelRequested() const = 0;
    virtual void hideProgress() = 0;
};

// Appends one unit per message of the mailbox, in message order. A message over the size or
// line limit is skipped (its number and reason go to skipped) and the rest are read. False when refused (port 0,
// an empty host, login or password: nothing shown, nothing sent), cancelled (failure left empty)
// or failed (failure says why); the units read before that stay in the list. The session is
// protected as security says (by default: TLS at once on port 995, STLS on other ports, plain
// only with a server on this machine that offers no STLS). The certificate is always verified;
// when it was refused, refusal says why and holds it. Waits in a local event loop, so windows
// repaint and Cancel works meanwhile.
bool ReceivePOP3Mail(TMailUnitList& list, int port, const QString& host, const QString& login,
                     const QString& password, Pop3Progress* progress = nullptr,
                     QString* failure = nullptr, const Pop3Security& security = Pop3Security(),
                     CertificateRefusal* refusal = nullptr, QStringList* skipped = nullptr);

// Deletes every message whose Message-ID equals one of ids (exact). True when the session ended
// with QUIT; false when refused (no ids, port 0, an empty host, login or password). Any failure
// while talking to the server throws QuilletError, after dropping the connection so that the
// server deletes nothing.
bool DeletePOP3Mail(const QStringList& ids, int port, const QString& host, const QString& login,
                    const QString& password, const Pop3Security& security = Pop3Security());

// Certificates trusted by every session in addition to the system's CAs and its own (a test
// server's own); empty: none. Verification always stays on.
void setPop3ExtraCaCertificates(const QList<QSslCertificate>& certificates);
// Tests cannot serve on 995: this port, too, then speaks TLS at once (0: only 995).
void setPop3TestImplicitTlsPort(int port);
// Tests cannot wait a minute for a silent server: after login, this many ms of silence end the
// session (0: Pop3Limits::SilenceTimeoutMs).
void setPop3TestSilenceTimeout(int ms);
// Tests cannot send gigabytes: messages over this many bytes are skipped (0: the real limit).
void setPop3TestMessageLimit(qsizetype bytes);
