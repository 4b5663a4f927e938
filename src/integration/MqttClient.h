#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <thread>

struct mosquitto;

// A connection to an MQTT broker through libmosquitto. The library's own thread does the network work and the
// reconnecting, so nothing here ever blocks the caller's thread; its callbacks come back to this object's thread
// as queued calls. Messages of QoS 1 published while the broker is away wait in a bounded queue and go out, in
// order, when the connection is back; QoS 0 messages are dropped then (the next pass sends fresh values).
class MqttClient : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString host = QStringLiteral("localhost");
        int port = 1883;
        QString user;
        QString password;
        QString caFile; // empty: plain TCP
        QString clientId;
        // Published retained by the broker when this client vanishes without a clean end.
        QString willTopic;
        QByteArray willPayload;
        int keepAliveSeconds = 30;
    };
    enum class State { Stopped, Connecting, Connected, Disconnected };

    // Messages of QoS 1 kept while the broker is away; the oldest go first when it is full.
    static constexpr int QueueLimit = 1000;

    explicit MqttClient(QObject* parent = nullptr);
    ~MqttClient() override;

    // Starts connecting in the background; false (with the library's reason in errorText) when the settings are
    // refused at once, e.g. an unreadable CA file.
    bool start(const Settings& settings);
    // Publishes lastPayload retained on the will topic, waits briefly for it to leave, then disconnects.
    void stop(const QByteArray& lastPayload = {});

    void publish(const QString& topic, const QByteArray& payload, int qos, bool retain);

    State state() const { return m_state; }
    QString errorText() const { return m_errorText; }
    int queuedCount() const { return static_cast<int>(m_queue.size()); }

signals:
    void stateChanged(MqttClient::State state);
    // A (re)connection was accepted: retained state worth sending again may go out now.
    void connected();

private:
    struct Message {
        QString topic;
        QByteArray payload;
        int qos;
        bool retain;
    };
    static void onConnect(mosquitto* mosq, void* self, int rc);
    static void onDisconnect(mosquitto* mosq, void* self, int rc);
    void handleConnect(int rc);
    void handleDisconnect();
    void setState(State state);
    bool send(const Message& m);
    void enqueue(Message m);
    void flushQueue();

    mosquitto* m_mosq = nullptr;
    // Makes the first connection attempt, which resolves the host name, so that start() never waits for it.
    std::thread m_starter;
    Settings m_settings;
    State m_state = State::Stopped;
    QString m_errorText;
    QList<Message> m_queue;
    bool m_warnedFull = false;
};
