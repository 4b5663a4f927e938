#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private mosquitto broker on 127.0.0.1 and a free port, with its own configuration and no persistence. It can
// be stopped and started again on the same port to play a broker outage.
class TestBroker {
public:
    TestBroker();
    ~TestBroker();

    // False (with a reason in error()) when the mosquitto binary is missing or does not come up.
    bool start();
    void stop();
    bool running() const { return m_process.state() == QProcess::Running; }
    int port() const { return m_port; }
    QString error() const { return m_error; }

    // The broker's path: $MOSQUITTO, or mosquitto on PATH or in /usr/sbin.
    static QString binary();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};
