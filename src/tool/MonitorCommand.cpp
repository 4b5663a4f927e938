// orvalis-tool monitor: the measurement cycle without a window, with the program's own settings.
#include "ConsoleView.h"
#include "DeviceSettingsFile.h"
#include "Engine.h"
#include "EngineClock.h"
#include "EngineContext.h"
#include "EngineState.h"
#include "EventList.h"
#include "FacadeTmexDriver.h"
#include "HumidityTable.h"
#include "Integration.h"
#include "LineOptions.h"
#include "MonitorFaultSchedule.h"
#include "OneWireSession.h"
#include "Options.h"
#include "PortType.h"
#include "ProgramEngineServices.h"
#include "ProgramFolder.h"
#include "ProgramLog.h"
#include "ReadingCode.h"
#include "ReadingDelivery.h"
#include "RetryScheduler.h"
#include "StderrMessages.h"
#include "ToolCommand.h"
#include "VirtualEngineClock.h"
#include "alarms/AlarmServices.h"
#include "alarms/LptOutputs.h"
#include "alarms/ReadErrorAlarm.h"
#include "alarms/ThresholdAlarms.h"
#include "sim/LineConfig.h"
#include "sim/LineFaultInjector.h"
#include "sim/SimulatedLineRegistry.h"
#include "system/PpdevPortIo.h"
#include "system/ProcessLauncher.h"
#include "system/QSettingsStore.h"
#include "system/SoundEffectPlayer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Written by the signal handler and polled by the signalWatch timer in run(), which turns any
// value other than 0 into a normal end of the event loop.
std::atomic<int> g_stopSignal{0};

// Only stores the signal number, because very little may be done inside a signal handler. Quitting
// the loop from here could interrupt Qt in the middle of its own work.
extern "C" void onStopSignal(int signal) {
    g_stopSignal = signal;
}

// The simulated line's time on the monitor's injected clock, so conversions end when the cycle's timers say.
class EngineTimeSimClock : public onewire::SimClock {
public:
    // Keeps a reference, not a copy, so the VirtualEngineClock must outlive every object that was
    // handed this clock.
    explicit EngineTimeSimClock(const VirtualEngineClock& clock)
        : m_clock(clock) {}
    // The engine clock counts milliseconds and the line microseconds: 750 ms elapsed gives 750000.
    std::int64_t nowUs() const override { return m_clock.elapsedMs() * 1000; }

private:
    const VirtualEngineClock& m_clock;
};

// Resident memory of this process in kB, for watching a long run; 0 where /proc is not there.
qint64 residentKb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The second field of statm is the resident size in pages, so it is scaled by the page size in
    // kB: with 4096-byte pages, 2500 pages give 2500 * 4 = 10000 kB.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Codes travel in the same float as temperatures, so they are sorted out first. They print as text
// with the bare number after it, and only real readings go through the user's number format.
QString readingText(float value, const Options& options) {
    if (ReadingCode::isCode(value))
        return QStringLiteral("%1 (%2)").arg(readingCodeText(value)).arg(value, 0, 'f', 0);
    return options.numberFormat.format(value);
}

// Sets up in a fixed order: command line, settings, clock, line, engine, signal connections, then
// the event loop. A failed setup step returns 2; after that the status is the one the loop ended
// with. The lambdas capture locals of this function by reference, so they are valid only while it
// runs.
int run(const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs the measurement cycle with the program's own settings: devices.dat of the program folder, the options "
        "of\n"
        "the settings store. Prints every event line and every reading; writes the data log and the last-value files;\n"
        "runs the alarms' sounds, programs and outputs. Stops after N passes, or on SIGINT or SIGTERM.\n"
        "With PortType 100 the simulated line reads its configuration from the file \"PortDevice\" names, or is\n"
        "the default line. Without devices in devices.dat, the thermometers found on the line are read (not saved)."));
    parser.addOption({QStringLiteral("home"), QStringLiteral("The program folder."), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("passes"), QStringLiteral("Stop after N passes (default: run until stopped)."),
                      QStringLiteral("N"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("port-type"), QStringLiteral("Use this adapter type instead of \"PortType\"."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("port-device"),
                      QStringLiteral("Use this instead of \"PortDevice\" (a serial device, or with port type 100 the "
                                     "line configuration)."),
                      QStringLiteral("DEV")});
    parser.addOption({QStringLiteral("fast-clock"),
                      QStringLiteral("Run on an injected clock that jumps to the next timer whenever the bus is idle: "
                                     "passes follow each other without real waits.")});
    parser.addOption({QStringLiteral("faults"),
                      QStringLiteral("Inject the faults of this schedule (lines \"PASS COMMAND\") into the line."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("fault-pipe"),
                      QStringLiteral("Send the schedule's commands to this pipe (linesim --control) instead of a "
                                     "simulated line of this process; with --fast-clock also each jump of the clock "
                                     "(\"clock MS\", for linesim --client-clock)."),
                      QStringLiteral("FIFO")});
    parser.addOption({QStringLiteral("memory-every"), QStringLiteral("Print the resident memory every N passes."),
                      QStringLiteral("N"), QStringLiteral("0")});
    if (const std::optional<int> status = parseCommandLine(parser, QStringLiteral("monitor"), arguments, out, err))
        return *status;
    bool ok = false;
    const int passesWanted = parser.value(QStringLiteral("passes")).toInt(&ok);
    // toInt() returns 0 for text that is not a number, and 0 means no limit here, so ok has to be
    // tested as well as the value.
    if (!ok || passesWanted < 0) {
        err << "--passes must be a number of passes, 0 for no limit\n";
        return 2;
    }

    const int memoryEvery = parser.value(QStringLiteral("memory-every")).toInt(&ok);
    if (!ok || memoryEvery < 0) {
        err << "--memory-every must be a number of passes\n";
        return 2;
    }
    // Stays empty without --faults, and the code below takes that as "inject nothing". The file is
    // parsed before the program folder is touched, so a bad line ends the run early.
    std::optional<MonitorFaultSchedule> schedule;
    if (parser.isSet(QStringLiteral("faults"))) {
        QString error;
        schedule = MonitorFaultSchedule::load(parser.value(QStringLiteral("faults")), &error);
        if (!schedule) {
            err << error << '\n';
            return 2;
        }
    }

    QStringList homeArguments;
    if (parser.isSet(QStringLiteral("home")))
        homeArguments << QStringLiteral("--home") << parser.value(QStringLiteral("home"));
    const QString folder = ProgramFolder::resolveForProcess(homeArguments);
    ProgramFolder::installBundledFiles(folder);
    out << "program folder: " << folder << Qt::endl;

    ConsoleView console(out);
    StderrMessages messages;
    QSettingsStore store;
    Options options = Options::load(store, folder);
    if (parser.isSet(QStringLiteral("port-type"))) {
        // The override goes into the loaded Options before the device settings, the alarms and the
        // engine context receive it, so everything built later sees the same port type.
        options.PortType = static_cast<std::int16_t>(parser.value(QStringLiteral("port-type")).toInt(&ok));
        if (!ok) {
            err << "--port-type must be a number\n";
            return 2;
        }
    }
    if (parser.isSet(QStringLiteral("port-device")))
        options.PortDevice = parser.value(QStringLiteral("port-device"));

    HumidityTable humidity;
    LoadHumidityTable(humidity, ProgramFolder::filePath(folder, QStringLiteral("humid_e.dat")), messages);
    DeviceTable devices;
    ObjectTable objects;
    PpdevPortIo portIo;
    LptOutputs lpt(portIo);
    LoadDeviceSettings(folder, devices, objects, options, messages, &lpt);

    // Null until the Engine exists. The clock must be made first, because the engine context takes
    // it, yet the clock's idle test needs the engine's bus.
    BusThread* bus = nullptr;
    std::unique_ptr<EngineClock> clockOwner;
    VirtualEngineClock* virtualClock = nullptr;
    if (parser.isSet(QStringLiteral("fast-clock"))) {
        auto fast = std::make_unique<VirtualEngineClock>(QDateTime::currentDateTime());
        // Captures the variable bus itself, not its present null value, so the assignment after
        // the Engine is built takes effect here. Time may jump only with no bus job pending;
        // otherwise timers would run ahead of work still on the bus.
        fast->runWhenIdle([&bus] { return !bus || bus->pendingJobs() == 0; });
        // A plain pointer kept beside the owner. Null means real time, and the branches below use
        // it to tell the two modes apart.
        virtualClock = fast.get();
        clockOwner = std::move(fast);
        // The session tries a lost adapter again after a while: that while is on this clock too.
        onewire::setSessionClock(std::make_shared<EngineTimeSimClock>(*virtualClock));
    } else {
        clockOwner = std::make_unique<SystemEngineClock>();
    }
    EngineClock& clock = *clockOwner;
    // The log asks for the time through this function, so with --fast-clock it gets the injected
    // time and not the computer's.
    ProgramLog log(devices, objects, options, folder, [&clock] { return clock.now(); });
    QObject::connect(&log.eventList(), &EventList::currentTextChanged,
                     [&out](const QString& line) { out << line << Qt::endl; });
    SoundEffectPlayer sound;
    ProcessLauncher launcher;
    const AlarmServices alarmServices{console, sound, launcher};
    ThresholdAlarms thresholds(devices, objects, options, alarmServices, lpt);
    ReadErrorAlarm readError(devices, options, alarmServices, thresholds);
    ProgramEngineServices services(thresholds, readError, log);
    EngineState state;
    // The context ties together the objects declared above. Locals are destroyed in reverse order,
    // so the Engine declared further down goes before the tables, the log and the clock; keep it
    // declared after them.
    EngineContext context{devices, objects, options, state, humidity, console, services, messages, clock};

    if (options.PortType == onewire::PortType::Simulated && !options.PortDevice.isEmpty()) {
        // Said here plainly; the session would only find the port unavailable.
        QString error;
        // The loaded configuration is dropped; only the success counts. This covers the plain case
        // too, with neither schedule nor injected clock, where no line is built in this function.
        if (!onewire::LineConfig::load(options.PortDevice, &error)) {
            err << "simulated line: " << error << '\n';
            return 2;
        }
    }
    // Faults go into a line of this process, which then lives on the monitor's clock, or down linesim's pipe.
    std::unique_ptr<onewire::LineFaultInjector> injector;
    // -1 means no pipe; injectFaults and the shutdown both test for a value of 0 or more.
    int faultPipe = -1;
    // The pipe is opened only when a schedule was loaded; --fault-pipe without --faults has no
    // effect.
    if (schedule && parser.isSet(QStringLiteral("fault-pipe"))) {
        // Opening a FIFO for writing blocks until some process opens it for reading, so the run
        // waits here for the reader.
        faultPipe = ::open(QFile::encodeName(parser.value(QStringLiteral("fault-pipe"))).constData(), O_WRONLY);
        if (faultPipe < 0) {
            err << "cannot open the fault pipe " << parser.value(QStringLiteral("fault-pipe")) << '\n';
            return 2;
        }
        // Without this, a write after the reader has gone would kill the process. Ignored, the
        // signal leaves write() to fail, and injectFaults can report it and stop the run in order.
        std::signal(SIGPIPE, SIG_IGN);
        if (virtualClock) {
            // Tells the other process each new time as a line such as "clock 1500", so that its
            // line can follow the jumps. The result of the write is ignored on purpose.
            virtualClock->setJumpHandler([faultPipe](std::int64_t nowMs) {
                // A closed pipe shows at the next fault command.
                const QByteArray bytes = "clock " + QByteArray::number(nowMs) + '\n';
                [[maybe_unused]] const ssize_t n = ::write(faultPipe, bytes.constData(), std::size_t(bytes.size()));
            });
        }
    } else if (schedule && options.PortType != onewire::PortType::Simulated) {
        err << "--faults needs the simulated line (port type 100) or --fault-pipe\n";
        return 2;
    } else if (options.PortType == onewire::PortType::Simulated && (schedule || virtualClock)) {
        // The line is built here only when this process needs a hold on it, to inject faults or to
        // put it on the injected clock.
        QString error;
        const std::optional<onewire::LineConfig> config = options.PortDevice.isEmpty()
                                                              ? onewire::LineConfig::defaultLine()
                                                              : onewire::LineConfig::load(options.PortDevice, &error);
        if (!config) {
            err << "simulated line: " << error << '\n';
            return 2;
        }
        // The line must share the cycle's clock. On real time, a jump of 750 ms would end the
        // cycle's wait while the simulated conversion had hardly begun.
        std::shared_ptr<onewire::SimClock> lineClock;
        if (virtualClock)
            lineClock = std::make_shared<EngineTimeSimClock>(*virtualClock);
        else
            lineClock = std::make_shared<onewire::SteadyClock>();
        const std::shared_ptr<onewire::SimulatedLine> line = config->build(lineClock);
        onewire::SimulatedLineRegistry::install(options.Port, line);
        options.PortDevice.clear(); // the session takes the line installed here
        if (schedule)
            injector = std::make_unique<onewire::LineFaultInjector>(line);
    }
    // Sends the commands due after the given pass, in file order, and returns false at the first
    // that fails. A pass without commands gives an empty list and succeeds.
    const auto injectFaults = [&](int afterPass) {
        if (!schedule)
            return true;
        for (const QString& command : schedule->commandsAfter(afterPass)) {
            out << "-- fault: " << command << Qt::endl;
            if (faultPipe >= 0) {
                const QByteArray bytes = command.toUtf8() + '\n';
                // A partial write counts as a failure too, since the reader would be left with
                // half a command.
                if (::write(faultPipe, bytes.constData(), std::size_t(bytes.size())) != bytes.size()) {
                    err << "the fault pipe is closed\n";
                    return false;
                }
                continue;
            }
            QString error;
            // injector is set whenever this is reached: with a schedule and no pipe, the branches
            // above either created it or returned.
            if (!injector->apply(command, &error)) {
                err << error << '\n';
                return false;
            }
        }
        return true;
    };
    // Pass 0 stands for "before the first pass": these faults are in place before the Engine is
    // built and the session opened.
    if (!injectFaults(0))
        return 2;

    Engine engine(context, std::make_unique<FacadeTmexDriver>());
    // From here on the idle test of the injected clock sees the real job count.
    bus = &engine.bus();
    AdapterSession& session = engine.session();
    MeasurementCycle& cycle = engine.cycle();
    DeviceSearch& search = engine.search();
    Integration integration(devices, objects, options, thresholds, readError, cycle);
    // Connected before apply(), so a state change during that call is printed as well.
    QObject::connect(&integration, &Integration::mqttStateChanged, [&out](MqttClient::State s) {
        if (s == MqttClient::State::Connected)
            out << "MQTT: connected" << Qt::endl;
        else if (s == MqttClient::State::Disconnected)
            out << "MQTT: connection lost, reconnecting" << Qt::endl;
    });
    integration.apply();
    // These problems are reported but do not end the run; measuring goes on without what failed.
    for (const QString& problem : integration.problems())
        err << problem << '\n';

    QEventLoop loop;
    int passes = 0;
    QObject::connect(&session, &AdapterSession::openingProgress, [&out](int attempt, int limit) {
        if (attempt % 10 == 0)
            out << "opening the adapter: attempt " << attempt << " of " << limit << Qt::endl;
    });
    QObject::connect(&cycle, &MeasurementCycle::readingDelivered, [&](int device, float value) {
        const DeviceRecord& d = devices[std::size_t(device)];
        out << clock.now().toString(QStringLiteral("HH:mm:ss")) << ' ' << d.romHex() << ' ' << d.Name.text() << ": "
            << readingText(value, options) << Qt::endl;
    });
    // The faults of a pass are applied before the limit is tested, so with --passes 5 the commands
    // listed for pass 5 are still sent. With --memory-every 10, memory is printed after passes 10,
    // 20 and so on.
    QObject::connect(&cycle, &MeasurementCycle::passFinished, [&] {
        ++passes;
        out << "-- pass " << passes << " done" << Qt::endl;
        if (memoryEvery > 0 && passes % memoryEvery == 0)
            out << "-- memory " << residentKb() << " kB" << Qt::endl;
        if (!injectFaults(passes))
            loop.exit(1);
        if (passesWanted > 0 && passes >= passesWanted)
            loop.quit();
    });

    const auto startMonitoring = [&] {
        // A last index below 1 means no device: entry 0 does not count as one.
        if (Tables::lastIndex(devices) < 1) {
            err << "no devices to read\n";
            loop.quit();
            return;
        }
        state.MonitoringOn = true;
        log.stampNow();
        log.UpdateLog(QStringLiteral(" - Начато наблюдение"));
        cycle.startMonitoring();
        log.WriteDataLog(QStringLiteral("Start"));
    };
    // Must be connected before Initializing() is called below. A handle of 0 or less is only
    // reported; the cycle starts all the same and delivers codes as readings.
    QObject::connect(&session, &AdapterSession::initialized, [&](std::int32_t handle) {
        if (handle <= 0)
            err << "the adapter session did not open; readings will show codes\n";
        if (Tables::lastIndex(devices) >= 1) {
            startMonitoring();
            return;
        }
        // Nothing configured: read what the line holds, for this run only.
        search.search(1, [&](DeviceSearch::Result r) {
            // The lists are rebuilt before startMonitoring(), which looks at the device table
            // again and quits the loop if the search left it empty.
            Tables::rebuildDeviceLists(devices, objects);
            out << "devices.dat lists no device; reading the " << r.found << " thermometers found on the line"
                << Qt::endl;
            startMonitoring();
        });
    });

    // Until this point the signals keep their default action and end the process at once, for
    // example while the fault pipe is waiting for its reader.
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    // Carries the stop from the signal handler into the event loop. The timer runs on real time
    // even with --fast-clock, so a signal is noticed within about 100 ms.
    QTimer signalWatch;
    QObject::connect(&signalWatch, &QTimer::timeout, [&loop] {
        if (g_stopSignal != 0)
            loop.quit();
    });
    signalWatch.start(100);

    log.stampNow();
    session.Initializing();
    log.UpdateLog(QStringLiteral(" - Программа загружена"));
    log.WriteDataLog(QStringLiteral("Load"));
    // Returns 0 after quit(), which the pass limit, a stop signal and an empty device table use,
    // and 1 after a fault command failed.
    const int loopStatus = loop.exec();

    // The cycle stops first, so no new pass begins while the rest is taken down. The session ends
    // before the "Unload" entry, and finishPendingWrites() comes after the last entry so that it
    // covers all of them.
    cycle.stopMonitoring();
    integration.stop();
    log.stampNow();
    log.UpdateLog(QStringLiteral(" - Наблюдение остановлено"));
    log.WriteDataLog(QStringLiteral("Stop"));
    session.endSession();
    log.WriteDataLog(QStringLiteral("Unload"));
    log.finishPendingWrites();
    // The loop is over and nobody polls g_stopSignal any more, so the default action returns: a
    // second Ctrl+C ends a shutdown that hangs.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    if (faultPipe >= 0)
        ::close(faultPipe);
    // The session clock is set for the whole process and refers to the virtual clock owned by this
    // function, so it has to be withdrawn before clockOwner is destroyed.
    onewire::setSessionClock(nullptr);
    return loopStatus;
}

// Built during static initialization, which makes the command known by name; nothing in this file
// calls run() directly.
const ToolCommandRegistration registration({QStringLiteral("monitor"),
                                            QStringLiteral("run the measurement cycle without a window"), run});

} // namespace
