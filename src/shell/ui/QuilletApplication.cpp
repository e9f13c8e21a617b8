/*
 * Wraps event delivery so that an exception thrown in a handler becomes a reported message and the
 * event counts as not handled, instead of unwinding through the event loop.
 */
#include "shell/ui/QuilletApplication.h"

#include "records/QuilletError.h"

#include <QDebug>

bool QuilletApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const QuilletError& e) {
        report(e.message());
    } catch (const std::exception& e) {
        report(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void QuilletApplication::report(const QString& reason)
{
    if (m_reporter)
        m_reporter(reason);
    else
        qWarning().noquote() << reason;
}
