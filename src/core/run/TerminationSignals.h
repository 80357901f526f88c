#pragma once
// SIGINT and SIGTERM turned into a Qt signal, so a headless program stops from its event loop
// (logs flushed, reports written) instead of inside a signal handler.
#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    // Installs the handlers; false (errno set) when that is not possible. One instance per process.
    bool Install();

Q_SIGNALS:
    void received(); // once per SIGINT or SIGTERM

private:
    QSocketNotifier* m_notifier = nullptr;
};
