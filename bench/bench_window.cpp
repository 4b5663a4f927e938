// The window's cost with a large device table: start-up to the main window shown, the UI thread's CPU per pass,
// the longest stall of its event loop, and the memory after many passes. Runs the program's own host and main
// window (offscreen) on the simulated line, or on a serial adapter when --port-type and --port-device say so.

#include "AppHost.h"
#include "DeviceSettingsFile.h"
#include "GraphFeed.h"
#include "MainWindow.h"
#include "MessageSink.h"
#include "Options.h"
#include "ProgramDialogs.h"
#include "ProgramFolder.h"
#include "Tables.h"
#include "onewire/RomCode.h"
#include "system/QSettingsStore.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace {

class CountingSink : public MessageSink {
public:
    void showMessage(const QString& text, MessageIcon) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        ++count;
    }
    int count = 0;
};

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Milliseconds since the kernel started this process.
double sinceProcessStartMs() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Field 22 (start time in clock ticks since boot), counted after the command name's closing parenthesis.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double residentMb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readAll().split(' ').value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peakResidentMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

onewire::RomCode romOf(int i) {
    return onewire::RomCode::withCrc(0x28, {std::uint8_t(i & 0xFF), std::uint8_t(i >> 8), 0x5A, 0x01, 0, 0});
}

// devices.dat with the devices spread over the objects, the first few on the chart, all in the data log; and a
// simulated line that carries them.
bool writeHome(const QString& folder, int deviceCount, int objectCount, int series, const QString& linePath) {
    DeviceTable d = Tables::defaultDevices(folder);
    ObjectTable o = Tables::defaultObjects(folder);
    const ObjectRecord objectTemplate = o[0];
    for (int i = 0; i < objectCount; ++i) {
        ObjectRecord r = objectTemplate;
        r.Name.setText(QStringLiteral("Object %1").arg(i + 1));
        o.push_back(r);
    }
    QByteArray line = "{\"sensors\": [";
    for (int i = 1; i <= deviceCount; ++i) {
        DeviceRecord r = d[0];
        romOf(i).toInt16(std::span<std::int16_t>(r.Rom.data(), 8));
        r.Name.setText(QStringLiteral("Sensor %1").arg(i));
        r.ObjectIndex = std::int16_t(2 + (i - 1) % objectCount);
        r.Enabled = true;
        r.ShowOnGraph = i <= series;
        r.LogTemperature = true;
        d.push_back(r);
        line += QStringLiteral("%1{\"family\": \"DS18B20\", \"rom\": \"%2\", \"resolution\": 9, "
                               "\"temperature\": {\"mean\": 20.0, \"amplitude\": 2.0, \"period\": 60}}")
                    .arg(i > 1 ? QStringLiteral(", ") : QString(), romOf(i).toHex())
                    .toUtf8();
    }
    line += "]}";
    QFile file(linePath);
    return SaveDeviceSettings(folder, d, o) && file.open(QIODevice::WriteOnly) && file.write(line) == line.size();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Start-up, UI-thread cost per pass, stalls and memory."));
    parser.addHelpOption();
    const auto number = [&](const char* name, const char* help, const char* fallback) {
        parser.addOption(
            {QString::fromLatin1(name), QString::fromLatin1(help), QStringLiteral("N"), QString::fromLatin1(fallback)});
    };
    number("devices", "Devices in the table.", "1000");
    number("objects", "Objects they are spread over.", "50");
    number("series", "Devices on the chart.", "15");
    number("points", "Points of each chart series.", "1000");
    number("passes", "Passes before the first memory figure.", "1000");
    number("more-passes", "Further passes, after which the memory is taken again.", "0");
    number("convert-ms", "The conversion wait of a pass.", "100");
    number("port-type", "Adapter type (100: the simulated line of the devices).", "100");
    parser.addOption(
        {QStringLiteral("watch-stalls"),
         QStringLiteral("Watch the event loop with a 1 ms timer (which costs UI-thread CPU of its own).")});
    parser.addOption(
        {QStringLiteral("port-device"), QStringLiteral("Serial device for another port type."), QStringLiteral("DEV")});
    parser.addOption({QStringLiteral("write-line"),
                      QStringLiteral("Only write the configuration of a line that carries the devices, for linesim."),
                      QStringLiteral("FILE")});
    parser.process(app);
    const auto value = [&](const char* name) { return parser.value(QString::fromLatin1(name)).toInt(); };

    // The benchmark's own set-up (the home and the line) is no part of the program's start-up.
    QElapsedTimer setup;
    setup.start();
    QTemporaryDir home;
    const QString folder = home.path();
    ProgramFolder::installBundledFiles(folder);
    const QString linePath = parser.isSet(QStringLiteral("write-line")) ? parser.value(QStringLiteral("write-line"))
                                                                        : folder + QStringLiteral("/line.json");
    if (!writeHome(folder, value("devices"), value("objects"), value("series"), linePath))
        return 2;
    if (parser.isSet(QStringLiteral("write-line")))
        return 0;
    QSettingsStore store(folder + QStringLiteral("/Orvalis.conf"));
    store.setValue(QStringLiteral("Settings"), QStringLiteral("WindState"), QStringLiteral("0"));
    store.setValue(QStringLiteral("GraphOptions"), QStringLiteral("DataPoints"), QString::number(value("points")));
    Options options = Options::defaults(folder);
    options.PortType = static_cast<std::int16_t>(value("port-type"));
    options.Port = 1;
    options.PortDevice = options.PortType == 100 ? linePath : parser.value(QStringLiteral("port-device"));
    options.FastMode = true;
    options.OnWhenStart = true;
    options.ShowGraphT = true;
    options.SaveLog = true;
    options.LogSaveMethod = 0;
    options.UpdateInterval = 0;
    options.ConvertTime = static_cast<std::int16_t>(value("convert-ms"));

    const double setupMs = double(setup.nsecsElapsed()) / 1e6;

    DeviceTable devices;
    ObjectTable objects;
    CountingSink messages;
    ProgramDialogs dialogs;
    AppHost host(options, devices, objects, folder, messages);
    host.loadHumidityTable();
    MainWindow window({options, devices, objects, store, host, dialogs});
    window.load();
    QApplication::processEvents();
    const double startupMs = sinceProcessStartMs() - setupMs;
    std::printf("start-up to window shown: %.1f ms (%d devices, %d objects)\n", startupMs, value("devices"),
                value("objects"));
    std::fflush(stdout);

    // The event loop's longest gap: a 1 ms timer that comes late shows a stall.
    QElapsedTimer sinceTick;
    qint64 longestGapMs = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] { longestGapMs = std::max(longestGapMs, sinceTick.restart()); });

    const int firstPasses = value("passes");
    const int lastPass = firstPasses + value("more-passes");
    const int WarmUpPasses = std::clamp(firstPasses / 2, 1, 3);
    int passes = 0;
    double cpuAtWarmUp = 0;
    QElapsedTimer wall;
    double rssAtFirst = 0;
    QObject::connect(&host.engine().cycle(), &MeasurementCycle::passFinished, [&] {
        ++passes;
        // The chart is drawn with full series in every measured pass, as after a long run.
        if (passes == 1)
            for (int i = 1; i < value("points"); ++i)
                window.graphFeed().UpdateGraphT();
        // Stalls are watched from the end of the first pass: the start (session, table, chart) is not a pass.
        if (passes == 1 && parser.isSet(QStringLiteral("watch-stalls"))) {
            sinceTick.start();
            tick.start(1);
        }
        if (passes == WarmUpPasses) {
            cpuAtWarmUp = threadCpuMs();
            wall.start();
        }
        if (passes == firstPasses || passes == lastPass) {
            const int measured = passes - WarmUpPasses;
            std::printf("after %d passes: UI thread CPU %.2f ms per pass, %.1f ms wall per pass, longest event-loop "
                        "gap %lld ms, RSS %.1f MB, peak RSS %.1f MB\n",
                        passes, (threadCpuMs() - cpuAtWarmUp) / measured, double(wall.elapsed()) / measured,
                        static_cast<long long>(longestGapMs), residentMb(), peakResidentMb());
            std::fflush(stdout);
            if (passes == firstPasses)
                rssAtFirst = residentMb();
        }
        if (passes >= lastPass) {
            if (lastPass > firstPasses)
                std::printf("RSS growth from pass %d to %d: %.1f MB\n", firstPasses, lastPass,
                            residentMb() - rssAtFirst);
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
        }
    });
    QApplication::exec();
    window.stopMonitoring();
    return messages.count == 0 ? 0 : 1;
}
