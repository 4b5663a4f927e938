#include "AlarmFixture.h"
#include "AlarmTests.h"
#include "DeviceSettingsFile.h"
#include "FakePortIo.h"
#include "alarms/LptOutputs.h"

#include <QTest>

namespace {

DeviceRecord lptDevice(std::int32_t tempPort, std::int32_t humPort, std::array<std::uint8_t, 4> channels,
                       std::array<std::uint8_t, 4> normal) {
    DeviceRecord d;
    d.LptControl = true;
    d.LptPortTemp = tempPort;
    d.LptPortHum = humPort;
    d.LptChannel = channels;
    d.LptAction = {1, 1, 1, 1};
    d.LptNormal = normal;
    return d;
}

} // namespace

class LptOutputsTest : public QObject {
    Q_OBJECT

private slots:
    void portsAreReadOnceIntoEntries();
    void setBit_data();
    void setBit();
    void restingStatesAtLoad();
    void noControlAtLoadKeepsOutputsOff();
    void portFailureAtLoad_data();
    void portFailureAtLoad();
    void failedWriteIsTriedAgain();
    void manualSwitch();
};

void LptOutputsTest::portsAreReadOnceIntoEntries() {
    FakePortIo io;
    io.registers[888] = 0xA5;
    LptOutputs lpt(io);
    QCOMPARE(lpt.FindLptPort(888), -1); // outputs unavailable: no entry, no read
    QVERIFY(io.reads.isEmpty());

    lpt.setLptAvailable(true);
    QCOMPARE(lpt.FindLptPort(888), 0);
    const LptPortEntry& e = lpt.LptPortCache().front();
    QVERIFY(e.inUse);
    QCOMPARE(e.address, 888);
    QCOMPARE(e.lastByte, 0xA5);
    QCOMPARE(e.bits, (std::array<bool, 8>{true, false, true, false, false, true, false, true}));

    QCOMPARE(lpt.FindLptPort(632), 1);
    QCOMPARE(lpt.FindLptPort(888), 0);
    QCOMPARE(lpt.FindLptPort(632), 1);
    QCOMPARE(io.reads, (QList<std::int32_t>{888, 632}));

    // Every write builds on the byte read first, whatever the port holds by now.
    io.registers[888] = 0x00;
    QVERIFY(lpt.SetLptBit(888, 1, LptOutputs::ActionOn));
    QCOMPARE(io.bytesWritten(888), QList<int>{0xA7});
    QCOMPARE(io.reads.size(), 2);

    lpt.resetCache();
    QVERIFY(!lpt.LptAvailable());
    QCOMPARE(lpt.LptPortCache().size(), std::size_t(1));
    QVERIFY(!lpt.LptPortCache().front().inUse);
}

void LptOutputsTest::setBit_data() {
    QTest::addColumn<int>("initial");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("action");
    QTest::addColumn<QList<int>>("writes");

    QTest::newRow("switch on") << 0x00 << 3 << 1 << QList<int>{0x08};
    QTest::newRow("already on") << 0x08 << 3 << 1 << QList<int>{};
    QTest::newRow("switch off") << 0xFF << 7 << 0 << QList<int>{0x7F};
    QTest::newRow("already off") << 0xF7 << 3 << 0 << QList<int>{};
    QTest::newRow("no action") << 0x00 << 3 << 2 << QList<int>{};
    QTest::newRow("other lines kept") << 0x81 << 4 << 1 << QList<int>{0x91};
    QTest::newRow("line beyond the port") << 0x00 << 9 << 1 << QList<int>{};
}

void LptOutputsTest::setBit() {
    QFETCH(int, initial);
    QFETCH(int, channel);
    QFETCH(int, action);
    QFETCH(QList<int>, writes);
    FakePortIo io;
    io.registers[632] = static_cast<std::uint8_t>(initial);
    LptOutputs lpt(io);
    lpt.setLptAvailable(true);
    QVERIFY(lpt.SetLptBit(632, channel, action));
    // The same request again never writes: the remembered state already matches.
    QVERIFY(lpt.SetLptBit(632, channel, action));
    QCOMPARE(io.bytesWritten(632), writes);
    if (action != LptOutputs::NoAction) {
        const int expected = writes.isEmpty() ? initial : writes.last();
        QCOMPARE(int(lpt.LptPortCache().front().lastByte), expected);
        QCOMPARE(lpt.bitState(0, channel), channel < 8 && (expected >> channel & 1));
    }
}

void LptOutputsTest::restingStatesAtLoad() {
    FakePortIo io;
    io.registers[888] = 0xFF;
    io.registers[632] = 0x00;
    DeviceTable devices(4);
    devices[1] = lptDevice(888, 632, {0, 1, 0, 1}, {0, 0, 1, 1});
    devices[2] = lptDevice(888, 888, {4, 5, 6, 7}, {0, 1, 0, 1});
    devices[3] = lptDevice(632, 632, {2, 3, 4, 5}, {1, 1, 1, 1});
    devices[3].LptControl = false;

    LptOutputs lpt(io);
    QVERIFY(lpt.applyRestingStates(devices));
    QVERIFY(lpt.LptAvailable());
    // Device 1: temperature lines 0, 1 off on 888, humidity lines 0, 1 on on 632; device 2 on 888: line 4
    // off, 5 stays on, 6 off, 7 stays on. Device 3 has no control and switches nothing.
    QCOMPARE(io.writes, (QList<QPair<std::int32_t, std::uint8_t>>{
                            {888, 0xFE}, {888, 0xFC}, {632, 0x01}, {632, 0x03}, {888, 0xEC}, {888, 0xAC}}));
    QCOMPARE(io.reads, (QList<std::int32_t>{888, 632}));
    QCOMPARE(lpt.LptPortCache().size(), std::size_t(2));
}

// With no device using the outputs at load, nothing is switched during the run, even when a device is given
// control afterwards.
void LptOutputsTest::noControlAtLoadKeepsOutputsOff() {
    AlarmFixture f;
    f.devices[1].LptControl = false;
    f.devices[2].LptControl = false;
    f.lpt.resetCache();
    f.port.reads.clear();
    QVERIFY(f.lpt.applyRestingStates(f.devices));
    QVERIFY(!f.lpt.LptAvailable());

    f.devices[1].LptControl = true;
    f.deliver(AlarmKind::DeviceTemp, 1, 25);
    f.deliver(AlarmKind::DeviceTemp, 1, 15);
    QVERIFY(f.port.reads.isEmpty());
    QVERIFY(f.port.writes.isEmpty());
    QCOMPARE(f.launcher.commandLines.size(), 1);
}

void LptOutputsTest::portFailureAtLoad_data() {
    QTest::addColumn<bool>("broken");
    QTest::addColumn<QList<std::int32_t>>("reads");
    // Device 2 uses 632, which fails; device 3 comes after it and is skipped.
    QTest::newRow("second port unreachable") << false << QList<std::int32_t>{888, 632};
    QTest::newRow("no port reachable") << true << QList<std::int32_t>{888};
}

void LptOutputsTest::portFailureAtLoad() {
    QFETCH(bool, broken);
    QFETCH(QList<std::int32_t>, reads);
    FakePortIo io;
    io.broken = broken;
    io.failing.insert(632);
    io.registers[888] = 0x01;
    DeviceTable devices(4);
    devices[1] = lptDevice(888, 888, {0, 1, 2, 3}, {0, 0, 0, 0});
    devices[2] = lptDevice(632, 888, {0, 1, 2, 3}, {0, 0, 0, 0});
    devices[3] = lptDevice(888, 888, {4, 5, 6, 7}, {1, 1, 1, 1});
    LptOutputs lpt(io);
    QVERIFY(!lpt.applyRestingStates(devices));
    QVERIFY(!lpt.LptAvailable());
    QCOMPARE(io.reads, reads);
    QCOMPARE(io.bytesWritten(888), broken ? QList<int>{} : QList<int>{0x00});
    QCOMPARE(DeviceSettingsFile::lptLibraryMessage(),
             QStringLiteral("Библиотека dlportio.dll повреждена или отсутствует. Функция управления устройствами "
                            "через LPT порт будет недоступна."));

    // Outputs stay untouched until the next load.
    QVERIFY(lpt.SetLptBit(888, 7, LptOutputs::ActionOn));
    QCOMPARE(io.writes.size(), broken ? 0 : 1);
}

// A write that fails leaves the remembered byte as the port really holds it, so the next request writes again.
void LptOutputsTest::failedWriteIsTriedAgain() {
    FakePortIo io;
    LptOutputs lpt(io);
    lpt.setLptAvailable(true);
    QCOMPARE(lpt.FindLptPort(888), 0);
    io.failing.insert(888);
    QVERIFY(!lpt.SetLptBit(888, 2, LptOutputs::ActionOn));
    QVERIFY(!lpt.bitState(0, 2));
    QVERIFY(lpt.LptAvailable());
    io.failing.clear();
    QVERIFY(lpt.SetLptBit(888, 2, LptOutputs::ActionOn));
    QCOMPARE(io.bytesWritten(888), QList<int>{0x04});

    // A port that cannot be read gets no entry and no write.
    io.failing.insert(632);
    QVERIFY(!lpt.SetLptBit(632, 0, LptOutputs::ActionOn));
    QCOMPARE(lpt.FindLptPort(632), -1);
    QCOMPARE(lpt.LptPortCache().size(), std::size_t(1));
}

void LptOutputsTest::manualSwitch() {
    FakePortIo io;
    io.registers[888] = 0x10;
    LptOutputs lpt(io);
    QVERIFY(!lpt.toggleLptBit(0, 4)); // unavailable: the switches do nothing
    lpt.setLptAvailable(true);
    const int e = lpt.FindLptPort(888);
    QVERIFY(lpt.bitState(e, 4));
    QVERIFY(lpt.toggleLptBit(e, 4));
    QVERIFY(lpt.toggleLptBit(e, 0));
    QVERIFY(!lpt.bitState(e, 4));
    QVERIFY(lpt.bitState(e, 0));
    QCOMPARE(io.bytesWritten(888), (QList<int>{0x00, 0x01}));
    QVERIFY(!lpt.toggleLptBit(-1, 0));
    QVERIFY(!lpt.bitState(-1, 0));
    lpt.setLptAvailable(false);
    QVERIFY(!lpt.toggleLptBit(e, 0));
    QCOMPARE(io.writes.size(), 2);
}

int runLptOutputsTests(int argc, char** argv) {
    LptOutputsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lptoutputs.moc"
