#include "LineRig.h"
#include "ds2480b/Ds2480bEmulator.h"
#include "sim/LineFaultInjector.h"

#include <QtTest>

using namespace onewire;

// A line served by linesim to a client on an injected clock: its time moves only by the client's "clock MS"
// commands, so a conversion the client waited for has ended when it reads, however little real time went by.
// The bytes are the DS9097U master's own for a common conversion and the read after it.
class TestClientClock : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void conversionFollowsClientClock_data();
    void conversionFollowsClientClock();
    void clockCommand_data();
    void clockCommand();
};

namespace {

// After detection: flexible-speed timings, the baud-rate read-back, one bit, infinite strong pull-up.
const QByteArray Detection = QByteArray::fromHex("c1") + QByteArray::fromHex("17455b0f953f");
// Reset, Skip ROM, and Convert T as eight single bits, the last one starting the strong pull-up.
const QByteArray CommonConversion = QByteArray::fromHex("c5e1cce38585958585859587");

// The end of the pull-up, the line-released test byte, then reset, Match ROM and Read Scratchpad.
QByteArray testAndRead(const RomCode& rom) {
    return QByteArray::fromHex("f1e101e3c5e155") + QByteArray::fromHex(rom.toHex().toLatin1()) +
           QByteArray::fromHex("beffffffffffffffffff");
}

struct Answer {
    std::uint8_t released = 0; // the read-back of 0x01
    QByteArray scratchpad;     // nine bytes
};

Answer parse(const QByteArray& answer) {
    // Pulse response, test byte, reset response, 0x55, eight ROM bytes, 0xBE, nine scratchpad bytes.
    if (answer.size() != 22)
        return {};
    return {static_cast<std::uint8_t>(answer[1]), answer.mid(13, 9)};
}

} // namespace

void TestClientClock::cleanup() {
    const QStringList faults = Ds2480bEmulator::takeFaultJournal();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TestClientClock::conversionFollowsClientClock_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("parasite");
    QTest::addColumn<int>("waitMs"); // the client's ConvertTime
    QTest::addColumn<bool>("converted");
    QTest::addColumn<int>("released"); // read-back of the test byte

    // A powered thermometer holds read slots low while it converts; a parasite one cannot and reads 1.
    QTest::newRow("DS18S20 after 750 ms") << 0x10 << false << 750 << true << 1;
    QTest::newRow("DS18S20 10 ms short") << 0x10 << false << 740 << false << 0;
    QTest::newRow("parasite DS18B20 powered through 750 ms") << 0x28 << true << 750 << true << 1;
    QTest::newRow("parasite DS18B20 10 ms short") << 0x28 << true << 740 << false << 1;
}

void TestClientClock::conversionFollowsClientClock() {
    QFETCH(int, family);
    QFETCH(bool, parasite);
    QFETCH(int, waitMs);
    QFETCH(bool, converted);
    QFETCH(int, released);

    Ds18x20::Settings s = thermometer(static_cast<std::uint8_t>(family), 1, 21.0);
    s.parasite = parasite;
    TestLine t = makeLine({s});
    Ds2480bEmulator chip(t.line);
    LineFaultInjector control(t.line);
    chip.receive(Detection, 0);
    const std::int64_t startMs = t.clock->nowUs() / 1000;
    QCOMPARE(chip.receive(CommonConversion, 0).size(), 10);

    // The client's clock jumps its wait at once; no other time passes.
    QString error;
    QVERIFY2(control.apply(QStringLiteral("clock %1").arg(startMs + waitMs), &error), qPrintable(error));
    QCOMPARE(t.clock->nowUs(), (startMs + waitMs) * 1000);
    const Answer a = parse(chip.receive(testAndRead(s.rom), 0));
    QCOMPARE(a.scratchpad.size(), 9);
    QCOMPARE(int(a.released), released);
    QCOMPARE(crcOf(a.scratchpad), std::uint8_t(0));
    const auto raw = static_cast<std::int16_t>(std::uint8_t(a.scratchpad[0]) | (std::uint8_t(a.scratchpad[1]) << 8));
    const double celsius = family == 0x28 ? raw / 16.0 : raw / 2.0;
    // Unconverted, the register still holds the power-on 85.0.
    QCOMPARE(celsius, converted ? 21.0 : 85.0);
}

void TestClientClock::clockCommand_data() {
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("nowUs"); // the line's time after them; it starts at 1 s

    QTest::newRow("forward") << QStringList{QStringLiteral("clock 2500")} << true << qint64(2500000);
    QTest::newRow("never back") << QStringList{QStringLiteral("clock 3000"), QStringLiteral("clock 2000")} << true
                                << qint64(3000000);
    QTest::newRow("not a number") << QStringList{QStringLiteral("clock soon")} << false << qint64(1000000);
    QTest::newRow("negative") << QStringList{QStringLiteral("clock -5")} << false << qint64(1000000);
}

void TestClientClock::clockCommand() {
    QFETCH(QStringList, commands);
    QFETCH(bool, accepted);
    QFETCH(qint64, nowUs);

    TestLine t = makeLine({thermometer(0x28, 1, 20.0)});
    LineFaultInjector control(t.line);
    bool allAccepted = true;
    for (const QString& c : commands) {
        QString error;
        allAccepted = control.apply(c, &error) && allAccepted;
    }
    QCOMPARE(allAccepted, accepted);
    QCOMPARE(t.clock->nowUs(), nowUs);
}

QTEST_GUILESS_MAIN(TestClientClock)
#include "tst_clientclock.moc"
