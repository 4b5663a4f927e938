#include "EngineFixture.h"
#include "ReadingDelivery.h"
#include "RunningCrc.h"
#include "Scratchpad.h"
#include "TestRegistry.h"

#include <QtTest>

class TestDecoding : public QObject {
    Q_OBJECT
private slots:
    void crcOfRomAndScratchpad();
    void decode_data();
    void decode();
    void deadScratchpad();
    void deliverMeasurement();
    void deliverUnchangedValueDoesNothing();
    void deliverCodes_data();
    void deliverCodes();
    void readErrorClearedOnlyWithoutActiveAlarms();
    void retry85_data();
    void retry85();
    void disabledDeviceIgnored();
};

void TestDecoding::crcOfRomAndScratchpad() {
    // A ROM from the 1-Wire CRC application note: family 02, serial 00000001B81C, CRC A2.
    const std::uint8_t rom[] = {0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00, 0xA2};
    QCOMPARE(crc8(std::span(rom, 7)), 0xA2);
    QCOMPARE(crc8(rom), 0);
    // A DS18B20 power-on scratchpad (85.0 °C) with its CRC.
    const std::uint8_t pad[] = {0x50, 0x05, 0x4B, 0x46, 0x7F, 0xFF, 0x0C, 0x10, 0x1C};
    QCOMPARE(crc8(pad), 0);
    RunningCrc running;
    for (std::uint8_t b : pad)
        running.feed(b);
    QCOMPARE(running.value(), 0);
    std::uint8_t bad[9];
    std::copy(std::begin(pad), std::end(pad), bad);
    bad[0] ^= 0x01;
    QVERIFY(crc8(bad) != 0);
}

void TestDecoding::decode_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("highRes");
    QTest::addColumn<float>("correction");
    QTest::addColumn<float>("expected");
    const auto pad = [](std::initializer_list<int> b) {
        QByteArray a(8, '\0');
        int i = 0;
        for (int v : b)
            a[i++] = static_cast<char>(v);
        return a;
    };
    QTest::newRow("B20 25.0625") << 0x28 << pad({0x91, 0x01}) << false << 0.0f << 25.0625f;
    QTest::newRow("B20 -10.125") << 0x28 << pad({0x5E, 0xFF}) << false << 0.0f << -10.125f;
    QTest::newRow("B20 85") << 0x28 << pad({0x50, 0x05}) << false << 0.0f << 85.0f;
    QTest::newRow("B20 -0.0625") << 0x28 << pad({0xFF, 0xFF}) << false << 0.0f << -0.0625f;
    QTest::newRow("B20 9-bit low bits kept") << 0x28 << pad({0x97, 0x01, 0, 0, 0x1F}) << false << 0.0f << 25.4375f;
    QTest::newRow("S20 25.0") << 0x10 << pad({0x32, 0x00}) << false << 0.0f << 25.0f;
    QTest::newRow("S20 -24.5") << 0x10 << pad({0xCF, 0xFF}) << false << 0.0f << -24.5f;
    QTest::newRow("S20 high res") << 0x10 << pad({0x33, 0x00, 0, 0, 0, 0, 5, 16}) << true << 0.0f << 25.4375f;
    QTest::newRow("S20 high res, byte 7 zero") << 0x10 << pad({0x33, 0x00, 0, 0, 0, 0, 5, 0}) << true << 0.0f << 25.5f;
    QTest::newRow("S20 high res off") << 0x10 << pad({0x33, 0x00, 0, 0, 0, 0, 5, 16}) << false << 0.0f << 25.5f;
    QTest::newRow("correction") << 0x10 << pad({0x32, 0x00}) << false << -0.5f << 24.5f;
    QTest::newRow("other family") << 0x12 << pad({0x32, 0x00}) << false << 1.25f << 1.25f;
}

void TestDecoding::decode() {
    QFETCH(int, family);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, highRes);
    QFETCH(float, correction);
    QFETCH(float, expected);
    DeviceRecord d;
    d.Rom[0] = static_cast<std::int16_t>(family);
    d.Correction = correction;
    Scratchpad buffer{};
    for (int i = 0; i < 8; ++i)
        buffer[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bytes[i]);
    QCOMPARE(DecodeScratchpad(buffer, d, highRes), expected);
}

void TestDecoding::deadScratchpad() {
    Scratchpad zero{};
    QVERIFY(isDeadScratchpad(zero, 0));
    QVERIFY(!isDeadScratchpad(zero, 1));
    Scratchpad one{};
    one[4] = 0x7F;
    QVERIFY(!isDeadScratchpad(one, 0));
}

void TestDecoding::deliverMeasurement() {
    EngineFixture f;
    f.options.setRoundTo(2);
    f.options.TrayIconEnabled = true;
    f.options.TrayIconObjectType = 1;
    const int a = f.addDevice(0x28);
    const int b = f.addDevice(0x28);
    f.devices[static_cast<std::size_t>(b)].SaveLastValue = true;
    f.options.TrayIconObjectNum = static_cast<std::int16_t>(b);

    f.state.CurrentDevice = a;
    QCOMPARE(DeliverReading(f.context, 21.125f), DeliveryOutcome::Done);
    QVERIFY(f.state.PassChanged);
    QCOMPARE(f.devices[1].Temperature, 21.125f);
    QCOMPARE(f.view.cellText(1, 5), QStringLiteral("21.13"));
    QCOMPARE(f.view.trayUpdates, 0);
    QVERIFY(f.services.lastValues.isEmpty());

    f.state.CurrentDevice = b;
    DeliverReading(f.context, -3.4375f);
    QCOMPARE(f.view.cellText(2, 5), QStringLiteral("-3.44"));
    QCOMPARE(f.services.lastValues, (QList<QPair<int, float>>{{b, -3.44f}}));
    QCOMPARE(f.view.trayUpdates, 1);
    QCOMPARE(f.services.calls, (QStringList{QStringLiteral("DeviceTemp 1"), QStringLiteral("DeviceTemp 2")}));
}

void TestDecoding::deliverUnchangedValueDoesNothing() {
    EngineFixture f;
    const int a = f.addDevice(0x10);
    f.state.CurrentDevice = a;
    DeliverReading(f.context, 20.5f);
    f.state.PassChanged = false;
    const int writes = f.view.cellWrites;
    const QStringList calls = f.services.calls;
    DeliverReading(f.context, 20.5f);
    QVERIFY(!f.state.PassChanged);
    QCOMPARE(f.view.cellWrites, writes);
    QCOMPARE(f.services.calls, calls);
    // A code repeated is unchanged too: the read-error alarm is not raised again.
    DeliverReading(f.context, -503.0f);
    f.state.PassChanged = false;
    f.services.calls.clear();
    DeliverReading(f.context, -503.0f);
    QVERIFY(!f.state.PassChanged);
    QVERIFY(f.services.calls.isEmpty());
}

void TestDecoding::deliverCodes_data() {
    QTest::addColumn<float>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("busy") << -501.0f << QStringLiteral("Busy");
    QTest::newRow("read error") << -502.0f << QStringLiteral("Sensor Read Error");
    QTest::newRow("no device") << -503.0f << QStringLiteral("Error Init");
}

void TestDecoding::deliverCodes() {
    QFETCH(float, code);
    QFETCH(QString, text);
    EngineFixture f;
    const int a = f.addDevice(0x28);
    f.devices[1].Temperature = 20.0f;
    f.devices[1].SaveLastValue = true;
    f.state.CurrentDevice = a;
    DeliverReading(f.context, code);
    QCOMPARE(f.devices[1].Temperature, code);
    QCOMPARE(f.view.cellText(1, 5), text);
    QVERIFY(f.state.PassChanged);
    QCOMPARE(f.services.calls, QStringList{QStringLiteral("RaiseReadError %1").arg(a)});
    QVERIFY(f.services.lastValues.isEmpty());
    // Already raised: a different code does not raise it again.
    f.services.calls.clear();
    DeliverReading(f.context, code == -503.0f ? -502.0f : -503.0f);
    QVERIFY(f.services.calls.isEmpty());
}

void TestDecoding::readErrorClearedOnlyWithoutActiveAlarms() {
    EngineFixture f;
    f.state.CurrentDevice = f.addDevice(0x28);
    f.services.readErrorOn = true;
    f.services.active = 1;
    DeliverReading(f.context, 20.0f);
    QVERIFY(f.services.readErrorOn);
    f.services.active = 0;
    DeliverReading(f.context, 21.0f);
    QVERIFY(!f.services.readErrorOn);
    QVERIFY(f.services.calls.contains(QStringLiteral("ClearReadError")));
}

void TestDecoding::retry85_data() {
    QTest::addColumn<bool>("fast");
    QTest::addColumn<float>("before");
    QTest::addColumn<bool>("readAgain");
    QTest::addColumn<float>("stored");
    QTest::newRow("sequential after 20") << false << 20.0f << true << 20.0f;
    QTest::newRow("sequential after 84") << false << 84.0f << false << 85.0f;
    QTest::newRow("sequential after 65") << false << 65.0f << true << 65.0f;
    QTest::newRow("sequential after 105") << false << 105.0f << true << 105.0f;
    QTest::newRow("sequential after a code") << false << -503.0f << true << -503.0f;
    QTest::newRow("fast after 20") << true << 20.0f << false << 20.0f;
    QTest::newRow("fast after 84") << true << 84.0f << false << 85.0f;
}

void TestDecoding::retry85() {
    QFETCH(bool, fast);
    QFETCH(float, before);
    QFETCH(bool, readAgain);
    QFETCH(float, stored);
    EngineFixture f;
    f.options.FastMode = fast;
    f.addDevice(0x28);
    const int b = f.addDevice(0x28);
    f.devices[static_cast<std::size_t>(b)].Temperature = before;
    f.state.CurrentDevice = b;
    const DeliveryOutcome outcome = DeliverReading(f.context, 85.0f);
    QCOMPARE(outcome == DeliveryOutcome::ReadAgain, readAgain);
    QCOMPARE(f.devices[static_cast<std::size_t>(b)].Temperature, stored);
    // Dropped or deferred, the pass still counts as changed.
    QVERIFY(f.state.PassChanged);
    if (readAgain) {
        QCOMPARE(f.state.CurrentDevice, b - 1);
        QVERIFY(f.state.Retry85);
        // The second 85.0 in a row is stored.
        f.state.CurrentDevice = b;
        QCOMPARE(DeliverReading(f.context, 85.0f), DeliveryOutcome::Done);
        QCOMPARE(f.devices[static_cast<std::size_t>(b)].Temperature, 85.0f);
        QVERIFY(!f.state.Retry85);
    }
}

void TestDecoding::disabledDeviceIgnored() {
    EngineFixture f;
    f.state.CurrentDevice = f.addDevice(0x28);
    f.devices[1].Enabled = false;
    DeliverReading(f.context, -503.0f);
    QCOMPARE(f.devices[1].Temperature, -500.0f);
    QVERIFY(!f.state.PassChanged);
    QVERIFY(f.services.calls.isEmpty());
}

static TestRegistry::Register<TestDecoding> registration;
#include "tst_decoding.moc"
