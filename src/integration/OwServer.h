#pragma once

#include "OwMessage.h"
#include "OwTree.h"

#include <QHostAddress>
#include <QObject>

class QTcpServer;
class QTcpSocket;

// A server of the OWFS network protocol (what owserver speaks) over the device table: owdir, owread and the
// OWFS integrations of home-automation systems read the cycle's last values from it. A request that is malformed
// or too large closes its connection; nothing here reaches the bus or the cycle.
class OwServer : public QObject {
    Q_OBJECT
public:
    explicit OwServer(const DeviceTable& devices, QObject* parent = nullptr);
    ~OwServer() override;

    // "host:port" or "[v6]:port"; a bare port listens on 127.0.0.1. False with errorText() when it cannot listen.
    bool listen(const QString& address);
    void close();
    quint16 port() const;
    QString errorText() const { return m_errorText; }

    static bool parseAddress(const QString& text, QHostAddress& host, quint16& port);

    // Connections open at once; more are refused until one ends.
    static constexpr int MaxConnections = 32;
    // A client that sends nothing for this long is dropped.
    static constexpr int IdleTimeoutMs = 15000;

private:
    void onNewConnection();
    void serve(QTcpSocket* socket);
    // The reply to one complete request; empty with close set when the connection must end.
    QByteArray answer(const OwMessage::Header& header, const QByteArray& payload, bool& close) const;

    OwTree m_tree;
    QTcpServer* m_server;
    QString m_errorText;
};
