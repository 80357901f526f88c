#pragma once
// SIGINT, SIGTERM and SIGHUP turned into a Qt signal, so a program stops from its event loop
// (logs flushed, reports written, lock files removed) instead of inside a signal handler or by
// the default action, which ends the process on the spot. A closed terminal sends SIGHUP.
#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    // Installs the handlers; false (errno set) when that is not possible. One instance per process.
    bool Install();

Q_SIGNALS:
    void received(); // once per SIGINT, SIGTERM or SIGHUP

private:
    QSocketNotifier* m_notifier = nullptr;
};
