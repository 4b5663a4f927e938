#include "TempHome.h"
#include "system/QSettingsStore.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QtTest>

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
        process.start(QStringLiteral(ORVALIS_TOOL),
                      QStringList{QStringLiteral("monitor"), QStringLiteral("--home"), home.path()} + arguments);
    }
    QString output() {
        stdoutText += QString::fromUtf8(process.readAllStandardOutput());
        return stdoutText;
    }

    TempHome home;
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

QTEST_GUILESS_MAIN(TestMonitorTool)
#include "tst_monitortool.moc"
