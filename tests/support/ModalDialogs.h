#pragma once
// Drives a modal dialog from a test: the step runs once the dialog named name is the active
// modal window, while the command that showed it waits in the dialog's event loop.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

template <typename T>
void whenModal(const QString& name, std::function<void(T&)> step)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto shared = std::make_shared<std::function<void(T&)>>(std::move(step));
    QObject::connect(timer, &QTimer::timeout, timer, [timer, name, shared] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != name || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        (*shared)(*dialog);
    });
    timer->start();
}
