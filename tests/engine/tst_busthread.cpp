#include "BusThread.h"
#include "FakeDriver.h"
#include "TestRegistry.h"

#include <QThread>
#include <QtTest>

class TestBusThread : public QObject {
    Q_OBJECT
private slots:
    void jobsRunInOrderOffTheUiThread();
    void completionDroppedWhenItsOwnerIsGone();
    void runAndWaitRunsAfterQueuedJobsAndReturnsTheirEffects();
};

void TestBusThread::jobsRunInOrderOffTheUiThread() {
    ManualClock clock;
    BusThread bus(std::make_unique<FakeDriver>(clock), clock, BusThread::Mode::Threaded);
    QObject owner;
    QList<int> ran;
    QList<int> applied;
    QList<bool> ranOnUi;
    QList<bool> appliedOnUi;
    for (int i = 0; i < 50; ++i) {
        bus.run<int>(
            &owner,
            [i, &ran, &ranOnUi](BusAccess&) {
                ranOnUi.append(QThread::currentThread() == QCoreApplication::instance()->thread());
                ran.append(i); // jobs never overlap: no lock needed
                return i * 2;
            },
            [&applied, &appliedOnUi](int& r) {
                appliedOnUi.append(QThread::currentThread() == QCoreApplication::instance()->thread());
                applied.append(r / 2);
            });
    }
    QCOMPARE(bus.pendingJobs(), 50);
    QTRY_COMPARE(applied.size(), 50);
    QCOMPARE(bus.pendingJobs(), 0);
    QList<int> expected;
    for (int i = 0; i < 50; ++i)
        expected.append(i);
    QCOMPARE(ran, expected);
    QCOMPARE(applied, expected);
    QVERIFY(!ranOnUi.contains(true));
    QVERIFY(!appliedOnUi.contains(false));
}

void TestBusThread::completionDroppedWhenItsOwnerIsGone() {
    ManualClock clock;
    BusThread bus(std::make_unique<FakeDriver>(clock), clock, BusThread::Mode::Threaded);
    auto owner = std::make_unique<QObject>();
    bool ran = false;
    bool applied = false;
    bus.submit([&ran](BusAccess&) { ran = true; }, owner.get(), [&applied] { applied = true; });
    owner.reset();
    QTRY_COMPARE(bus.pendingJobs(), 0);
    QVERIFY(ran);
    QVERIFY(!applied);
}

void TestBusThread::runAndWaitRunsAfterQueuedJobsAndReturnsTheirEffects() {
    // The end of the program waits for its job on the bus thread; what the jobs wrote there is the caller's to read
    // at once (under ThreadSanitizer a hand-over it cannot see is reported here).
    ManualClock clock;
    BusThread bus(std::make_unique<FakeDriver>(clock), clock, BusThread::Mode::Threaded);
    QObject owner;
    QList<int> order;
    bool onBusThread = false;
    for (int i = 0; i < 5; ++i)
        bus.submit([i, &order](BusAccess&) { order.append(i); }, &owner, [] {});
    bus.runAndWait([&order, &onBusThread](BusAccess&) {
        onBusThread = QThread::currentThread() != QCoreApplication::instance()->thread();
        order.append(-1);
    });
    QCOMPARE(order, (QList<int>{0, 1, 2, 3, 4, -1}));
    QVERIFY(onBusThread);
}

static TestRegistry::Register<TestBusThread> registration;
#include "tst_busthread.moc"
