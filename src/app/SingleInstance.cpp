#include "SingleInstance.h"

#include "AppLog.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

const QByteArray ActivateRequest = QByteArrayLiteral("activate\n");

} // namespace

SingleInstance::SingleInstance(const QString& serverName, QObject* parent)
    : QObject(parent)
    , m_name(serverName) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverNameFor(const QString& settingsFile) {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    const QByteArray key = (user + QLatin1Char('|') + QFileInfo(settingsFile).absoluteFilePath()).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("orvalis-") + QString::fromLatin1(hash);
}

bool SingleInstance::activateRunning(int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(ActivateRequest);
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    qCInfo(lcApp) << "another instance is running; asked it to come forward";
    return sent;
}

bool SingleInstance::listen() {
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    if (m_server->listen(m_name))
        return true;
    // A socket file left by a program that crashed: nobody answers on it, so it can go.
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalSocket probe;
        probe.connectToServer(m_name);
        if (!probe.waitForConnected(200)) {
            QLocalServer::removeServer(m_name);
            if (m_server->listen(m_name))
                return true;
        }
    }
    qCWarning(lcApp) << "single-instance socket not available:" << m_server->errorString();
    return false;
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* client = m_server->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        auto handle = [this, client] {
            while (client->canReadLine()) {
                if (client->readLine() == ActivateRequest)
                    emit activationRequested();
            }
        };
        connect(client, &QLocalSocket::readyRead, this, handle);
        handle();
    }
}
