#include "AlarmTests.h"
#include "ProgramFolder.h"
#include "RecordingLauncher.h"
#include "TempHome.h"
#include "alarms/LptOutputs.h"
#include "alarms/RunProgram.h"
#include "system/PpdevPortIo.h"
#include "system/ProcessLauncher.h"
#include "system/SoundEffectPlayer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads the fields of a canonical PCM WAV header that a player relies on.
struct WavInfo {
    bool valid = false;
    int format = 0;
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
    qint64 dataBytes = 0;
};

quint32 le(const QByteArray& b, int at, int size) {
    quint32 v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | static_cast<quint8>(b[at + i]);
    return v;
}

WavInfo readWav(const QByteArray& b) {
    WavInfo w;
    if (b.size() < 44 || !b.startsWith("RIFF") || b.mid(8, 8) != "WAVEfmt " || b.mid(36, 4) != "data")
        return w;
    w.format = int(le(b, 20, 2));
    w.channels = int(le(b, 22, 2));
    w.sampleRate = int(le(b, 24, 4));
    w.bits = int(le(b, 34, 2));
    w.dataBytes = le(b, 40, 4);
    w.valid = le(b, 4, 4) == quint32(b.size() - 8) && w.dataBytes == b.size() - 44;
    return w;
}

} // namespace

class ServicesTest : public QObject {
    Q_OBJECT

private slots:
    void runProgramTrimsAndSkipsBlank();
    void runProgramLogsAFailure();
    void splitCommandLine_data();
    void splitCommandLine();
    void realProgramSeesItsArgumentsLiterally();
    void soundPlayerIsSilentOnBadFiles();
    void bundledSounds_data();
    void bundledSounds();
    void bundledSoundsAreInstalled();
    void unreachableParallelPortIsTheMissingLibrary();
};

void ServicesTest::runProgramTrimsAndSkipsBlank() {
    RecordingLauncher launcher;
    RunProgram(launcher, QStringLiteral("   "));
    RunProgram(launcher, QString());
    RunProgram(launcher, QStringLiteral("  /usr/bin/notify \"a b\"  "));
    QCOMPARE(launcher.commandLines, QStringList{QStringLiteral("/usr/bin/notify \"a b\"")});
}

void ServicesTest::runProgramLogsAFailure() {
    RecordingLauncher launcher;
    launcher.succeed = false;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("program could not be started.*nowhere")));
    RunProgram(launcher, QStringLiteral("/nowhere/at/all"));
    QCOMPARE(launcher.commandLines.size(), 1);
}

void ServicesTest::splitCommandLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("plain") << QStringLiteral("alarm.sh on 3") << QStringLiteral("alarm.sh")
                           << QStringList{QStringLiteral("on"), QStringLiteral("3")};
    QTest::newRow("quoted path and argument")
        << QStringLiteral("\"/opt/my tools/alarm\" \"two words\" x") << QStringLiteral("/opt/my tools/alarm")
        << QStringList{QStringLiteral("two words"), QStringLiteral("x")};
    QTest::newRow("tripled quotes give a quote")
        << QStringLiteral("say \"\"\"hi\"\"\"") << QStringLiteral("say") << QStringList{QStringLiteral("\"hi\"")};
    QTest::newRow("shell syntax stays text")
        << QStringLiteral("echo $(id) ; rm *  |x") << QStringLiteral("echo")
        << QStringList{QStringLiteral("$(id)"), QStringLiteral(";"), QStringLiteral("rm"), QStringLiteral("*"),
                       QStringLiteral("|x")};
    QTest::newRow("blank") << QStringLiteral("   ") << QString() << QStringList{};
}

void ServicesTest::splitCommandLine() {
    QFETCH(QString, line);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    const ProcessLauncher::Command c = ProcessLauncher::split(line);
    QCOMPARE(c.program, program);
    QCOMPARE(c.arguments, arguments);
}

// A script in a folder whose name has spaces and quotes writes the arguments it received, one per line. The
// command line is full of shell syntax; none of it may be interpreted.
void ServicesTest::realProgramSeesItsArgumentsLiterally() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString folder = root.filePath(QStringLiteral("alarm scripts 'quoted' dir"));
    QVERIFY(QDir().mkpath(folder));
    const QString script = QDir(folder).filePath(QStringLiteral("dump args.sh"));
    QFile f(script);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n"
            "out=\"$(dirname \"$0\")/argv.txt\"\n"
            "printf '%s\\n' \"$@\" > \"$out.tmp\"\n"
            "mv \"$out.tmp\" \"$out\"\n");
    f.close();
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString output = QDir(folder).filePath(QStringLiteral("argv.txt"));

    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(root.path()));
    ProcessLauncher launcher;
    RunProgram(launcher, QStringLiteral("  \"%1\" \"two words\" \"$(touch pwned)\" ; touch pwned2 `touch pwned3` "
                                        "'single' \"\"\"quoted\"\"\" $HOME *  ")
                             .arg(script));
    QTRY_VERIFY(QFile::exists(output));
    QDir::setCurrent(previous);

    QFile result(output);
    QVERIFY(result.open(QIODevice::ReadOnly));
    const QStringList received = QString::fromUtf8(result.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(received, (QStringList{QStringLiteral("two words"), QStringLiteral("$(touch pwned)"), QStringLiteral(";"),
                                    QStringLiteral("touch"), QStringLiteral("pwned2"), QStringLiteral("`touch"),
                                    QStringLiteral("pwned3`"), QStringLiteral("'single'"), QStringLiteral("\"quoted\""),
                                    QStringLiteral("$HOME"), QStringLiteral("*")}));
    const QStringList made = QDir(root.path()).entryList(QDir::Files) + QDir(folder).entryList(QDir::Files);
    QVERIFY2(!made.join(QLatin1Char(' ')).contains(QLatin1String("pwned")), qPrintable(made.join(QLatin1Char(' '))));

    // A path picked in the file dialog has its spaces unquoted; it still names the program.
    QFile::remove(output);
    RunProgram(launcher, script);
    QTRY_VERIFY(QFile::exists(output));
}

// Missing files, files that are no sound and an empty path play nothing and report nothing; stop always works.
void ServicesTest::soundPlayerIsSilentOnBadFiles() {
    TempHome home;
    QVERIFY(home.write(QStringLiteral("not a sound.wav"), QByteArray("RIFF....nonsense")));
    SoundEffectPlayer player;
    player.playLooping(home.file(QStringLiteral("missing.wav")));
    QTRY_VERIFY(!player.isPlaying());
    player.playOnce(home.file(QStringLiteral("not a sound.wav")));
    QTRY_VERIFY(!player.isPlaying());
    player.playOnce(QString());
    QVERIFY(!player.isPlaying());
    player.playLooping(QStringLiteral(":/bundled/Sounds/Alarm0.Wav"));
    player.stop();
    QVERIFY(!player.isPlaying());
}

void ServicesTest::bundledSounds_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("alarm tone") << QStringLiteral("Sounds/Alarm0.Wav");
    QTest::newRow("electric buzz") << QStringLiteral("Sounds/Electr.Wav");
}

void ServicesTest::bundledSounds() {
    QFETCH(QString, name);
    QFile f(QStringLiteral(":/bundled/") + name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const WavInfo w = readWav(f.readAll());
    QVERIFY(w.valid);
    QCOMPARE(w.format, 1);
    QCOMPARE(w.channels, 1);
    QCOMPARE(w.sampleRate, 22050);
    QCOMPARE(w.bits, 16);
    // Between half a second and two seconds: long enough to hear, short enough to loop.
    QVERIFY(w.dataBytes >= 22050 && w.dataBytes <= 4 * 22050);
}

void ServicesTest::bundledSoundsAreInstalled() {
    TempHome home;
    QVERIFY(ProgramFolder::installBundledFiles(home.path()));
    QVERIFY(QFile::exists(ProgramFolder::defaultAlarmSound(home.path())));
    QVERIFY(QFile::exists(ProgramFolder::defaultReadErrorSound(home.path())));
    QVERIFY(home.read(QStringLiteral("Sounds/Alarm0.Wav")) != home.read(QStringLiteral("Sounds/Electr.Wav")));
}

// No parallel port device (or no right to open it) is the case of the missing port library: outputs become
// unavailable at load.
void ServicesTest::unreachableParallelPortIsTheMissingLibrary() {
    TempHome home;
    QVERIFY(home.write(QStringLiteral("not-a-port"), QByteArray(1, '\0')));
    PpdevPortIo io(
        {{888, home.file(QStringLiteral("no-such-device"))}, {632, home.file(QStringLiteral("not-a-port"))}});
    QVERIFY(!io.readData(888));
    QVERIFY(!io.writeData(888, 1));
    QVERIFY(!io.readData(632)); // opens, but a plain file cannot be claimed
    QVERIFY(!io.writeData(632, 1));
    QVERIFY(!io.readData(956)); // no port at that address

    DeviceTable devices(2);
    devices[1].LptControl = true;
    devices[1].LptPortTemp = devices[1].LptPortHum = 888;
    LptOutputs lpt(io);
    QVERIFY(!lpt.applyRestingStates(devices));
    QVERIFY(!lpt.LptAvailable());
}

int runServicesTests(int argc, char** argv) {
    ServicesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_services.moc"
