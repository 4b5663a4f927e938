#include "AlarmFixture.h"
#include "DiscoveryConfig.h"
#include "IntegrationTests.h"
#include "MqttBridge.h"
#include "ReadingCode.h"
#include "TestBroker.h"
#include "TestSubscriber.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

constexpr int BrokerWaitMs = 20000;

QJsonObject json(const QByteArray& payload) {
    return QJsonDocument::fromJson(payload).object();
}

// Records what the alarms tell their listener.
struct RecordingListener : AlarmListener {
    void alarmChanged(const AlarmChange& c) override { changes.append(c); }
    QList<AlarmChange> changes;
};

} // namespace

class MqttTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void valueText_data();
    void valueText();
    void alarmListenerHearsRaiseAndClear_data();
    void alarmListenerHearsRaiseAndClear();

    void passPublishesRetainedValuesAndCodes();
    void discoveryConfigsAndClearingADeletedDevice();
    void alarmsAreJsonQos1NotRetained();
    void alarmsDuringBrokerOutageAreDeliveredAfterwards();
    void monitorProcessSaysOnlineAndItsWillSaysOffline();

private:
    // Starts the broker and a subscriber on everything; the test fails (or skips outside CI) without mosquitto.
    bool startBroker();
    void startBridge();

    std::unique_ptr<TestBroker> m_broker;
    std::unique_ptr<TestSubscriber> m_sub;
    std::unique_ptr<AlarmFixture> m_f;
    std::unique_ptr<MqttBridge> m_bridge;
};

void MqttTest::init() {
    m_f = std::make_unique<AlarmFixture>();
    DeviceRecord& d1 = m_f->devices[1];
    d1.Rom = {0x28, 0x01, 0x10, 0x00, 0x00, 0x00, 0x00, 0xAB, 0};
    d1.ObjectIndex = 1;
    DeviceRecord& d2 = m_f->devices[2];
    d2.Rom = {0x10, 0xA2, 0x3B, 0x4C, 0x01, 0x08, 0x00, 0x5E, 0};
    d2.ObjectIndex = 2;
    d2.IsWet = true;
    m_f->objects[1].DeviceCount = 1;
    m_f->objects[2].DeviceCount = 1;
    m_f->objects[2].HumSource = -1;
    m_f->options.MqttTopicPrefix = QStringLiteral("orv");
    m_f->options.MqttDiscoveryPrefix = QStringLiteral("ha");
}

void MqttTest::cleanup() {
    m_bridge.reset();
    if (m_f) {
        m_f->thresholds.setListener(nullptr);
        m_f->readError.setListener(nullptr);
    }
    m_sub.reset();
    m_broker.reset();
    m_f.reset();
}

bool MqttTest::startBroker() {
    m_broker = std::make_unique<TestBroker>();
    if (!m_broker->start())
        return false;
    m_sub = std::make_unique<TestSubscriber>();
    // A persistent session: what the broker holds for it survives a broker restart and a reconnection.
    if (!m_sub->start(m_broker->port(), QStringLiteral("#"), QStringLiteral("orvalis-test-subscriber")))
        return false;
    return QTest::qWaitFor([this] { return m_sub->subscribed(); }, BrokerWaitMs);
}

void MqttTest::startBridge() {
    m_f->options.MqttHost = QStringLiteral("127.0.0.1");
    m_f->options.MqttPort = m_broker->port();
    m_bridge = std::make_unique<MqttBridge>(m_f->devices, m_f->objects, m_f->options);
    m_f->thresholds.setListener(m_bridge.get());
    m_f->readError.setListener(m_bridge.get());
    QVERIFY(m_bridge->start());
    QTRY_COMPARE_WITH_TIMEOUT(m_bridge->client().state(), MqttClient::State::Connected, BrokerWaitMs);
}

// CI installs the broker and fails without it; a developer machine without it skips these cases.
#define START_BROKER()                                                                                                 \
    do {                                                                                                               \
        if (!startBroker()) {                                                                                          \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                                                   \
                QFAIL(qPrintable(m_broker->error()));                                                                  \
            QSKIP("no mosquitto broker here");                                                                         \
        }                                                                                                              \
    } while (false)

void MqttTest::valueText_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("half") << 21.5f << "21.5";
    // A float that has no exact binary form must not show its double expansion (21.299999237...).
    QTest::newRow("tenth") << 21.3f << "21.3";
    QTest::newRow("sixteenth below zero") << -0.0625f << "-0.0625";
    QTest::newRow("whole") << 85.0f << "85";
    QTest::newRow("humidity mean") << 47.333332f << "47.333332";
}

void MqttTest::valueText() {
    QFETCH(float, value);
    QFETCH(QString, text);
    QCOMPARE(MqttBridge::valueText(value), text);
}

void MqttTest::alarmListenerHearsRaiseAndClear_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<float>>("values");
    // Per change: raised (1) or cleared (0), the kind, the limit.
    QTest::addColumn<QList<int>>("raised");
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<QList<float>>("limits");
    using K = AlarmChange::Kind;
    QTest::newRow("device temperature above and back")
        << int(AlarmKind::DeviceTemp) << QList<float>{15, 25, 26, 15} << QList<int>{1, 0}
        << QList<int>{int(K::TemperatureMax), int(K::TemperatureMax)} << QList<float>{20, 20};
    // A jump across the range keeps the running alarm: one raise only, no clear in between.
    QTest::newRow("device temperature below, jump above, back")
        << int(AlarmKind::DeviceTemp) << QList<float>{5, 25, 15} << QList<int>{1, 0}
        << QList<int>{int(K::TemperatureMin), int(K::TemperatureMin)} << QList<float>{10, 10};
    QTest::newRow("object humidity below and back")
        << int(AlarmKind::ObjectHum) << QList<float>{9.5f, 12} << QList<int>{1, 0}
        << QList<int>{int(K::HumidityMin), int(K::HumidityMin)} << QList<float>{10, 10};
    QTest::newRow("reading codes raise nothing")
        << int(AlarmKind::DeviceHum) << QList<float>{ReadingCode::ReadError, ReadingCode::NoDevice} << QList<int>{}
        << QList<int>{} << QList<float>{};
}

void MqttTest::alarmListenerHearsRaiseAndClear() {
    QFETCH(int, kind);
    QFETCH(QList<float>, values);
    QFETCH(QList<int>, raised);
    QFETCH(QList<int>, kinds);
    QFETCH(QList<float>, limits);
    RecordingListener listener;
    m_f->thresholds.setListener(&listener);
    for (float v : values)
        m_f->deliver(AlarmKind(kind), 1, v);
    QCOMPARE(listener.changes.size(), raised.size());
    for (int i = 0; i < raised.size(); ++i) {
        const AlarmChange& c = listener.changes[i];
        QCOMPARE(c.raised, raised[i] == 1);
        // The engine's own guess of a clear's side may differ; the bridge keeps the raise's kind.
        if (c.raised)
            QCOMPARE(int(c.kind), kinds[i]);
        QCOMPARE(c.object, AlarmFixture::isObject(AlarmKind(kind)));
        QCOMPARE(c.index, 1);
        if (c.raised)
            QCOMPARE(c.limit, limits[i]);
    }
}

void MqttTest::passPublishesRetainedValuesAndCodes() {
    START_BROKER();
    m_f->devices[1].Temperature = 21.3f;
    m_f->devices[2].Temperature = ReadingCode::ReadError;
    m_f->devices[2].Humidity = ReadingCode::ReadError;
    m_f->objects[1].Temperature = 21.3f;
    m_f->objects[1].Humidity = ReadingCode::NoValue;
    startBridge();
    QTRY_COMPARE_WITH_TIMEOUT(m_sub->last(QStringLiteral("orv/status")), QByteArray("online"), BrokerWaitMs);
    QTRY_COMPARE(m_sub->last(QStringLiteral("orv/device/28011000000000AB/temperature")), QByteArray("21.3"));
    QTRY_COMPARE(m_sub->last(QStringLiteral("orv/device/10A23B4C0108005E/code")), QByteArray("-502"));
    QTRY_COMPARE(m_sub->last(QStringLiteral("orv/device/10A23B4C0108005E/availability")), QByteArray("offline"));
    QTRY_COMPARE(m_sub->last(QStringLiteral("orv/device/28011000000000AB/availability")), QByteArray("online"));
    QTRY_COMPARE(m_sub->last(QStringLiteral("orv/object/1/temperature")), QByteArray("21.3"));
    // A code never publishes a number, and an object without a humidity publishes none.
    QVERIFY(m_sub->on(QStringLiteral("orv/device/10A23B4C0108005E/temperature")).isEmpty());
    QVERIFY(m_sub->on(QStringLiteral("orv/object/1/humidity")).isEmpty());

    // The next good reading makes the thermometer available again; its humidity follows as it is wet.
    m_f->devices[2].Temperature = 4.5f;
    m_f->devices[2].Humidity = 81.25f;
    m_bridge->publishPass();
    QTRY_COMPARE(m_sub->last(QStringLiteral("orv/device/10A23B4C0108005E/availability")), QByteArray("online"));
    QTRY_COMPARE(m_sub->last(QStringLiteral("orv/device/10A23B4C0108005E/humidity")), QByteArray("81.25"));
    QCOMPARE(m_sub->last(QStringLiteral("orv/device/10A23B4C0108005E/temperature")), QByteArray("4.5"));

    // A late subscriber gets the values as retained messages.
    TestSubscriber late;
    QVERIFY(late.start(m_broker->port(), QStringLiteral("orv/#")));
    QTRY_VERIFY(!late.on(QStringLiteral("orv/device/28011000000000AB/temperature")).isEmpty());
    QVERIFY(late.on(QStringLiteral("orv/device/28011000000000AB/temperature")).first().retained);
    QTRY_VERIFY(!late.on(QStringLiteral("orv/status")).isEmpty());
    QVERIFY(late.on(QStringLiteral("orv/status")).first().retained);
}

void MqttTest::discoveryConfigsAndClearingADeletedDevice() {
    START_BROKER();
    m_f->devices[1].Temperature = 20.0f;
    m_f->devices[2].Temperature = 3.0f;
    m_f->devices[2].Humidity = 70.0f;
    m_f->objects[1].Temperature = 20.0f;
    m_f->objects[2].Temperature = 3.0f;
    startBridge();
    const QString t1 = QStringLiteral("ha/sensor/orvalis_28011000000000AB_temperature/config");
    const QString h2 = QStringLiteral("ha/sensor/orvalis_10A23B4C0108005E_humidity/config");
    const QString o2 = QStringLiteral("ha/sensor/orvalis_object_2_temperature/config");
    QTRY_VERIFY_WITH_TIMEOUT(!m_sub->on(t1).isEmpty(), BrokerWaitMs);
    QTRY_VERIFY(!m_sub->on(h2).isEmpty());
    QTRY_VERIFY(!m_sub->on(o2).isEmpty());
    QVERIFY(m_sub->on(t1).first().retained || m_sub->on(t1).first().payload.size() > 0);

    const QJsonObject c = json(m_sub->last(t1));
    QCOMPARE(c.value("unique_id").toString(), QStringLiteral("orvalis_28011000000000AB_temperature"));
    QCOMPARE(c.value("name").toString(), QStringLiteral("Котельная"));
    QCOMPARE(c.value("state_topic").toString(), QStringLiteral("orv/device/28011000000000AB/temperature"));
    QCOMPARE(c.value("device_class").toString(), QStringLiteral("temperature"));
    QCOMPARE(c.value("unit_of_measurement").toString(), QStringLiteral("°C"));
    QCOMPARE(c.value("state_class").toString(), QStringLiteral("measurement"));
    const QJsonArray availability = c.value("availability").toArray();
    QCOMPARE(availability.size(), 2);
    QCOMPARE(availability[0].toObject().value("topic").toString(), QStringLiteral("orv/status"));
    QCOMPARE(availability[1].toObject().value("topic").toString(),
             QStringLiteral("orv/device/28011000000000AB/availability"));
    // Grouped under its object, as is the object's own sensor.
    const QJsonObject device = c.value("device").toObject();
    QCOMPARE(device.value("identifiers").toArray().first().toString(), QStringLiteral("orvalis_object_1"));
    QCOMPARE(device.value("name").toString(), QStringLiteral("Склад"));
    const QJsonObject humidity = json(m_sub->last(h2));
    QCOMPARE(humidity.value("device_class").toString(), QStringLiteral("humidity"));
    QCOMPARE(humidity.value("unit_of_measurement").toString(), QStringLiteral("%"));
    QCOMPARE(humidity.value("device").toObject().value("identifiers").toArray().first().toString(),
             QStringLiteral("orvalis_object_2"));
    const QJsonObject object = json(m_sub->last(o2));
    QCOMPARE(object.value("device").toObject().value("identifiers").toArray().first().toString(),
             QStringLiteral("orvalis_object_2"));
    QCOMPARE(object.value("availability").toArray().size(), 1);
    // Object 2 takes no humidity: no sensor for it.
    QVERIFY(m_sub->on(QStringLiteral("ha/sensor/orvalis_object_2_humidity/config")).isEmpty());

    // Device 2 deleted: both its configs are emptied, retained, so Home Assistant drops them; device 1's stays.
    m_f->devices.erase(m_f->devices.begin() + 2);
    const int t1Before = int(m_sub->on(t1).size());
    m_bridge->publishPass();
    QTRY_COMPARE(m_sub->last(h2), QByteArray(""));
    QTRY_COMPARE(m_sub->last(QStringLiteral("ha/sensor/orvalis_10A23B4C0108005E_temperature/config")), QByteArray(""));
    QCOMPARE(int(m_sub->on(t1).size()), t1Before);
    TestSubscriber late;
    QVERIFY(late.start(m_broker->port(), QStringLiteral("ha/#")));
    QTRY_VERIFY(!late.on(t1).isEmpty());
    QVERIFY(late.on(t1).first().retained);
    QVERIFY(late.on(h2).isEmpty());
}

void MqttTest::alarmsAreJsonQos1NotRetained() {
    START_BROKER();
    startBridge();
    m_f->deliver(AlarmKind::DeviceTemp, 1, 25.5f);
    m_f->deliver(AlarmKind::ObjectHum, 2, 5.0f);
    m_f->deliver(AlarmKind::DeviceTemp, 1, 5.0f); // a jump: still the same alarm
    m_f->deliver(AlarmKind::DeviceTemp, 1, 19.0f);
    m_f->readError.raiseReadErrorAlarm(2);
    m_f->readError.clearReadErrorAlarm(); // an object alarm is still active: no clear
    m_f->deliver(AlarmKind::ObjectHum, 2, 15.0f);
    m_f->readError.clearReadErrorAlarm();
    const QString topic = QStringLiteral("orv/alarm");
    QTRY_COMPARE_WITH_TIMEOUT(m_sub->on(topic).size(), 6, BrokerWaitMs);
    const QList<TestSubscriber::Message> got = m_sub->on(topic);
    struct Expected {
        const char* state;
        const char* kind;
        const char* source;
        QJsonValue id;
        QJsonValue value;
        QJsonValue limit;
    };
    const Expected expected[] = {
        {"raised", "temperature-max", "device", QStringLiteral("28011000000000AB"), 25.5, 20},
        {"raised", "humidity-min", "object", 2, 5, 10},
        {"cleared", "temperature-max", "device", QStringLiteral("28011000000000AB"), 19, 20},
        {"raised", "read-error", "device", QStringLiteral("10A23B4C0108005E"), m_f->devices[2].Temperature,
         QJsonValue()},
        {"cleared", "humidity-min", "object", 2, 15, 10},
        {"cleared", "read-error", "device", QStringLiteral("10A23B4C0108005E"), QJsonValue(), QJsonValue()},
    };
    for (int i = 0; i < 6; ++i) {
        const QJsonObject m = json(got[i].payload);
        const Expected& e = expected[i];
        QCOMPARE(got[i].retained, false);
        QCOMPARE(got[i].qos, 1);
        QCOMPARE(m.value("state").toString(), QLatin1String(e.state));
        QCOMPARE(m.value("kind").toString(), QLatin1String(e.kind));
        QCOMPARE(m.value("source").toString(), QLatin1String(e.source));
        QCOMPARE(m.value("id"), e.id);
        QCOMPARE(m.value("value"), e.value);
        QCOMPARE(m.value("limit"), e.limit);
        QVERIFY(m.contains("name"));
    }
    QCOMPARE(json(got[0].payload).value("name").toString(), QStringLiteral("Котельная"));
}

void MqttTest::alarmsDuringBrokerOutageAreDeliveredAfterwards() {
    START_BROKER();
    startBridge();
    m_broker->stop();
    QTRY_COMPARE_WITH_TIMEOUT(m_bridge->client().state(), MqttClient::State::Disconnected, BrokerWaitMs);
    // While the broker is away, alarms come and go and passes go on without waiting for it.
    const float values[] = {25, 15, 5, 15, 30, 12};
    QElapsedTimer clock;
    clock.start();
    for (float v : values) {
        m_f->deliver(AlarmKind::DeviceTemp, 1, v);
        m_bridge->publishPass();
    }
    QVERIFY2(clock.elapsed() < 1000, "publishing waited for the absent broker");
    QCOMPARE(m_bridge->client().queuedCount(), 6);

    // The broker keeps the subscriber's persistent session across the restart, so whichever client comes back
    // first, the subscriber gets every alarm.
    QVERIFY2(m_broker->start(), qPrintable(m_broker->error()));
    QTRY_COMPARE_WITH_TIMEOUT(m_sub->on(QStringLiteral("orv/alarm")).size(), 6, BrokerWaitMs);
    const QStringList states{"raised", "cleared", "raised", "cleared", "raised", "cleared"};
    const QStringList kinds{"temperature-max", "temperature-max", "temperature-min",
                            "temperature-min", "temperature-max", "temperature-max"};
    const QList<TestSubscriber::Message> got = m_sub->on(QStringLiteral("orv/alarm"));
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(json(got[i].payload).value("state").toString(), states[i]);
        QCOMPARE(json(got[i].payload).value("kind").toString(), kinds[i]);
    }
    QCOMPARE(m_bridge->client().queuedCount(), 0);
}

void MqttTest::monitorProcessSaysOnlineAndItsWillSaysOffline() {
    START_BROKER();
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/../../src/tool/orvalis-tool");
    QVERIFY2(QFileInfo::exists(tool), qPrintable(tool));
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("config/Orvalis")));
    QDir().mkpath(dir.filePath(QStringLiteral("home")));
    const QString line = dir.filePath(QStringLiteral("line.json"));
    QFile lineFile(line);
    QVERIFY(lineFile.open(QIODevice::WriteOnly));
    lineFile.write(R"({"sensors": [{"family": "DS18B20", "rom": "28AC0F6A0300003F", "temperature": 21.5}]})");
    lineFile.close();
    QFile conf(dir.filePath(QStringLiteral("config/Orvalis/Orvalis.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write(QStringLiteral("[Options]\nPortType=100\nPortDevice=%1\nUpdateInterval=0.2\n"
                              "Mqtt.Enabled=True\nMqtt.Host=127.0.0.1\nMqtt.Port=%2\nMqtt.TopicPrefix=mon\n")
                   .arg(line)
                   .arg(m_broker->port())
                   .toUtf8());
    conf.close();

    QProcess monitor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("HOME"), dir.path());
    monitor.setProcessEnvironment(env);
    monitor.setProcessChannelMode(QProcess::MergedChannels);
    monitor.start(tool, {QStringLiteral("monitor"), QStringLiteral("--home"), dir.filePath(QStringLiteral("home"))});
    QVERIFY(monitor.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(m_sub->last(QStringLiteral("mon/status")), QByteArray("online"), BrokerWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_sub->last(QStringLiteral("mon/device/28AC0F6A0300003F/temperature")),
                              QByteArray("21.5"), BrokerWaitMs);
    QTRY_VERIFY(
        !m_sub->on(QStringLiteral("homeassistant/sensor/orvalis_28AC0F6A0300003F_temperature/config")).isEmpty());

    // Killed without a chance to say goodbye: the broker speaks the last will, retained.
    ::kill(pid_t(monitor.processId()), SIGKILL);
    QVERIFY(monitor.waitForFinished(5000));
    QTRY_COMPARE_WITH_TIMEOUT(m_sub->last(QStringLiteral("mon/status")), QByteArray("offline"), BrokerWaitMs);
    TestSubscriber late;
    QVERIFY(late.start(m_broker->port(), QStringLiteral("mon/status")));
    QTRY_VERIFY(!late.on(QStringLiteral("mon/status")).isEmpty());
    QCOMPARE(late.on(QStringLiteral("mon/status")).first().payload, QByteArray("offline"));
    QVERIFY(late.on(QStringLiteral("mon/status")).first().retained);
}

int runMqttTests(int argc, char** argv) {
    MqttTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_mqtt.moc"
