#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (a shut-down, a log-off, kill, Ctrl+C in a terminal) into a signal on the UI
// thread, so the program ends through its window's normal close instead of dying without its unload sequence.
// One instance at a time; the earlier handlers come back when it is destroyed. Does nothing where the platform
// has no such signals.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    bool installed() const { return m_installed; }

signals:
    // Once per signal received; signalNumber is the POSIX number.
    void terminationRequested(int signalNumber);

private:
    void readSignals();

    QSocketNotifier* m_notifier = nullptr;
    bool m_installed = false;
};
