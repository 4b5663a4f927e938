#include "OwServer.h"

#include "IntegrationLog.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>

namespace {

// Per connection: the idle timer and whether the last request asked to keep the connection.
const char* const IdleTimerProperty = "owIdleTimer";

QString pathOf(const QByteArray& payload) {
    const qsizetype end = payload.indexOf('\0');
    return QString::fromUtf8(end < 0 ? payload : payload.left(end));
}

QByteArray directoryText(const QStringList& entries, bool slash, const OwTree& tree) {
    QStringList out;
    for (const QString& e : entries)
        out << (slash && tree.list(e) ? e + QLatin1Char('/') : e);
    return out.join(QLatin1Char(',')).toUtf8();
}

} // namespace

OwServer::OwServer(const DeviceTable& devices, QObject* parent)
    : QObject(parent)
    , m_tree(devices)
    , m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &OwServer::onNewConnection);
}

OwServer::~OwServer() {
    close();
}

bool OwServer::parseAddress(const QString& text, QHostAddress& host, quint16& port) {
    QString t = text.trimmed();
    QString hostText = QStringLiteral("127.0.0.1");
    QString portText = t;
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype close = t.indexOf(QStringLiteral("]:"));
        if (close < 0)
            return false;
        hostText = t.mid(1, close - 1);
        portText = t.mid(close + 2);
    } else if (t.count(QLatin1Char(':')) == 1) {
        hostText = t.section(QLatin1Char(':'), 0, 0);
        portText = t.section(QLatin1Char(':'), 1);
    } else if (t.contains(QLatin1Char(':'))) {
        return false;
    }
    bool ok = false;
    const uint p = portText.toUInt(&ok);
    if (!ok || p == 0 || p > 65535)
        return false;
    if (hostText.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        hostText = QStringLiteral("127.0.0.1");
    if (!host.setAddress(hostText))
        return false;
    port = static_cast<quint16>(p);
    return true;
}

bool OwServer::listen(const QString& address) {
    close();
    QHostAddress host;
    quint16 port = 0;
    if (!parseAddress(address, host, port)) {
        m_errorText = QStringLiteral("not an address and port: %1").arg(address);
        return false;
    }
    if (!m_server->listen(host, port)) {
        m_errorText = m_server->errorString();
        return false;
    }
    m_server->setMaxPendingConnections(MaxConnections);
    qCInfo(lcIntegration) << "owserver protocol on" << host.toString() << m_server->serverPort();
    return true;
}

void OwServer::close() {
    if (m_server->isListening())
        m_server->close();
    const auto sockets = m_server->findChildren<QTcpSocket*>();
    for (QTcpSocket* s : sockets)
        s->abort();
}

quint16 OwServer::port() const {
    return m_server->serverPort();
}

void OwServer::onNewConnection() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        if (m_server->findChildren<QTcpSocket*>().size() > MaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        idle->start(IdleTimeoutMs);
        socket->setProperty(IdleTimerProperty, QVariant::fromValue(idle));
        connect(idle, &QTimer::timeout, socket, &QTcpSocket::abort);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
    }
}

void OwServer::serve(QTcpSocket* socket) {
    // Requests come one at a time; a client may pipeline a few on a persistent connection.
    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() >= OwMessage::HeaderSize) {
        const QByteArray head = socket->peek(OwMessage::HeaderSize);
        const OwMessage::Header header = OwMessage::decode(head.constData());
        if (!OwMessage::acceptable(header)) {
            qCDebug(lcIntegration) << "owserver protocol: malformed request, connection closed";
            socket->abort();
            return;
        }
        if (socket->bytesAvailable() < OwMessage::HeaderSize + header.payload)
            return;
        socket->skip(OwMessage::HeaderSize);
        const QByteArray payload = socket->read(header.payload);
        if (auto* idle = socket->property(IdleTimerProperty).value<QTimer*>())
            idle->start(IdleTimeoutMs);
        bool close = false;
        const QByteArray out = answer(header, payload, close);
        socket->write(out);
        if (close) {
            socket->disconnectFromHost();
            return;
        }
    }
    // Bytes that can never become a complete request are not kept waiting for.
    if (socket->bytesAvailable() > OwMessage::HeaderSize + OwMessage::MaxRequestPayload)
        socket->abort();
}

QByteArray OwServer::answer(const OwMessage::Header& h, const QByteArray& payload, bool& close) const {
    using namespace OwMessage;
    const bool persistent = (h.flags & PersistentFlag) != 0;
    close = !persistent;
    // The control flags come back as they came (the client's format choice); persistence only when asked for.
    const std::uint32_t flags = persistent ? h.flags : (h.flags & ~PersistentFlag);
    const QString path = pathOf(payload);
    const auto listing = [&](bool slash) {
        const std::optional<QStringList> entries = m_tree.list(path);
        if (!entries)
            return reply(-ENOTDIR, flags, {});
        // A C string on the wire: the clients drop the last byte as its terminator.
        const QByteArray text = directoryText(*entries, slash, m_tree);
        return reply(0, flags, text + '\0', static_cast<std::int32_t>(text.size()));
    };
    const auto reading = [&] {
        const std::variant<QByteArray, int> r = m_tree.read(path);
        if (const int* error = std::get_if<int>(&r))
            return reply(*error, flags, {});
        QByteArray data = std::get<QByteArray>(r).mid(h.offset);
        if (h.size > 0)
            data = data.left(h.size);
        return reply(static_cast<std::int32_t>(data.size()), flags, data);
    };

    switch (h.typeOrRet) {
    case Nop:
        return reply(0, flags, {});
    case Read:
        return reading();
    case Write:
        return reply(m_tree.exists(path) ? -EACCES : -ENOENT, flags, {});
    case Dir: {
        const std::optional<QStringList> entries = m_tree.list(path);
        if (!entries)
            return reply(-ENOTDIR, flags, {});
        // One message per entry, each a NUL-terminated path, then an empty one that ends the listing.
        QByteArray out;
        for (const QString& e : *entries) {
            const QByteArray name = e.toUtf8();
            out += reply(0, flags, name + '\0', static_cast<std::int32_t>(name.size()));
        }
        return out + reply(0, flags, {});
    }
    case Size: {
        const std::variant<QByteArray, int> r = m_tree.read(path);
        if (const int* error = std::get_if<int>(&r))
            return reply(*error, flags, {});
        return reply(static_cast<std::int32_t>(std::get<QByteArray>(r).size()), flags, {});
    }
    case Presence:
        return reply(m_tree.exists(path) ? 0 : -ENOENT, flags, {});
    case DirAll:
        return listing(false);
    case DirAllSlash:
        return listing(true);
    case Get:
    case GetSlash:
        return m_tree.list(path) ? listing(h.typeOrRet == GetSlash) : reading();
    default:
        close = true;
        return {};
    }
}
