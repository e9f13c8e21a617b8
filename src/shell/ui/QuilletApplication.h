#pragma once
#include <QApplication>
#include <functional>

// The application object of the window program. A failure that escapes an event handler
// outside the commands (which report their own) still reaches the user as one error dialog,
// and the program runs on.
class QuilletApplication : public QApplication
{
public:
    QuilletApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
    void setErrorReporter(std::function<void(const QString&)> reporter) { m_reporter = std::move(reporter); }

private:
    void report(const QString& reason);
    std::function<void(const QString&)> m_reporter;
};
