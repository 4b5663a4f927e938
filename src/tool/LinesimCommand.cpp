// orvalis-tool linesim: a simulated 1-Wire line behind a DS2480B emulator on a pseudo-terminal.

#include "LineOptions.h"
#include "ToolCommand.h"
#include "ds2480b/Ds2480bEmulator.h"
#include "serial/PseudoTerminal.h"
#include "sim/LineConfig.h"
#include "sim/LineFaultInjector.h"
#include "sim/ScaledClock.h"

#include <QFile>

#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace onewire;

namespace {

int g_signalPipe[2] = {-1, -1};
constexpr char StopByte = 0;
constexpr char ReportByte = 1;

void onSignal(int signal) {
    const char c = signal == SIGUSR1 ? ReportByte : StopByte;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

// Whether the signal pipe asks to stop; a report request is answered on the way.
bool stopRequested(QTextStream& err, qint64 exchanges) {
    char c = StopByte;
    if (::read(g_signalPipe[0], &c, 1) != 1 || c == StopByte)
        return true;
    err << "exchanges " << exchanges << '\n';
    err.flush();
    return false;
}

// Holds an answer back until the modelled chip and serial converter would have given it.
void waitUntil(std::chrono::steady_clock::time_point due) {
    std::this_thread::sleep_until(due);
}

// Points link at the pseudo-terminal's device in one step, so a client opening link never finds it missing.
bool updateLink(const QString& link, const QString& device) {
    const QByteArray target = QFile::encodeName(device);
    const QByteArray name = QFile::encodeName(link);
    const QByteArray temporary = name + ".new";
    ::unlink(temporary.constData());
    return ::symlink(target.constData(), temporary.constData()) == 0 &&
           ::rename(temporary.constData(), name.constData()) == 0;
}

// Commands that change the line while it is served, one a line, from a named pipe (see LineFaultInjector), and
// "reopen": the pseudo-terminal closed and a new one opened, as when the adapter is unplugged and plugged again.
class ControlPipe {
public:
    bool open(const QString& path, QTextStream& err) {
        const QByteArray name = QFile::encodeName(path);
        struct stat st {};
        if (::stat(name.constData(), &st) != 0 && ::mkfifo(name.constData(), 0600) != 0) {
            err << "cannot create the control pipe " << path << '\n';
            return false;
        }
        // Read and write: the pipe stays open when a writer closes its end, so reads never see an end of file.
        m_fd = ::open(name.constData(), O_RDWR | O_NONBLOCK);
        if (m_fd < 0)
            err << "cannot open the control pipe " << path << '\n';
        return m_fd >= 0;
    }
    ~ControlPipe() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The complete command lines that have arrived.
    QStringList take() {
        QStringList lines;
        if (m_fd < 0)
            return lines;
        char buffer[512];
        ssize_t n = 0;
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0)
            m_pending.append(buffer, n);
        qsizetype end = 0;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            lines.append(QString::fromUtf8(m_pending.left(end)).trimmed());
            m_pending.remove(0, end + 1);
        }
        return lines;
    }

private:
    int m_fd = -1;
    QByteArray m_pending;
};

int runLinesim(const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Serves a simulated 1-Wire line through a DS2480B (DS9097U) emulator on a pseudo-terminal until SIGINT or "
        "SIGTERM. The first line printed is the device to open, e.g. with\n"
        "  orvalis-tool read --port-type 5 --port-device DEVICE\n"
        "Without --config the line carries a few DS18B20 and DS18S20."));
    parser.addOption(
        {QStringLiteral("config"), QStringLiteral("JSON configuration of the line."), QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("real-time"),
                      QStringLiteral("Answer only after the time the chip, the 1-Wire line and the serial line would "
                                     "take (characters of 10 bits, 1.096 ms resets, 60 us slots).")});
    parser.addOption({QStringLiteral("baud"),
                      QStringLiteral("With --real-time, serial characters at this rate instead of the chip's own."),
                      QStringLiteral("RATE"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("turnaround"),
                      QStringLiteral("With --real-time, the latency a USB-serial converter adds to each exchange."),
                      QStringLiteral("MS"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("control"),
                      QStringLiteral("Named pipe (created when missing) of commands that change the line's faults: "
                                     "\"crc RATE\", \"vanish ROM\", \"return ROM\", \"line none|no_presence|"
                                     "short_circuit\", \"clock MS\" (with --client-clock), and \"reopen\" (close the "
                                     "pseudo-terminal, open a new one)."),
                      QStringLiteral("FIFO")});
    parser.addOption({QStringLiteral("link"),
                      QStringLiteral("Keep this symbolic link pointing at the pseudo-terminal, also after a reopen."),
                      QStringLiteral("PATH")});
    parser.addOption({QStringLiteral("time-scale"),
                      QStringLiteral("Run the line's time this many times faster than real time (conversions end "
                                     "sooner), for a client on an injected clock."),
                      QStringLiteral("FACTOR"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("client-clock"),
                      QStringLiteral("The line's time moves only by \"clock MS\" commands on the control pipe: the "
                                     "time of a client on an injected clock (orvalis-tool monitor --fast-clock).")});
    if (const std::optional<int> exit = parseCommandLine(parser, QStringLiteral("linesim"), arguments, out, err))
        return *exit;
    bool ok = false;
    const bool realTime = parser.isSet(QStringLiteral("real-time"));
    const int modelBaud = parser.value(QStringLiteral("baud")).toInt(&ok);
    if (!ok || modelBaud < 0) {
        err << "--baud must be a baud rate, 0 for the chip's own\n";
        return 2;
    }
    const double turnaroundMs = parser.value(QStringLiteral("turnaround")).toDouble(&ok);
    if (!ok || turnaroundMs < 0) {
        err << "--turnaround must be a number of milliseconds\n";
        return 2;
    }
    const double timeScale = parser.value(QStringLiteral("time-scale")).toDouble(&ok);
    if (!ok || timeScale < 1) {
        err << "--time-scale must be a factor of at least 1\n";
        return 2;
    }
    const bool clientClock = parser.isSet(QStringLiteral("client-clock"));
    if (clientClock && (timeScale > 1 || !parser.isSet(QStringLiteral("control")))) {
        err << "--client-clock needs --control and no --time-scale\n";
        return 2;
    }
    const auto turnaround = std::chrono::microseconds(std::llround(turnaroundMs * 1000));

    LineConfig config = LineConfig::defaultLine();
    if (parser.isSet(QStringLiteral("config"))) {
        QString error;
        const std::optional<LineConfig> loaded = LineConfig::load(parser.value(QStringLiteral("config")), &error);
        if (!loaded) {
            err << error << '\n';
            return 2;
        }
        config = *loaded;
    }
    std::shared_ptr<SimClock> lineClock;
    if (clientClock)
        lineClock = std::make_shared<ManualClock>();
    else if (timeScale > 1)
        lineClock = std::make_shared<ScaledClock>(timeScale);
    else
        lineClock = std::make_shared<SteadyClock>();
    const std::shared_ptr<SimulatedLine> line = config.build(lineClock);
    LineFaultInjector injector(line);
    Ds2480bEmulator emulator(line);
    emulator.setModelBaudRate(modelBaud);

    const QString link = parser.value(QStringLiteral("link"));
    auto pty = std::make_unique<PseudoTerminal>();
    QString error;
    if (!pty->open(&error)) {
        err << error << '\n';
        return 2;
    }
    if (!link.isEmpty() && !updateLink(link, pty->devicePath())) {
        err << "cannot point " << link << " at " << pty->devicePath() << '\n';
        return 2;
    }
    ControlPipe control;
    if (parser.isSet(QStringLiteral("control")) && !control.open(parser.value(QStringLiteral("control")), err))
        return 2;
    if (::pipe(g_signalPipe) != 0) {
        err << "cannot create the signal pipe\n";
        return 2;
    }
    fcntl(g_signalPipe[1], F_SETFL, fcntl(g_signalPipe[1], F_GETFL) | O_NONBLOCK);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGUSR1, onSignal);

    out << pty->devicePath() << '\n';
    out.flush();
    for (const Ds18x20::Settings& s : config.sensors)
        err << s.rom.toHex() << ' ' << familyName(s.rom.family()) << (s.parasite ? " parasite" : "") << '\n';
    err.flush();

    bool clientGone = true;
    // Write-read exchanges served, for counting the round trips a client makes (reported on SIGUSR1 and at exit).
    qint64 exchanges = 0;
    // Runs the commands that came down the control pipe; false when the pseudo-terminal could not be reopened.
    bool reopened = false;
    const auto runCommands = [&] {
        reopened = false;
        for (const QString& command : control.take()) {
            if (command == QLatin1String("reopen")) {
                pty = std::make_unique<PseudoTerminal>();
                reopened = true;
                emulator.powerOnReset();
                clientGone = true;
                if (!pty->open(&error)) {
                    err << error << '\n';
                    return false;
                }
                if (!link.isEmpty())
                    updateLink(link, pty->devicePath());
                out << pty->devicePath() << '\n';
                out.flush();
            } else if (!injector.apply(command, &error)) {
                err << error << '\n';
            }
        }
        return true;
    };
    while (true) {
        if (!runCommands())
            return 1;
        const PseudoTerminal::Wait w = pty->wait(1000, g_signalPipe[0]);
        if (w == PseudoTerminal::Wait::Interrupted) {
            if (stopRequested(err, exchanges))
                break;
            continue;
        }
        if (w == PseudoTerminal::Wait::Error) {
            err << "pseudo-terminal failed\n";
            return 1;
        }
        if (w == PseudoTerminal::Wait::NoClient) {
            // The adapter draws its power from the port: a client closing it switches the chip off.
            if (!clientGone)
                emulator.powerOnReset();
            clientGone = true;
            // While nobody has the device open the hang-up shows at once; look again a little later.
            pollfd p{g_signalPipe[0], POLLIN, 0};
            if (::poll(&p, 1, 50) > 0 && stopRequested(err, exchanges))
                break;
            continue;
        }
        if (w == PseudoTerminal::Wait::Input) {
            // A command sent before this request must act on it.
            if (!runCommands())
                return 1;
            if (reopened)
                continue; // the request went with the old pseudo-terminal
            clientGone = false;
            // The client's rate comes with the bytes: a pseudo-terminal carries no break, so the master resets the
            // chip with a NUL at 4800 baud, which only the rate tells from a data byte.
            const PseudoTerminal::Request request = pty->readRequest();
            if (request.bytes.isEmpty())
                continue; // only a change of the client's settings
            const auto arrived = std::chrono::steady_clock::now();
            const QByteArray answer = emulator.receiveFromPseudoTerminal(request.bytes, request.port);
            ++exchanges;
            if (realTime)
                waitUntil(arrived + turnaround + std::chrono::microseconds(emulator.lastCostUs()));
            if (!answer.isEmpty())
                pty->write(answer);
        }
    }
    err << "exchanges " << exchanges << '\n';
    return 0;
}

const ToolCommandRegistration
    registration({QStringLiteral("linesim"),
                  QStringLiteral("serve a simulated line through a DS2480B emulator on a pty"), runLinesim});

} // namespace
