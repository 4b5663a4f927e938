#include "MqttClient.h"

#include "CrossThreadCall.h"
#include "IntegrationLog.h"

#include <QDeadlineTimer>
#include <QThread>

#include <mosquitto.h>

namespace {

// libmosquitto wants one global initialisation per process, before the first client.
void initLibraryOnce() {
    static const bool done = [] {
        mosquitto_lib_init();
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

MqttClient::MqttClient(QObject* parent)
    : QObject(parent) {
    initLibraryOnce();
}

MqttClient::~MqttClient() {
    stop();
}

bool MqttClient::start(const Settings& settings) {
    stop();
    m_settings = settings;
    m_errorText.clear();
    const QByteArray id = settings.clientId.toUtf8();
    m_mosq = mosquitto_new(id.isEmpty() ? nullptr : id.constData(), true, this);
    if (!m_mosq) {
        m_errorText = QStringLiteral("the MQTT client could not be created");
        return false;
    }
    mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(m_mosq, &MqttClient::onConnect);
    mosquitto_disconnect_callback_set(m_mosq, &MqttClient::onDisconnect);
    mosquitto_reconnect_delay_set(m_mosq, 1, 10, true);
    const auto fail = [this](const QString& what, int rc) {
        m_errorText = what + QStringLiteral(": ") + QString::fromUtf8(mosquitto_strerror(rc));
        mosquitto_destroy(m_mosq);
        m_mosq = nullptr;
        return false;
    };
    int rc = MOSQ_ERR_SUCCESS;
    if (!settings.user.isEmpty()) {
        rc = mosquitto_username_pw_set(m_mosq, settings.user.toUtf8().constData(),
                                       settings.password.isEmpty() ? nullptr : settings.password.toUtf8().constData());
        if (rc != MOSQ_ERR_SUCCESS)
            return fail(QStringLiteral("user name"), rc);
    }
    if (!settings.caFile.isEmpty()) {
        rc = mosquitto_tls_set(m_mosq, settings.caFile.toLocal8Bit().constData(), nullptr, nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS)
            return fail(QStringLiteral("TLS CA file"), rc);
    }
    if (!settings.willTopic.isEmpty()) {
        rc = mosquitto_will_set(m_mosq, settings.willTopic.toUtf8().constData(), int(settings.willPayload.size()),
                                settings.willPayload.constData(), 1, true);
        if (rc != MOSQ_ERR_SUCCESS)
            return fail(QStringLiteral("last will"), rc);
    }
    setState(State::Connecting);
    // Name resolution and the first attempt happen off this thread; the library's own thread then reconnects by
    // itself, also when this first attempt fails at once (broker down).
    m_starter = std::thread(
        [mosq = m_mosq, host = settings.host.toUtf8(), port = settings.port, keepAlive = settings.keepAliveSeconds] {
            const int connectRc = mosquitto_connect_async(mosq, host.constData(), port, keepAlive);
            if (connectRc != MOSQ_ERR_SUCCESS)
                qCInfo(lcIntegration) << "MQTT broker" << host << port
                                      << "not reached yet:" << mosquitto_strerror(connectRc);
            const int loopRc = mosquitto_loop_start(mosq);
            if (loopRc != MOSQ_ERR_SUCCESS)
                qCWarning(lcIntegration) << "MQTT thread not started:" << mosquitto_strerror(loopRc);
        });
    return true;
}

void MqttClient::stop(const QByteArray& lastPayload) {
    if (!m_mosq)
        return;
    if (m_starter.joinable())
        m_starter.join();
    if (m_state == State::Connected && !m_settings.willTopic.isEmpty() && !lastPayload.isNull()) {
        int mid = 0;
        mosquitto_publish(m_mosq, &mid, m_settings.willTopic.toUtf8().constData(), int(lastPayload.size()),
                          lastPayload.constData(), 1, true);
        // The library sends from its thread; give it a moment before the disconnect goes out behind it.
        QDeadlineTimer deadline(300);
        while (mosquitto_want_write(m_mosq) && !deadline.hasExpired())
            QThread::msleep(5);
    }
    const bool wasConnected = m_state == State::Connected;
    mosquitto_disconnect(m_mosq);
    // A thread still trying an unreachable host could hold the caller for a TCP time-out: it is cancelled then.
    mosquitto_loop_stop(m_mosq, !wasConnected);
    mosquitto_destroy(m_mosq);
    m_mosq = nullptr;
    setState(State::Stopped);
}

void MqttClient::publish(const QString& topic, const QByteArray& payload, int qos, bool retain) {
    if (!m_mosq)
        return;
    Message m{topic, payload, qos, retain};
    if (m_state == State::Connected && m_queue.isEmpty() && send(m))
        return;
    if (qos > 0)
        enqueue(std::move(m));
}

bool MqttClient::send(const Message& m) {
    const int rc = mosquitto_publish(m_mosq, nullptr, m.topic.toUtf8().constData(), int(m.payload.size()),
                                     m.payload.constData(), m.qos, m.retain);
    return rc == MOSQ_ERR_SUCCESS;
}

void MqttClient::enqueue(Message m) {
    if (m_queue.size() >= QueueLimit) {
        m_queue.removeFirst();
        if (!m_warnedFull)
            qCWarning(lcIntegration) << "MQTT queue full while the broker is away; the oldest messages are dropped";
        m_warnedFull = true;
    }
    m_queue.append(std::move(m));
}

void MqttClient::flushQueue() {
    while (!m_queue.isEmpty() && m_state == State::Connected) {
        if (!send(m_queue.first()))
            return;
        m_queue.removeFirst();
    }
    m_warnedFull = false;
}

void MqttClient::onConnect(mosquitto*, void* self, int rc) {
    auto* client = static_cast<MqttClient*>(self);
    QMetaObject::invokeMethod(client, crossThread([client, rc] { client->handleConnect(rc); }), Qt::QueuedConnection);
}

void MqttClient::onDisconnect(mosquitto*, void* self, int) {
    auto* client = static_cast<MqttClient*>(self);
    QMetaObject::invokeMethod(client, crossThread([client] { client->handleDisconnect(); }), Qt::QueuedConnection);
}

void MqttClient::handleConnect(int rc) {
    if (!m_mosq)
        return;
    if (rc != 0) {
        m_errorText = QString::fromUtf8(mosquitto_connack_string(rc));
        qCWarning(lcIntegration) << "MQTT broker refused the connection:" << m_errorText;
        setState(State::Disconnected);
        return;
    }
    m_errorText.clear();
    qCInfo(lcIntegration) << "MQTT connected to" << m_settings.host << m_settings.port;
    setState(State::Connected);
    flushQueue();
    emit connected();
}

void MqttClient::handleDisconnect() {
    if (!m_mosq || m_state == State::Stopped)
        return;
    qCInfo(lcIntegration) << "MQTT connection lost; reconnecting";
    setState(State::Disconnected);
}

void MqttClient::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}
