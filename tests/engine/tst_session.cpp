#include "CycleFixture.h"
#include "ModalMessages.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <semaphore>

namespace {
const QString Retrying = QStringLiteral("Ошибка инициализации сети MicroLan! Пробуем снова.");
}

class TestSession : public QObject {
    Q_OBJECT
private slots:
    void firstSetupReadyIsSilent();
    void secondSetupAnswer_data();
    void secondSetupAnswer();
    void startRetries_data();
    void startRetries();
    void busyPortGivesUpAfterBoundedTime();
    void closeAndReopen();
    void failedSessionShowsCodes();
    void endOfProgramStopsTheRetries();
    void messagesAnsweredInTurn_data();
    void messagesAnsweredInTurn();
    void endOfProgramWhileABoxIsOpen();
};

void TestSession::firstSetupReadyIsSilent() {
    CycleFixture f;
    f.driver.startAnswers = {7};
    QSignalSpy done(&f.session, &AdapterSession::initialized);
    f.session.Initializing();
    QCOMPARE(f.state.SessionHandle, 7);
    QVERIFY(f.messages.messages.isEmpty());
    QCOMPARE(f.driver.calls, QStringList{QStringLiteral("TMSetup")});
    QCOMPARE(done.size(), 1);
    QVERIFY(!f.session.isOpening());
}

void TestSession::secondSetupAnswer_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    QTest::newRow("0") << 0 << QStringLiteral("Ошибка инициализации сети MicroLan! 0 - Setup failed")
                       << int(MessageIcon::Warning);
    QTest::newRow("1") << 1 << QStringLiteral("Инициализация прошла успешно!") << int(MessageIcon::Information);
    QTest::newRow("2") << 2 << QStringLiteral("Инициализация прошла успешно, но на линии обнаружено замыкание!")
                       << int(MessageIcon::Warning);
    QTest::newRow("3")
        << 3
        << QStringLiteral("Сеть MicroLan отсутствует!\r\nПроверьте настройки коммуникационного порта и типа адаптера")
        << int(MessageIcon::Warning);
    QTest::newRow("4") << 4 << QStringLiteral("Ошибка инициализации сети MicroLan! 4 - TMSetup not supported")
                       << int(MessageIcon::Warning);
    QTest::newRow("other") << 9 << QString() << 0;
}

void TestSession::secondSetupAnswer() {
    QFETCH(int, answer);
    QFETCH(QString, text);
    QFETCH(int, icon);
    CycleFixture f;
    f.driver.setupAnswers = {0, static_cast<std::int16_t>(answer)};
    f.session.Initializing();
    QStringList expected{Retrying};
    if (!text.isEmpty())
        expected.append(text);
    QCOMPARE(f.messages.texts(), expected);
    QCOMPARE(f.messages.messages.first().icon, MessageIcon::Warning);
    if (!text.isEmpty())
        QCOMPARE(int(f.messages.messages.last().icon), icon);
    // The session stays open whatever the line check said.
    QCOMPARE(f.state.SessionHandle, 1);
}

void TestSession::startRetries_data() {
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("handle");
    QTest::addColumn<bool>("setup");
    const QString busy = QStringLiteral("Выбранный порт недоступен!");
    const QString missing = QStringLiteral("Драйвер сети MicroLan не найден!\r\nПереустановите программу");
    QList<int> nineBusy(9, 0);
    nineBusy.append(5);
    QList<int> elevenBusy(11, 0);
    elevenBusy.append(5);
    QList<int> tenMissingThenValid(10, -201);
    tenMissingThenValid.append(5);
    QList<int> mixed{-201, 0, -7, -201, 0};
    mixed.append(5);
    QTest::newRow("nine busy: no message") << nineBusy << QStringList{} << 5 << true;
    QTest::newRow("busy message once") << elevenBusy << QStringList{busy} << 5 << true;
    // The tenth -201 is counted before the next answer: that answer is kept and no setup runs, valid or not.
    QTest::newRow("driver missing") << tenMissingThenValid << QStringList{missing} << 5 << false;
    QTest::newRow("other answers count nowhere") << mixed << QStringList{} << 5 << true;
    // Other answers after the tenth busy one leave the count at ten: still one message.
    QList<int> tenBusyThenOthers(10, 0);
    tenBusyThenOthers.append({-7, -7, -7, 5});
    QTest::newRow("busy message once, whatever follows") << tenBusyThenOthers << QStringList{busy} << 5 << true;
}

void TestSession::startRetries() {
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, texts);
    QFETCH(int, handle);
    QFETCH(bool, setup);
    CycleFixture f;
    for (int a : answers)
        f.driver.startAnswers.push_back(a);
    QSignalSpy progress(&f.session, &AdapterSession::openingProgress);
    f.session.Initializing();
    QCOMPARE(f.messages.texts(), texts);
    if (!texts.isEmpty())
        QCOMPARE(f.messages.messages.first().icon, setup ? MessageIcon::None : MessageIcon::Error);
    QCOMPARE(f.state.SessionHandle, handle);
    QCOMPARE(f.driver.calls.contains(QStringLiteral("TMSetup")), setup);
    // Every retry waits 100 ms on the bus thread and is shown as progress.
    const int retries = setup ? int(answers.size()) - 1 : 10;
    QCOMPARE(f.clock.sleptMs, retries * 100);
    QCOMPARE(progress.size(), retries);
}

void TestSession::busyPortGivesUpAfterBoundedTime() {
    CycleFixture f;
    for (int i = 0; i < 1000; ++i)
        f.driver.startAnswers.push_back(0);
    f.session.Initializing();
    QCOMPARE(f.driver.starts, AdapterSession::RetryLimit + 1);
    QCOMPARE(f.clock.sleptMs, AdapterSession::RetryLimit * 100);
    QCOMPARE(f.state.SessionHandle, 0);
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Выбранный порт недоступен!")});
    QVERIFY(f.driver.calls.isEmpty());
}

void TestSession::closeAndReopen() {
    CycleFixture f;
    f.driver.startAnswers = {3, 4};
    f.session.Initializing();
    f.session.closeSession();
    f.session.Initializing();
    f.session.endSession();
    QCOMPARE(f.driver.calls,
             (QStringList{QStringLiteral("TMSetup"), QStringLiteral("TMClose 3"), QStringLiteral("TMEndSession 3"),
                          QStringLiteral("TMSetup"), QStringLiteral("TMEndSession 4")}));
    QCOMPARE(f.state.SessionHandle, 4);
}

void TestSession::failedSessionShowsCodes() {
    // Without an open session every device reads as not answering.
    CycleFixture f;
    const int a = f.addSensor(0x28, 20.0f);
    f.finishTables();
    for (int i = 0; i < 20; ++i)
        f.driver.startAnswers.push_back(-201);
    f.session.Initializing();
    QVERIFY(f.state.SessionHandle <= 0);
    f.cycle.startMonitoring();
    QCOMPARE(f.devices[std::size_t(a)].Temperature, -503.0f);
    QCOMPARE(f.passes, 1);
}

namespace {

// Answers "port busy" for ever, and holds the bus thread inside one chosen start until the test lets it go.
class GatedDriver : public FakeDriver {
public:
    using FakeDriver::FakeDriver;
    std::int32_t TMExtendedStartSession(std::int16_t port, std::int16_t portType, const QString& device) override {
        FakeDriver::TMExtendedStartSession(port, portType, device);
        if (startsSeen)
            *startsSeen = starts;
        if (starts == gateAt) {
            reached.release();
            go.acquire();
        }
        return 0;
    }
    int gateAt = 3;
    // The bus owns the driver and destroys it; the count must outlive both for the test to read it.
    std::atomic<int>* startsSeen = nullptr;
    // Standard semaphores rather than QSemaphore: their ordering is visible to ThreadSanitizer.
    std::counting_semaphore<> reached{0};
    std::counting_semaphore<> go{0};
};

} // namespace

void TestSession::endOfProgramStopsTheRetries() {
    // The program ends while the start is still retrying on the bus thread: the session object goes first, then
    // the bus is told to stop. The retries end at once, and nothing reaches the object that is gone.
    EngineFixture f;
    auto owner = std::make_unique<GatedDriver>(f.clock);
    GatedDriver& driver = *owner;
    std::atomic<int> startsSeen = 0;
    driver.startsSeen = &startsSeen;
    const int gateAt = driver.gateAt;
    auto bus = std::make_unique<BusThread>(std::move(owner), f.clock, BusThread::Mode::Threaded);
    auto session = std::make_unique<AdapterSession>(f.context, *bus);
    session->Initializing();
    QVERIFY(driver.reached.try_acquire_for(std::chrono::seconds(10)));
    session.reset();
    bus->requestStop();
    driver.go.release();
    bus.reset(); // destroys the driver too
    QCOMPARE(startsSeen.load(), gateAt);
    QCoreApplication::processEvents();
    QVERIFY(f.messages.messages.isEmpty());
}

namespace {

// The fake driver behind a real bus thread, with counts the test may read while the bus waits.
class CountingDriver : public FakeDriver {
public:
    using FakeDriver::FakeDriver;
    std::int32_t TMExtendedStartSession(std::int16_t port, std::int16_t portType, const QString& device) override {
        ++startCount;
        return FakeDriver::TMExtendedStartSession(port, portType, device);
    }
    std::int16_t TMSetup(std::int32_t session) override {
        ++setupCount;
        return FakeDriver::TMSetup(session);
    }
    std::atomic<int> startCount = 0;
    std::atomic<int> setupCount = 0;
};

// A session on a threaded bus whose messages go to boxes that block like the window's.
struct ModalSessionFixture {
    EngineFixture f;
    ModalMessages boxes;
    EngineContext context{f.devices, f.objects, f.options, f.state, f.humidity, f.view, f.services, boxes, f.clock};
    CountingDriver* driver = nullptr;
    std::unique_ptr<BusThread> bus;
    std::unique_ptr<AdapterSession> session;

    explicit ModalSessionFixture(const std::function<void(CountingDriver&)>& script) {
        auto owner = std::make_unique<CountingDriver>(f.clock);
        driver = owner.get();
        script(*driver);
        bus = std::make_unique<BusThread>(std::move(owner), f.clock, BusThread::Mode::Threaded);
        session = std::make_unique<AdapterSession>(context, *bus);
        // The user answers once the bus has nothing else to do before the answer: it waits for it, or it has
        // finished (then the box came too early), or a second box opened over this one.
        boxes.mayAnswer = [this] { return bus->waitingForAnswer() || bus->pendingJobs() == 0 || boxes.depth > 1; };
    }
};

} // namespace

void TestSession::messagesAnsweredInTurn_data() {
    QTest::addColumn<QList<int>>("startAnswers");
    QTest::addColumn<QList<int>>("setupAnswers");
    QTest::addColumn<QStringList>("texts");
    // Driver calls made by the time each box is answered: starts and line checks.
    QTest::addColumn<QList<int>>("startsAtAnswer");
    QTest::addColumn<QList<int>>("setupsAtAnswer");
    const QString shorted = QStringLiteral("Инициализация прошла успешно, но на линии обнаружено замыкание!");
    const QString absent =
        QStringLiteral("Сеть MicroLan отсутствует!\r\nПроверьте настройки коммуникационного порта и типа адаптера");
    QTest::newRow("shorted line") << QList<int>{3} << QList<int>{2, 2} << QStringList{Retrying, shorted}
                                  << QList<int>{1, 1} << QList<int>{1, 2};
    QTest::newRow("no line") << QList<int>{3} << QList<int>{3, 3} << QStringList{Retrying, absent} << QList<int>{1, 1}
                             << QList<int>{1, 2};
    // The retries after "port busy" wait for its answer too.
    QList<int> tenBusy(10, 0);
    tenBusy.append(5);
    QTest::newRow("busy port, then no line")
        << tenBusy << QList<int>{0, 3} << QStringList{AdapterSession::portBusyText(), Retrying, absent}
        << QList<int>{11, 11, 11} << QList<int>{0, 1, 2};
}

void TestSession::messagesAnsweredInTurn() {
    QFETCH(QList<int>, startAnswers);
    QFETCH(QList<int>, setupAnswers);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, startsAtAnswer);
    QFETCH(QList<int>, setupsAtAnswer);
    ModalSessionFixture m([&](CountingDriver& d) {
        for (int a : startAnswers)
            d.startAnswers.push_back(a);
        for (int a : setupAnswers)
            d.setupAnswers.push_back(static_cast<std::int16_t>(a));
    });
    QList<int> starts;
    QList<int> setups;
    m.boxes.onAnswer = [&](const QString&) {
        starts << m.driver->startCount.load();
        setups << m.driver->setupCount.load();
    };
    QSignalSpy done(m.session.get(), &AdapterSession::initialized);
    m.session->Initializing();
    QTRY_COMPARE(done.size(), 1);
    QCOMPARE(m.boxes.opened(), texts);
    // One box at a time: each is closed before the next opens.
    QStringList inTurn;
    for (const QString& t : texts)
        inTurn << QStringLiteral("open ") + t << QStringLiteral("close ") + t;
    QCOMPARE(m.boxes.journal, inTurn);
    QCOMPARE(m.boxes.deepest, 1);
    // Nothing after a message runs before the user has answered it.
    QCOMPARE(starts, startsAtAnswer);
    QCOMPARE(setups, setupsAtAnswer);
    QCOMPARE(m.boxes.unanswered, 0);
}

void TestSession::endOfProgramWhileABoxIsOpen() {
    // The program ends (a termination signal closes the window) while the first box waits for its answer: the
    // end of the session does not wait for that answer, and no later step of the start runs.
    ModalSessionFixture m([](CountingDriver& d) { d.setupAnswers = {0, 2}; });
    bool ended = false;
    m.boxes.onAnswer = [&](const QString&) {
        if (!ended) {
            ended = true;
            m.session->endSession();
        }
    };
    m.session->Initializing();
    QTRY_VERIFY(ended);
    QTRY_COMPARE(m.bus->pendingJobs(), 0);
    QCOMPARE(m.boxes.opened(), QStringList{Retrying});
    QCOMPARE(m.driver->setupCount.load(), 1);
    QCOMPARE(m.boxes.unanswered, 0);
}

static TestRegistry::Register<TestSession> registration;
#include "tst_session.moc"
