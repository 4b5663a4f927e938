#include "TempHome.h"
#include "system/QSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

#include <cerrno>
#include <sys/mount.h>

namespace {

// A program folder and a settings store of its own, and orvalis-tool monitor run on them.
struct MonitorRun {
    MonitorRun() {
        QSettingsStore store(configHome.path() + QStringLiteral("/Orvalis/Orvalis.conf"));
        const QString options = QStringLiteral("Options");
        store.setValue(options, QStringLiteral("PortType"), QStringLiteral("100"));
        store.setValue(options, QStringLiteral("Port"), QStringLiteral("1"));
        store.setValue(options, QStringLiteral("FastMode"), QStringLiteral("True"));
        store.setValue(options, QStringLiteral("UpdateInterval"), QStringLiteral("1"));
        store.setValue(options, QStringLiteral("SaveLog"), QStringLiteral("True"));
        store.setValue(options, QStringLiteral("LogSaveMethod"), QStringLiteral("0"));
        store.sync();
    }
    void setOption(const QString& key, const QString& value) {
        QSettingsStore store(configHome.path() + QStringLiteral("/Orvalis/Orvalis.conf"));
        store.setValue(QStringLiteral("Options"), key, value);
        store.sync();
    }
    void start(const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.path());
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(ORVALIS_TOOL), QStringList{QStringLiteral("monitor"), QStringLiteral("--home"),
                                                                folder.isEmpty() ? home.path() : folder} +
                                                        arguments);
    }
    QString output() {
        stdoutText += QString::fromUtf8(process.readAllStandardOutput());
        return stdoutText;
    }

    TempHome home;
    QString folder; // the program folder, when not home
    QTemporaryDir configHome;
    QProcess process;
    QString stdoutText;
};

} // namespace

class TestMonitorTool : public QObject {
    Q_OBJECT
private slots:
    void threePassesOnTheDefaultLine();
    void lineFromPortDevice();
    void stopsOnSigterm();
    void goesOnWhenTheDataLogFails_data();
    void goesOnWhenTheDataLogFails();
};

void TestMonitorTool::threePassesOnTheDefaultLine() {
    MonitorRun run;
    run.start({QStringLiteral("--passes"), QStringLiteral("3")});
    QVERIFY(run.process.waitForFinished(60000));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 0);
    const QString out = run.output();
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(out.contains(QStringLiteral("-- pass 3 done")), qPrintable(out));
    QVERIFY(!out.contains(QStringLiteral("-- pass 4")));
    // Every pass reads every thermometer of the default line.
    const QRegularExpression reading(
        QStringLiteral("^\\d\\d:\\d\\d:\\d\\d [0-9A-F]{16} Sensor \\d+: -?\\d+\\.\\d{4}$"));
    int readings = 0;
    for (const QString& line : lines)
        readings += reading.match(line).hasMatch() ? 1 : 0;
    QVERIFY2(readings >= 3 * 2 && readings % 3 == 0, qPrintable(out));
    QVERIFY(out.contains(QStringLiteral(" - Программа загружена")));
    QVERIFY(out.contains(QStringLiteral(" - Начато наблюдение")));
    QVERIFY(out.contains(QStringLiteral(" - Наблюдение остановлено")));
    // The data log got the start, three data lines and the end; the bundled files were installed.
    const QByteArray log = run.home.read(QStringLiteral("Logs/orvalis.log"));
    QVERIFY2(!log.isEmpty(), qPrintable(out));
    QVERIFY(log.contains("Start") && log.contains("Unload"));
    QVERIFY(run.home.exists(QStringLiteral("humid_e.dat")));
}

void TestMonitorTool::lineFromPortDevice() {
    MonitorRun run;
    run.home.write(QStringLiteral("line.json"),
                   R"({"sensors": [{"family": "DS18B20", "rom": "28AC0F6A0300003F", "temperature": 21.5},
                                   {"family": "DS18S20", "temperature": 5.0, "fault": "crc"}]})");
    run.setOption(QStringLiteral("PortDevice"), run.home.file(QStringLiteral("line.json")));
    run.start({QStringLiteral("--passes"), QStringLiteral("1")});
    QVERIFY(run.process.waitForFinished(60000));
    QCOMPARE(run.process.exitCode(), 0);
    const QString out = run.output();
    QVERIFY2(out.contains(QStringLiteral("28AC0F6A0300003F Sensor ")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral(": 21.5000")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral(": Sensor Read Error (-502)")), qPrintable(out));
}

void TestMonitorTool::stopsOnSigterm() {
    MonitorRun run;
    run.start({});
    QVERIFY(run.process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(run.output().contains(QStringLiteral("-- pass 1 done")), 30000);
    run.process.terminate();
    QVERIFY(run.process.waitForFinished(30000));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 0);
    QVERIFY(run.output().contains(QStringLiteral(" - Наблюдение остановлено")));
    QVERIFY(run.home.read(QStringLiteral("Logs/orvalis.log")).contains("Unload"));
}

void TestMonitorTool::goesOnWhenTheDataLogFails_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("report"); // the write-error report, after the stamp
    QTest::addColumn<int>("reports");
    // Every line meets the full device at once: Load, Start, three data lines, Stop (Unload is not printed).
    QTest::newRow("data log on a full device")
        << QStringLiteral("full") << QStringLiteral(" - Incomplete LOG write (%1) ").arg(ENOSPC) << 6;
    // Lines that wait for their retries join the one already waiting; it gives up once, at the end.
    // Nothing can be written at all, the write-error log included.
    QTest::newRow("read-only program folder")
        << QStringLiteral("readonly") << QStringLiteral(" - Создание директории лог-файла (%1) ").arg(EROFS) << 6;
    QTest::newRow("log folder cannot be made")
        << QStringLiteral("folder") << QStringLiteral(" - Ошибка записи лог-файла (%1) ").arg(ENOTDIR) << 1;
}

// The data log cannot be written: every line is reported, and the passes go on to the end all the same.
void TestMonitorTool::goesOnWhenTheDataLogFails() {
    QFETCH(QString, fault);
    QFETCH(QString, report);
    QFETCH(int, reports);
    MonitorRun run;
    if (fault == QLatin1String("full")) {
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        QVERIFY(QDir(run.home.path()).mkpath(QStringLiteral("Logs")));
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), run.home.file(QStringLiteral("Logs/orvalis.log"))));
    } else if (fault == QLatin1String("readonly")) {
        run.folder = run.home.file(QStringLiteral("readonly"));
        QVERIFY(QDir().mkpath(run.folder));
        if (::mount("tmpfs", QFile::encodeName(run.folder).constData(), "tmpfs", MS_RDONLY, "size=64k") != 0)
            QSKIP("cannot mount a read-only tmpfs here (needs root)");
    } else {
        QVERIFY(run.home.write(QStringLiteral("Logs"), "not a folder"));
    }
    const auto unmount = qScopeGuard([&] {
        if (!run.folder.isEmpty())
            ::umount2(QFile::encodeName(run.folder).constData(), MNT_DETACH);
    });
    run.start({QStringLiteral("--passes"), QStringLiteral("3"), QStringLiteral("--fast-clock")});
    QVERIFY(run.process.waitForFinished(60000));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 0);
    const QString out = run.output();
    QVERIFY2(out.contains(QStringLiteral("-- pass 3 done")), qPrintable(out));
    QVERIFY2(out.count(report) >= reports, qPrintable(out));
    // The write-error log beside the program has them too.
    if (fault == QLatin1String("readonly"))
        return;
    const QByteArray errorLog = run.home.read(QStringLiteral("Orvalis.log"));
    QVERIFY(errorLog.count(fault == QLatin1String("full") ? "Incomplete LOG write" : "TryCounter=20") >= reports);
    if (fault == QLatin1String("folder"))
        QCOMPARE(run.home.read(QStringLiteral("Logs")), QByteArray("not a folder"));
}

QTEST_GUILESS_MAIN(TestMonitorTool)
#include "tst_monitortool.moc"
