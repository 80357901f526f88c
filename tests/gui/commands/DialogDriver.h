#pragma once
// Answers the next modal dialog of a given class: once it is the active modal widget, the action
// fills and accepts it. A dialog the action leaves open is cancelled, so no test ever waits on a
// modal loop; the driver reports whether it found the dialog and whether it had to cancel it.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

struct DriveResult {
    bool found = false;
    bool leftOpen = false;
};

template <typename Dlg>
std::shared_ptr<DriveResult> WhenDialogOpens(std::function<void(Dlg*)> action, int timeoutMs = 15000)
{
    auto result = std::make_shared<DriveResult>();
    auto* timer = new QTimer;
    auto deadline = std::make_shared<QDeadlineTimer>(timeoutMs);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, result, deadline, action] {
        auto* dlg = qobject_cast<Dlg*>(QApplication::activeModalWidget());
        if (!dlg) {
            if (deadline->hasExpired()) {
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        result->found = true;
        QPointer<Dlg> guard(dlg);
        action(dlg);
        if (guard && guard->isVisible()) {
            result->leftOpen = true;
            guard->reject();
        }
    });
    timer->start();
    return result;
}
