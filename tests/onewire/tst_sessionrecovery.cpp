#include "OneWireSession.h"
#include "sim/SimClock.h"

#include <QtTest>

using namespace onewire;

namespace {

// An adapter whose device can be pulled out: while it is away every operation answers a chosen failure and
// open() fails; setup can be made to fail after a successful open. Counts opens and closes.
class PluggableMaster : public BusMaster {
public:
    bool present = true;
    Status goneStatus = Status::IoError; // what operations answer while the device is away
    Status setupResult = Status::Done;
    int opens = 0;
    int closes = 0;
    bool isOpen = false;

    QString description() const override { return QStringLiteral("pluggable"); }
    Status open() override {
        ++opens;
        isOpen = present;
        return present ? Status::Done : Status::PortNotAvailable;
    }
    Status setup() override { return present ? setupResult : goneStatus; }
    void close() override {
        ++closes;
        isOpen = false;
    }
    Status reset() override { return present ? Status::Done : goneStatus; }
    BitResult touchBit(bool bit) override { return {present ? Status::Done : goneStatus, bit}; }
};

using Events = std::vector<OneWireSession::LinkEvent>;

} // namespace

// The session's handling of an adapter whose device goes away, whatever the adapter: it is closed at once,
// reopened by the next operation at most once a second, and the loss and the return are told once each.
class TestSessionRecovery : public QObject {
    Q_OBJECT
private slots:
    void lostAndBack_data();
    void lostAndBack();
    void setupFailingAfterReopen();
    void lineFailuresAreNoLoss();
};

void TestSessionRecovery::lostAndBack_data() {
    QTest::addColumn<Status>("goneStatus");
    QTest::newRow("I/O error") << Status::IoError;
    // The port closed under the adapter (a serial port that closes itself on a resource error).
    QTest::newRow("port closed under it") << Status::NotOpen;
}

void TestSessionRecovery::lostAndBack() {
    QFETCH(Status, goneStatus);
    auto clock = std::make_shared<ManualClock>(5000000);
    auto owned = std::make_unique<PluggableMaster>();
    PluggableMaster& m = *owned;
    m.goneStatus = goneStatus;
    OneWireSession s(std::move(owned), clock);
    QCOMPARE(s.open(), Status::Done);
    QCOMPARE(s.setup(), Status::Done);

    m.present = false;
    QCOMPARE(s.touchReset(), Status::IoError);
    QVERIFY(s.adapterLost());
    QVERIFY(!m.isOpen);
    QCOMPARE(s.takeLinkEvents(), Events{OneWireSession::LinkEvent::Lost});
    // Every kind of operation fails without touching the adapter until a second has passed.
    QCOMPARE(s.touchByte(0xFF).status, Status::IoError);
    QCOMPARE(s.next(), Status::IoError);
    QCOMPARE(s.block(Select::Skip, QByteArray(1, '\x44'), false).status, Status::IoError);
    QCOMPARE(s.normalLevel(), Status::Done);
    QCOMPARE(m.opens, 1);
    clock->advanceMs(999);
    QCOMPARE(s.touchReset(), Status::IoError);
    QCOMPARE(m.opens, 1);
    clock->advanceMs(1);
    QCOMPARE(s.touchReset(), Status::IoError);
    QCOMPARE(m.opens, 2);
    QVERIFY(s.takeLinkEvents().empty());

    m.present = true;
    clock->advanceMs(1000);
    QCOMPARE(s.touchReset(), Status::Done);
    QVERIFY(!s.adapterLost());
    QCOMPARE(m.opens, 3);
    QCOMPARE(s.takeLinkEvents(), Events{OneWireSession::LinkEvent::Back});
    // Closing the session closes the adapter once; a lost one is not closed twice.
    const int closes = m.closes;
    s.close();
    QCOMPARE(m.closes, closes + 1);
    QCOMPARE(s.touchReset(), Status::NotOpen);
}

// The device answers the open but the adapter does not come up: the port is let go again and the session stays
// lost until a later attempt works.
void TestSessionRecovery::setupFailingAfterReopen() {
    auto clock = std::make_shared<ManualClock>(0);
    auto owned = std::make_unique<PluggableMaster>();
    PluggableMaster& m = *owned;
    OneWireSession s(std::move(owned), clock);
    QCOMPARE(s.open(), Status::Done);
    m.present = false;
    QCOMPARE(s.touchReset(), Status::IoError);
    m.present = true;
    m.setupResult = Status::Timeout;
    clock->advanceMs(1000);
    QCOMPARE(s.touchReset(), Status::IoError);
    QVERIFY(s.adapterLost());
    QVERIFY(!m.isOpen);
    m.setupResult = Status::Done;
    QCOMPARE(s.touchReset(), Status::IoError); // not again within the second
    clock->advanceMs(1000);
    QCOMPARE(s.touchReset(), Status::Done);
    QCOMPARE(s.takeLinkEvents(), (Events{OneWireSession::LinkEvent::Lost, OneWireSession::LinkEvent::Back}));
    // A lost session that is closed and opened again by its owner starts afresh, without a second loss.
    m.present = false;
    QCOMPARE(s.touchReset(), Status::IoError);
    s.close();
    m.present = true;
    QCOMPARE(s.open(), Status::Done);
    QVERIFY(!s.adapterLost());
    QCOMPARE(s.touchReset(), Status::Done);
}

// Failures of the line or of the adapter's answers leave the device where it is.
void TestSessionRecovery::lineFailuresAreNoLoss() {
    auto owned = std::make_unique<PluggableMaster>();
    PluggableMaster& m = *owned;
    OneWireSession s(std::move(owned), std::make_shared<ManualClock>(0));
    QCOMPARE(s.open(), Status::Done);
    for (Status st : {Status::Timeout, Status::ProtocolError, Status::ShortCircuit, Status::NoPresence}) {
        m.present = false;
        m.goneStatus = st;
        QCOMPARE(s.touchReset(), st);
        QVERIFY(!s.adapterLost());
    }
    QVERIFY(s.takeLinkEvents().empty());
    QCOMPARE(m.closes, 0);
}

QTEST_GUILESS_MAIN(TestSessionRecovery)
#include "tst_sessionrecovery.moc"
