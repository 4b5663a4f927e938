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

static TestRegistry::Register<TestBusThread> registration;
#include "tst_busthread.moc"
