#include "TestBroker.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <unistd.h>

namespace {

int freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool accepting(int port) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    return s.waitForConnected(200);
}

} // namespace

TestBroker::TestBroker()
    : m_port(freePort()) {
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

TestBroker::~TestBroker() {
    stop();
}

QString TestBroker::binary() {
    const QString fromEnv = qEnvironmentVariable("MOSQUITTO");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStandardPaths::findExecutable(
        QStringLiteral("mosquitto"),
        {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/bin")});
}

bool TestBroker::start() {
    const QString program = binary();
    if (program.isEmpty()) {
        m_error = QStringLiteral("mosquitto is not installed");
        return false;
    }
    const QString config = m_dir.filePath(QStringLiteral("mosquitto.conf"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write the broker's configuration");
        return false;
    }
    // Persistence keeps sessions and retained messages across a stop and start, as a real installation does.
    f.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\npersistence true\npersistence_location %2/\n")
                .arg(m_port)
                .arg(m_dir.path())
                .toUtf8());
    // Started as root, mosquitto would otherwise switch to its own user, which cannot write in this folder.
    if (::geteuid() == 0)
        f.write("user root\n");
    f.close();
    m_process.start(program, {QStringLiteral("-c"), config});
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("mosquitto did not start: ") + m_process.errorString();
        return false;
    }
    // Up when it takes a connection; a broker that dies at once (port taken) says why on its output.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (m_process.state() != QProcess::Running) {
            m_error = QStringLiteral("mosquitto ended: ") + QString::fromLocal8Bit(m_process.readAll());
            return false;
        }
        if (accepting(m_port))
            return true;
        QThread::msleep(50);
    }
    m_error = QStringLiteral("mosquitto does not accept connections");
    return false;
}

void TestBroker::stop() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}
