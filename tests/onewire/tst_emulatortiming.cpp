#include "LineRig.h"
#include "ds2480b/Ds2480bEmulator.h"

#include <QtTest>

using namespace onewire;

// The DS2480B emulator's account of how long the chip takes over each request, which linesim uses to answer at
// the pace of a real adapter.
class TestEmulatorTiming : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void costOfRequest_data();
    void costOfRequest();
};

void TestEmulatorTiming::cleanup() {
    const QStringList faults = Ds2480bEmulator::takeFaultJournal();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TestEmulatorTiming::costOfRequest_data() {
    QTest::addColumn<bool>("calibrated");   // the timing byte went first
    QTest::addColumn<QByteArray>("before"); // sent next, not timed
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("modelBaud");
    QTest::addColumn<qint64>("costUs");

    // 10 bits at 9600 baud: 1042 µs a character; at 115200: 87 µs.
    QTest::newRow("timing byte alone, no answer") << false << QByteArray() << QByteArray("c1") << 0 << qint64(1042);
    // The reset outlasts its character at 9600 too; the answer character follows.
    QTest::newRow("reset at 9600") << true << QByteArray() << QByteArray("c1") << 0 << qint64(1096 + 1042);
    QTest::newRow("reset at 115200") << true << QByteArray() << QByteArray("c1") << 115200 << qint64(1096 + 87);
    // A data byte's eight slots (480 µs) hide behind the next character at 9600, not at 115200.
    QTest::newRow("data byte at 9600") << true << QByteArray() << QByteArray("e1ff") << 0 << qint64(1042 + 1042 + 1042);
    QTest::newRow("data byte at 115200") << true << QByteArray() << QByteArray("e1ff") << 115200
                                         << qint64(87 + 480 + 87);
    QTest::newRow("escaped 0xe3 is one 1-Wire byte")
        << true << QByteArray("e1") << QByteArray("e3e3") << 115200 << qint64(87 + 480 + 87);
    QTest::newRow("single bit") << true << QByteArray() << QByteArray("91") << 115200 << qint64(87 + 87);
    // With the accelerator each data byte is four search steps of three slots each.
    QTest::newRow("search accelerator byte")
        << true << QByteArray("b1") << QByteArray("e100") << 115200 << qint64(87 + 720 + 87);
    QTest::newRow("reset, Match ROM and Read Scratchpad at 115200") << true << QByteArray()
                                                                    << QByteArray("c1e155"
                                                                                  "0102030405060708"
                                                                                  "beffffffffffffffffff")
                                                                    << 115200 << qint64((1096 + 87) + 19 * 480 + 87);
    // Without a model rate the chip's own rate counts, as the host set it.
    QTest::newRow("after the chip went to 115200")
        << true << QByteArray("77") << QByteArray("c1") << 0 << qint64(1096 + 87);
}

void TestEmulatorTiming::costOfRequest() {
    QFETCH(bool, calibrated);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, request);
    QFETCH(int, modelBaud);
    QFETCH(qint64, costUs);

    TestLine t = makeLine({thermometer(Family::DS18B20, 1, 20)});
    Ds2480bEmulator chip(t.line);
    chip.setModelBaudRate(modelBaud);
    if (calibrated)
        chip.receive(QByteArray::fromHex("c1"), 0);
    if (!before.isEmpty())
        chip.receive(QByteArray::fromHex(before), 0);
    chip.receive(QByteArray::fromHex(request), 0);
    QCOMPARE(chip.lastCostUs(), costUs);
}

QTEST_GUILESS_MAIN(TestEmulatorTiming)
#include "tst_emulatortiming.moc"
