#pragma once
// Answers the next modal dialog of a given class: once it is the active modal widget, the action
// fills and accepts it. A dialog the action leaves open is cancelled, so no test ever waits on a
// modal loop. The driver tells whether it found the dialog and whether it had to cancel it; it
// stops looking when it is destroyed or its time is up, so it never reaches into a later test.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

template <typename Dlg>
class DialogDriver {
public:
    DialogDriver(std::function<void(Dlg*)> action, int timeoutMs)
        : m_action(std::move(action)), m_deadline(timeoutMs)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }

    bool found = false;
    bool leftOpen = false;

private:
    void Poll()
    {
        auto* dlg = qobject_cast<Dlg*>(QApplication::activeModalWidget());
        if (!dlg) {
            if (m_deadline.hasExpired())
                m_timer.stop();
            return;
        }
        m_timer.stop();
        found = true;
        QPointer<Dlg> guard(dlg);
        m_action(dlg);
        if (guard && guard->isVisible()) {
            leftOpen = true;
            guard->reject();
        }
    }

    std::function<void(Dlg*)> m_action;
    QDeadlineTimer m_deadline;
    QTimer m_timer;
};

template <typename Dlg>
std::unique_ptr<DialogDriver<Dlg>> WhenDialogOpens(std::function<void(Dlg*)> action,
                                                   int timeoutMs = 15000)
{
    return std::make_unique<DialogDriver<Dlg>>(std::move(action), timeoutMs);
}
