#include "LineRig.h"
#include "ds2480b/Ds2480bCommands.h"
#include "ds2480b/Ds2480bEmulator.h"
#include "ds2480b/Ds2480bMaster.h"
#include "serial/PseudoTerminal.h"
#include "serial/QtSerialPort.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <limits>
#include <sys/ioctl.h>
#include <thread>

using namespace onewire;

namespace {

// The emulator served on a pseudo-terminal as linesim serves it, on a thread of its own. It can stop reading for a
// while, as linesim does when it gets no processor: until released, or until so many bytes wait for it.
class PtyServer {
public:
    explicit PtyServer(std::shared_ptr<SimulatedLine> line)
        : m_chip(std::move(line)) {}
    ~PtyServer() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    bool start() {
        QString error;
        if (!m_pty.open(&error))
            return false;
        m_thread = std::thread([this] { serve(); });
        return true;
    }
    QString device() const { return m_pty.devicePath(); }
    void hold() { m_holdUntil = std::numeric_limits<int>::max(); }
    // Reads nothing until this many bytes wait, then all of them at once.
    void holdUntilWaiting(int bytes) { m_holdUntil = bytes; }
    void release() { m_holdUntil = 0; }

private:
    int waiting() const {
        int n = 0;
        return ::ioctl(m_pty.fd(), FIONREAD, &n) == 0 ? n : 0;
    }
    void serve() {
        while (!m_stop) {
            const PseudoTerminal::Wait w = m_pty.wait(5);
            if (w == PseudoTerminal::Wait::NoClient)
                std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the hang-up shows at once
            if (w != PseudoTerminal::Wait::Input)
                continue;
            const int holdUntil = m_holdUntil;
            if (holdUntil > 0) {
                if (waiting() < holdUntil) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                m_holdUntil = 0;
            }
            const PseudoTerminal::Request request = m_pty.readRequest();
            if (!request.bytes.isEmpty())
                m_pty.write(m_chip.receiveFromPseudoTerminal(request.bytes, request.port));
        }
    }

    PseudoTerminal m_pty;
    Ds2480bEmulator m_chip;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_holdUntil = 0;
};

constexpr char Raise = static_cast<char>(ds2480b::configWrite(ds2480b::BaudRate, 3));

} // namespace

// The DS9097U master on a pseudo-terminal, and what the emulator makes of bytes whose rate a pseudo-terminal does not
// carry.
class TestDs2480bPty : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void recoveryAfterALostExchange_data();
    void recoveryAfterALostExchange();
    void noBreakOnAPseudoTerminal();
    void bytesFromAPseudoTerminal_data();
    void bytesFromAPseudoTerminal();
};

void TestDs2480bPty::cleanup() {
    const QStringList faults = Ds2480bEmulator::takeFaultJournal();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TestDs2480bPty::recoveryAfterALostExchange_data() {
    QTest::addColumn<bool>("withTheResetCycle");
    // The request the master gave up on is read before the master comes back...
    QTest::newRow("late request alone") << false;
    // ... or together with the reset cycle, the timing byte and the detection's six commands.
    QTest::newRow("late request with the detection") << true;
}

// The chip runs at 115200 baud when the far end stops answering; the master times out and detects the chip again,
// which must bring it back to 9600 first and then to 115200, with readings.
void TestDs2480bPty::recoveryAfterALostExchange() {
    QFETCH(bool, withTheResetCycle);
    const Ds18x20::Settings s = thermometer(Family::DS18B20, 1, 21.5);
    TestLine t = makeLine({s});
    PtyServer server(t.line);
    QVERIFY(server.start());
    // Room for a loaded machine: only the held exchange is meant to time out.
    Ds2480bMaster::Timing timing;
    timing.baseTimeoutMs = 500;
    Ds2480bMaster master(std::make_unique<QtSerialPort>(server.device()), timing);
    QCOMPARE(master.open(), Status::Done);
    QCOMPARE(master.setup(), Status::Done);
    QCOMPARE(master.baudRate(), 115200);

    server.hold();
    QCOMPARE(master.reset(), Status::Timeout);
    if (withTheResetCycle)
        server.holdUntilWaiting(1 + 1 + 1 + 6);
    else
        server.release();

    QCOMPARE(master.reset(), Status::Done);
    QCOMPARE(master.baudRate(), 115200);
    Transaction read;
    read.select = Select::Match;
    read.rom = s.rom;
    read.data = QByteArray::fromHex("BEFFFFFFFFFFFFFFFFFF");
    const TransactionResult r = master.transaction(read);
    QCOMPARE(r.status, Status::Done);
    QCOMPARE(crcOf(r.received.mid(1)), 0);
    QCOMPARE(decodeDs18b20(r.received.mid(1)), 85.0); // nothing converted yet: the power-on value
    master.close();
}

// Linux takes a break on a pseudo-terminal and delivers nothing: the port says so, so that the master resets the
// chip in a way that arrives.
void TestDs2480bPty::noBreakOnAPseudoTerminal() {
    PseudoTerminal pty;
    QString error;
    QVERIFY2(pty.open(&error), qPrintable(error));
    QtSerialPort port(pty.devicePath());
    QCOMPARE(port.open(9600), Status::Done);
    QCOMPARE(port.sendBreak(2), Status::NotSupported);
    // The client's rate shows on the far side, and a change of it is seen there.
    QCOMPARE(port.setBaudRate(4800), Status::Done);
    QCOMPARE(port.write(QByteArray(1, '\0'), 100), Status::Done);
    PseudoTerminal::Request request;
    // The first read that brings bytes; reads with a change of settings alone only add to the next.
    const auto nextBytes = [&pty, &request] {
        if (request.bytes.isEmpty())
            request = pty.readRequest();
        return !request.bytes.isEmpty();
    };
    QTRY_VERIFY(nextBytes());
    QCOMPARE(request.bytes, QByteArray(1, '\0'));
    QCOMPARE(request.port.baudRate, 4800);
    QVERIFY(request.port.settingsChanged);
    // Unchanged settings since those bytes: the next ones went at the rate shown.
    QCOMPARE(port.write(QByteArray(1, '\xC1'), 100), Status::Done);
    request = {};
    QTRY_VERIFY(nextBytes());
    QCOMPARE(request.bytes, QByteArray(1, '\xC1'));
    QCOMPARE(request.port.baudRate, 4800);
    QVERIFY(!request.port.settingsChanged);
    port.close();
}

void TestDs2480bPty::bytesFromAPseudoTerminal_data() {
    QTest::addColumn<QString>("chipAt"); // "data 115200", "command 115200", "command 9600"
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("baud");     // the rate the view shows, or the known rate of a port in memory
    QTest::addColumn<bool>("changed"); // the host changed its settings (pseudo-terminal only)
    QTest::addColumn<bool>("viaPty");  // else through a port in memory, at a known rate
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("rateAfter"); // 0: the chip was reset and waits for its timing byte
    QTest::addColumn<int>("faults");

    const QByteArray nul(1, '\0');
    // In data mode a NUL is a 1-Wire byte of zeros at the chip's rate, and the break at 4800 baud.
    QTest::newRow("data NUL at the chip's rate, memory")
        << QStringLiteral("data 115200") << nul << 115200 << false << false << QByteArray("00") << 115200 << 0;
    QTest::newRow("NUL at 4800 in data mode, memory")
        << QStringLiteral("data 115200") << nul << 4800 << false << false << QByteArray() << 0 << 0;
    QTest::newRow("data NUL, host settings unchanged")
        << QStringLiteral("data 115200") << nul << 115200 << false << true << QByteArray("00") << 115200 << 0;
    QTest::newRow("NUL after the host changed its settings")
        << QStringLiteral("data 115200") << nul << 9600 << true << true << QByteArray() << 0 << 0;
    QTest::newRow("NUL in command mode, rate unknown")
        << QStringLiteral("command 115200") << nul << 0 << false << true << QByteArray() << 0 << 0;
    // A host that has been at 9600 since its previous bytes while the chip runs at 115200: the chip takes noise.
    QTest::newRow("host at another rate, settings unchanged")
        << QStringLiteral("data 115200") << QByteArray("\xE3\xC5", 2) << 9600 << false << true << QByteArray() << 115200
        << 1;
    QTest::newRow("host at another rate, memory") << QStringLiteral("command 115200") << QByteArray(1, '\xC5') << 9600
                                                  << false << false << QByteArray() << 115200 << 1;
    // The answer to the change of rate: lost on a port in memory that cannot have switched yet, handed over by a
    // pseudo-terminal; whatever follows it in the same write went at the old rate.
    QTest::newRow("raise, memory") << QStringLiteral("command 9600") << QByteArray(1, Raise) << 9600 << false << false
                                   << QByteArray() << 115200 << 0;
    QTest::newRow("raise, pseudo-terminal") << QStringLiteral("command 9600") << QByteArray(1, Raise) << 9600 << false
                                            << true << QByteArray("76") << 115200 << 0;
    QTest::newRow("raise and more in one write") << QStringLiteral("command 9600") << QByteArray("\x77\x0F", 2) << 9600
                                                 << false << true << QByteArray("76") << 115200 << 1;
    QTest::newRow("raise, host already switched") << QStringLiteral("command 9600") << QByteArray(1, Raise) << 115200
                                                  << true << true << QByteArray("76") << 115200 << 0;
    // A request the host gave up on, then its reset cycle, the timing byte and a read of the rate, in one read.
    QTest::newRow("late request and the reset cycle")
        << QStringLiteral("data 115200") << QByteArray::fromHex("e3c500c10f") << 9600 << true << true
        << QByteArray("cd00") << 9600 << 0;
}

void TestDs2480bPty::bytesFromAPseudoTerminal() {
    QFETCH(QString, chipAt);
    QFETCH(QByteArray, bytes);
    QFETCH(int, baud);
    QFETCH(bool, changed);
    QFETCH(bool, viaPty);
    QFETCH(QByteArray, answer);
    QFETCH(int, rateAfter);
    QFETCH(int, faults);
    TestLine t = makeLine({thermometer(Family::DS18B20, 1, 20)});
    Ds2480bEmulator chip(t.line);
    chip.receive(QByteArray(1, static_cast<char>(ds2480b::TimingByte)), 9600);
    if (chipAt.endsWith(QLatin1String("115200")))
        chip.receive(QByteArray(1, Raise), 9600);
    if (chipAt.startsWith(QLatin1String("data")))
        chip.receive(QByteArray(1, static_cast<char>(ds2480b::DataMode)), chip.baudRate());
    QVERIFY(chip.faults().isEmpty());

    const QByteArray out = viaPty ? chip.receiveFromPseudoTerminal(bytes, {baud, changed}) : chip.receive(bytes, baud);
    QCOMPARE(out.toHex(), answer);
    QCOMPARE(chip.awaitingTimingByte() ? 0 : chip.baudRate(), rateAfter);
    QCOMPARE(chip.faults().size(), faults);
    Ds2480bEmulator::takeFaultJournal();
}

QTEST_GUILESS_MAIN(TestDs2480bPty)
#include "tst_ds2480bpty.moc"
