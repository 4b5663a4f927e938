/*
 * Starts the program named by the ORVALIS_TOOL macro in child processes and judges it from outside
 * by exit code, standard output and standard error. Commands that end by themselves mostly go
 * through tool(), while linesim has to stay alive beside its clients and is driven through
 * QProcess directly. The input files come from writeFile() and lie in one shared temporary
 * directory, which initTestCase() checks first. The expected exit codes are 0 when the readings
 * succeed, 1 when a reading fails or no thermometer is found, and 2 when the arguments or the
 * setup are refused.
 */
#include <QtTest>

// orvalis-tool's 1-Wire commands as a user runs them: linesim on a pseudo-terminal with read and scan
// talking to it through the DS9097U adapter, and read on the simulated adapter with a line file.
class TestOneWireTool : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readThroughLinesim();
    void monitorOnLinesimClientClock();
    void readSimulatedLine_data();
    void readSimulatedLine();
    void refusals_data();
    void refusals();

private:
    // An exitCode of -1 means the program did not start, timed out or crashed. No test expects
    // that value, so such a run fails the exit code check.
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    Run tool(const QStringList& arguments, int timeoutMs = 60000);
    QString writeFile(const QString& name, const QByteArray& content);

    // Shared by all tests and data rows, so writing the same name again replaces the earlier file.
    // The directory is removed with the test object.
    QTemporaryDir m_dir;
};

void TestOneWireTool::initTestCase() {
    // Qt Test runs this slot first and skips the other tests if it fails.
    QVERIFY(m_dir.isValid());
    QVERIFY(QFile::exists(QStringLiteral(ORVALIS_TOOL)));
}

TestOneWireTool::Run TestOneWireTool::tool(const QStringList& arguments, int timeoutMs) {
    QProcess p;
    p.start(QStringLiteral(ORVALIS_TOOL), arguments);
    Run r;
    // Also false when the program could not be started. The second wait, after kill(), lets the
    // child be reaped before QProcess is destroyed.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // exitCode() has a meaning only after a normal exit, so a crash is mapped to -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Returns the full path, or an empty string when the file can't be opened. Subdirectories in the
// name must already exist. The QFile closes on return, which flushes the content before a child
// process reads it.
QString TestOneWireTool::writeFile(const QString& name, const QByteArray& content) {
    QFile f(m_dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(content);
    return f.fileName();
}

void TestOneWireTool::readThroughLinesim() {
    // The third thermometer has no rom, so the checks below find it by family and temperature
    // alone.
    const QString config = writeFile(QStringLiteral("line.json"), R"({"sensors": [
        {"family": "DS18B20", "rom": "28AC0F6A0300003F", "temperature": 21.5},
        {"family": "DS18S20", "rom": "10E3B2A40108003D", "temperature": -3.25},
        {"family": "DS18B20", "resolution": 9, "parasite": true, "temperature": 40.0}]})");
    QProcess linesim;
    linesim.start(QStringLiteral(ORVALIS_TOOL), {QStringLiteral("linesim"), QStringLiteral("--config"), config});
    QVERIFY(linesim.waitForStarted());
    // The first line of linesim's output is the path of its pseudo-terminal, and no client can be
    // started before it is known.
    QTRY_VERIFY2_WITH_TIMEOUT(linesim.canReadLine(), qPrintable(QString::fromUtf8(linesim.readAllStandardError())),
                              10000);
    const QString device = QString::fromUtf8(linesim.readLine()).trimmed();
    QVERIFY2(device.startsWith(QLatin1Char('/')), qPrintable(device));

    const Run read = tool({QStringLiteral("read"), QStringLiteral("--port-type"), QStringLiteral("5"),
                           QStringLiteral("--port-device"), device});
    QVERIFY2(read.exitCode == 0, qPrintable(read.err));
    const QStringList lines = read.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    // Sorted by search order, not by the config. ROM bits are sent lowest first, and 0x10 and 0x28
    // first differ at bit 3, which is 0 in 0x10, so a search taking the 0 branch first finds the
    // DS18S20 before both DS18B20s.
    QCOMPARE(lines[0], QStringLiteral("10E3B2A40108003D DS18S20 -3.2500"));
    QVERIFY(lines.contains(QStringLiteral("28AC0F6A0300003F DS18B20 21.5000")));
    QVERIFY(lines.filter(QStringLiteral(" DS18B20 40.0000")).size() == 1);

    // The same linesim serves a second client after the first has closed the device. The whole
    // output is compared, so fast mode must keep the order as well as the values.
    const Run fast = tool({QStringLiteral("read"), QStringLiteral("--port-type"), QStringLiteral("5"),
                           QStringLiteral("--port-device"), device, QStringLiteral("--fast")});
    QVERIFY2(fast.exitCode == 0, qPrintable(fast.err));
    QCOMPARE(fast.out, read.out);

    const Run scan = tool({QStringLiteral("scan"), QStringLiteral("--port-type"), QStringLiteral("5"),
                           QStringLiteral("--port-device"), device});
    QVERIFY2(scan.exitCode == 0, qPrintable(scan.err));
    QCOMPARE(scan.out.count(QLatin1Char('\n')), 3);
    // The newline right after the family checks that scan prints no temperature.
    QVERIFY(scan.out.contains(QStringLiteral("28AC0F6A0300003F DS18B20\n")));

    // On Unix this sends SIGTERM. Dying from the signal would count as a crash exit, so linesim
    // must catch it and finish with 0.
    linesim.terminate();
    QVERIFY(linesim.waitForFinished(10000));
    QCOMPARE(linesim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(linesim.exitCode(), 0);
}

void TestOneWireTool::monitorOnLinesimClientClock() {
    // The monitor's clock jumps each conversion's wait at once: linesim's line must see that time pass, or the
    // thermometers are still converting when they are read (the powered DS18S20 holds the test byte low, the
    // parasite one loses its pull-up and restarts at 85.0).
    const QString config = writeFile(QStringLiteral("client-clock-line.json"), R"({"sensors": [
        {"family": "DS18S20", "rom": "10E3B2A40108003D", "temperature": 21.5},
        {"family": "DS18B20", "rom": "28AC0F6A0300003F", "resolution": 12, "parasite": true, "temperature": 40.0}]})");
    // Only a path is made here; linesim's --control and the monitor's --fault-pipe must be given
    // the same one.
    const QString fifo = m_dir.filePath(QStringLiteral("control"));
    QProcess linesim;
    linesim.start(QStringLiteral(ORVALIS_TOOL), {QStringLiteral("linesim"), QStringLiteral("--config"), config,
                                                 QStringLiteral("--control"), fifo, QStringLiteral("--client-clock")});
    QVERIFY(linesim.waitForStarted());
    QTRY_VERIFY2_WITH_TIMEOUT(linesim.canReadLine(), qPrintable(QString::fromUtf8(linesim.readAllStandardError())),
                              10000);
    const QString device = QString::fromUtf8(linesim.readLine()).trimmed();
    QVERIFY2(device.startsWith(QLatin1Char('/')), qPrintable(device));

    const QString configHome = m_dir.filePath(QStringLiteral("client-clock-config"));
    // writeFile() creates no directories, so this one has to exist first. The settings carry the
    // device path, which is why linesim is started before they are written.
    QVERIFY(QDir().mkpath(configHome + QStringLiteral("/Orvalis")));
    QVERIFY(!writeFile(QStringLiteral("client-clock-config/Orvalis/Orvalis.conf"),
                       "[Options]\nPortType=5\nPort=1\nPortDevice=" + device.toUtf8() +
                           "\nFastMode=True\nUpdateInterval=1\nSaveLog=False\n")
                 .isEmpty());
    const QString faults = writeFile(QStringLiteral("client-clock-faults.txt"), "0 crc 0\n");
    QProcess monitor;
    // Starts from the full environment and changes two variables: one points the settings at the
    // file above instead of the user's own, the other lets Qt run without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    monitor.setProcessEnvironment(env);
    monitor.start(QStringLiteral(ORVALIS_TOOL),
                  {QStringLiteral("monitor"), QStringLiteral("--home"), m_dir.filePath(QStringLiteral("client-home")),
                   QStringLiteral("--fast-clock"), QStringLiteral("--passes"), QStringLiteral("4"),
                   QStringLiteral("--faults"), faults, QStringLiteral("--fault-pipe"), fifo});
    // The monitor ends by itself after its 4 passes. linesim is a separate process and keeps
    // answering while this call blocks.
    QVERIFY(monitor.waitForFinished(60000));
    const QString out = QString::fromUtf8(monitor.readAllStandardOutput());
    QVERIFY2(monitor.exitStatus() == QProcess::NormalExit && monitor.exitCode() == 0,
             qPrintable(QString::fromUtf8(monitor.readAllStandardError())));
    // Captures the ROM and everything after the name's colon. With MultilineOption the anchors
    // match at each line, so other output is skipped, while an error text in place of a
    // temperature is captured and fails the comparison.
    const QRegularExpression reading(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d ([0-9A-F]{16}) [^:]+: (.+)$"),
                                     QRegularExpression::MultilineOption);
    int readings = 0;
    for (auto it = reading.globalMatch(out); it.hasNext(); ++readings) {
        const QRegularExpressionMatch m = it.next();
        const QString want =
            m.captured(1).startsWith(QLatin1String("10")) ? QStringLiteral("21.5000") : QStringLiteral("40.0000");
        QVERIFY2(m.captured(2) == want, qPrintable(out));
    }
    // 2 thermometers times 4 passes. Without this count, output with no matching line would pass
    // the loop unchecked.
    QCOMPARE(readings, 8);

    linesim.terminate();
    QVERIFY(linesim.waitForFinished(10000));
    QCOMPARE(linesim.exitCode(), 0);
}

void TestOneWireTool::readSimulatedLine_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("line");
    // -10.125 is -162 sixteenths of a degree, so it survives the DS18B20's 12-bit steps without
    // rounding.
    QTest::newRow("fine")
        << QByteArray(R"({"sensors": [{"family": "DS18B20", "rom": "28AC0F6A0300003F", "temperature": -10.125}]})")
        << QStringList() << 0 << "28AC0F6A0300003F DS18B20 -10.1250";
    // A failed reading still prints its line on standard output, with the error code in place of
    // the temperature.
    QTest::newRow("crc fault")
        << QByteArray(R"({"sensors": [{"family": "DS18B20", "rom": "28AC0F6A0300003F", "fault": "crc"}]})")
        << QStringList() << 1 << "28AC0F6A0300003F DS18B20 -502 (Sensor Read Error)";
    QTest::newRow("busy fault")
        << QByteArray(R"({"sensors": [{"family": "DS18B20", "rom": "28AC0F6A0300003F", "fault": "busy"}]})")
        << QStringList() << 1 << "28AC0F6A0300003F DS18B20 -501 (Busy)";
    // The same fault as in the row before gives -502 instead of -501 once --fast is added.
    QTest::newRow("busy fault, fast")
        << QByteArray(R"({"sensors": [{"family": "DS18B20", "rom": "28AC0F6A0300003F", "fault": "busy"}]})")
        << QStringList{QStringLiteral("--fast")} << 1 << "28AC0F6A0300003F DS18B20 -502 (Sensor Read Error)";
    // An empty line is not a success: the output is blank and the exit code is 1. Qt treats a null
    // QString and an empty one as equal.
    QTest::newRow("no thermometers") << QByteArray(R"({"sensors": []})") << QStringList() << 1 << QString();
}

void TestOneWireTool::readSimulatedLine() {
    QFETCH(QByteArray, json);
    QFETCH(QStringList, extra);
    QFETCH(int, exitCode);
    QFETCH(QString, line);
    const QString file = writeFile(QStringLiteral("sim.json"), json);
    const Run r = tool(QStringList{QStringLiteral("read"), QStringLiteral("--port-type"), QStringLiteral("100"),
                                   QStringLiteral("--line"), file} +
                       extra);
    QCOMPARE(r.exitCode, exitCode);
    // Compares the whole output, so an extra line would fail too.
    QCOMPARE(r.out.trimmed(), line);
}

// An empty json means the command gets no file; otherwise refusals() writes it and appends the
// option that names it.
void TestOneWireTool::refusals_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    // The last ROM byte is the CRC. The accepted ROM in the other tests ends in 3F, this one in
    // 3E.
    QTest::newRow("bad rom crc") << QStringList{QStringLiteral("read"), QStringLiteral("--port-type"),
                                                QStringLiteral("100")}
                                 << QByteArray(R"({"sensors": [{"family": "DS18B20", "rom": "28AC0F6A0300003E"}]})")
                                 << "wrong CRC byte 3E";
    QTest::newRow("no driver") << QStringList{QStringLiteral("scan"), QStringLiteral("--port-type"),
                                              QStringLiteral("7")}
                               << QByteArray() << "adapter type not available (-201)";
    QTest::newRow("no DS2490") << QStringList{QStringLiteral("read"), QStringLiteral("--port-type"),
                                              QStringLiteral("6"), QStringLiteral("--port"), QStringLiteral("99")}
                               << QByteArray() << "no DS2490 was found";
    QTest::newRow("no port") << QStringList{QStringLiteral("read"), QStringLiteral("--port-type"), QStringLiteral("5"),
                                            QStringLiteral("--port-device"), QStringLiteral("/nonexistent")}
                             << QByteArray() << "port not available (0)";
    // The json is valid but must not be empty, or --line would not be appended and this refusal
    // would not be reached.
    QTest::newRow("line without simulation")
        << QStringList{QStringLiteral("read"), QStringLiteral("--port-type"), QStringLiteral("5")}
        << QByteArray(R"({"sensors": []})") << "--line applies to the simulated line";
    QTest::newRow("linesim bad config") << QStringList{QStringLiteral("linesim")} << QByteArray("[1]")
                                        << "must be a JSON object";
}

void TestOneWireTool::refusals() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    if (!json.isEmpty()) {
        // linesim takes its file through --config, read through --line. QFETCH made a local copy,
        // so the row itself is not changed.
        arguments << (arguments.first() == QLatin1String("linesim") ? QStringLiteral("--config")
                                                                    : QStringLiteral("--line"))
                  << writeFile(QStringLiteral("bad.json"), json);
    }
    const Run r = tool(arguments);
    // 2 sets a refusal apart from a failed reading, which gives 1. The reason goes to standard
    // error, and standard output must stay empty.
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
}

// Runs on QCoreApplication, so the test needs no display. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestOneWireTool)
#include "tst_onewiretool.moc"
