#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

struct mosquitto;

// A plain libmosquitto subscriber for the tests: it records every message with its retained flag and QoS, in the
// order they come. Its own network thread does the work; the recorded list is read under a lock.
class TestSubscriber {
public:
    struct Message {
        QString topic;
        QByteArray payload;
        bool retained = false;
        int qos = 0;
    };

    TestSubscriber();
    ~TestSubscriber();

    // Connects and subscribes to the pattern ("#" for all); false when the broker cannot be reached. With a client
    // id the session is persistent: the broker keeps QoS 1 messages for it while it is away.
    bool start(int port, const QString& pattern = QStringLiteral("#"), const QString& clientId = {});
    void stop();
    bool subscribed() const;

    QList<Message> messages() const;
    QList<Message> on(const QString& topic) const;
    // The payload of the newest message on the topic, or a null array.
    QByteArray last(const QString& topic) const;
    void clear();

private:
    static void onMessage(mosquitto*, void* self, const struct mosquitto_message* message);
    static void onSubscribe(mosquitto*, void* self, int, int, const int*);
    static void onConnect(mosquitto*, void* self, int rc);

    mosquitto* m_mosq = nullptr;
    QByteArray m_pattern;
    mutable QMutex m_lock;
    QList<Message> m_messages;
    bool m_subscribed = false;
};
