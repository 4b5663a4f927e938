#include "TestSubscriber.h"

#include <QMutexLocker>

#include <mosquitto.h>

TestSubscriber::TestSubscriber() {
    mosquitto_lib_init();
}

TestSubscriber::~TestSubscriber() {
    stop();
}

bool TestSubscriber::start(int port, const QString& pattern, const QString& clientId) {
    m_pattern = pattern.toUtf8();
    const QByteArray id = clientId.toUtf8();
    m_mosq = mosquitto_new(id.isEmpty() ? nullptr : id.constData(), id.isEmpty(), this);
    mosquitto_reconnect_delay_set(m_mosq, 1, 1, false);
    mosquitto_message_callback_set(m_mosq, &TestSubscriber::onMessage);
    mosquitto_subscribe_callback_set(m_mosq, &TestSubscriber::onSubscribe);
    mosquitto_connect_callback_set(m_mosq, &TestSubscriber::onConnect);
    if (mosquitto_connect(m_mosq, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS)
        return false;
    return mosquitto_loop_start(m_mosq) == MOSQ_ERR_SUCCESS;
}

void TestSubscriber::stop() {
    if (!m_mosq)
        return;
    mosquitto_disconnect(m_mosq);
    mosquitto_loop_stop(m_mosq, false);
    mosquitto_destroy(m_mosq);
    m_mosq = nullptr;
}

void TestSubscriber::onConnect(mosquitto* mosq, void* self, int rc) {
    // Subscribed again after every reconnection, so a broker restart does not end the recording.
    if (rc == 0)
        mosquitto_subscribe(mosq, nullptr, static_cast<TestSubscriber*>(self)->m_pattern.constData(), 1);
}

void TestSubscriber::onSubscribe(mosquitto*, void* self, int, int, const int*) {
    auto* s = static_cast<TestSubscriber*>(self);
    QMutexLocker lock(&s->m_lock);
    s->m_subscribed = true;
}

void TestSubscriber::onMessage(mosquitto*, void* self, const mosquitto_message* m) {
    auto* s = static_cast<TestSubscriber*>(self);
    QMutexLocker lock(&s->m_lock);
    s->m_messages.append({QString::fromUtf8(m->topic), QByteArray(static_cast<const char*>(m->payload), m->payloadlen),
                          m->retain, m->qos});
}

bool TestSubscriber::subscribed() const {
    QMutexLocker lock(&m_lock);
    return m_subscribed;
}

QList<TestSubscriber::Message> TestSubscriber::messages() const {
    QMutexLocker lock(&m_lock);
    return m_messages;
}

QList<TestSubscriber::Message> TestSubscriber::on(const QString& topic) const {
    QList<Message> out;
    for (const Message& m : messages()) {
        if (m.topic == topic)
            out.append(m);
    }
    return out;
}

QByteArray TestSubscriber::last(const QString& topic) const {
    const QList<Message> list = on(topic);
    return list.isEmpty() ? QByteArray() : list.last().payload;
}

void TestSubscriber::clear() {
    QMutexLocker lock(&m_lock);
    m_messages.clear();
}
