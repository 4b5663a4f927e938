#include "DeviceSettingsFile.h"
#include "Options.h"
#include "RecordingMessages.h"
#include "SmallDisk.h"
#include "Tables.h"
#include "TempHome.h"

#include <QDir>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// The program killed in the middle of saving devices.dat, over and over: the file must always read back as the
// tables of one complete save, never damaged, cut short or missing.
class TestSaveKill : public QObject {
    Q_OBJECT
private slots:
    void killedSavesLeaveOldOrNewFile();
    void saveOntoFullDiskKeepsOldFile();
};

void TestSaveKill::killedSavesLeaveOldOrNewFile() {
    TempHome home;
    const ObjectTable objects = Tables::defaultObjects(home.path());
    const DeviceTable small = Tables::defaultDevices(home.path());
    DeviceTable large = small;
    // Large enough that a save takes several writes to the disk.
    for (int i = 0; i < 12; ++i)
        large.push_back(small[0]);
    QVERIFY(SaveDeviceSettings(home.path(), large, objects));
    const QByteArray largeBytes = home.read(QStringLiteral("devices.dat"));
    QVERIFY(SaveDeviceSettings(home.path(), small, objects));
    const QByteArray smallBytes = home.read(QStringLiteral("devices.dat"));
    QVERIFY(largeBytes.size() > 2 * smallBytes.size());

    int smallSeen = 0;
    int largeSeen = 0;
    for (int round = 0; round < 240; ++round) {
        int progress[2];
        QVERIFY(::pipe(progress) == 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Saves the two tables in turn, one byte down the pipe before each save, until killed.
            ::close(progress[0]);
            for (int i = 0;; ++i) {
                if (::write(progress[1], "s", 1) != 1)
                    ::_exit(1);
                SaveDeviceSettings(home.path(), i % 2 ? large : small, objects);
            }
        }
        ::close(progress[1]);
        // Kill after a varying number of saves have begun, so the kill falls at varied points of a save.
        const int saves = 1 + round % 9;
        char buffer[16];
        int seen = 0;
        while (seen < saves) {
            const ssize_t n = ::read(progress[0], buffer, std::size_t(std::min(16, saves - seen)));
            if (n <= 0)
                break;
            seen += int(n);
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(progress[0]);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, qPrintable(QString::number(round)));

        const QByteArray now = home.read(QStringLiteral("devices.dat"));
        QVERIFY2(
            now == smallBytes || now == largeBytes,
            qPrintable(QStringLiteral("round %1: devices.dat of %2 bytes is neither save").arg(round).arg(now.size())));
        (now == smallBytes ? smallSeen : largeSeen) += 1;

        // And the program reads it as a whole file, without a word of damage.
        DeviceTable devices;
        ObjectTable loadedObjects;
        Options options;
        RecordingMessages messages;
        const DeviceSettingsLoad load = LoadDeviceSettings(home.path(), devices, loadedObjects, options, messages);
        QVERIFY(load.fileValid && load.readInFull && !load.damaged);
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(QLatin1Char('\n'))));
        QCOMPARE(devices.size(), now == smallBytes ? small.size() : large.size());
    }
    // The kills caught the file at both contents, so they did fall at varied points.
    QVERIFY(smallSeen > 0 && largeSeen > 0);
}

// A real disk that is full, not a limit of this process: the save fails and the file it would replace stays.
void TestSaveKill::saveOntoFullDiskKeepsOldFile() {
    TempHome home;
    const QString folder = home.file(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(folder));
    SmallDisk disk(folder);
    if (!disk.mounted())
        QSKIP("cannot mount a small tmpfs here (needs root)");
    const ObjectTable objects = Tables::defaultObjects(folder);
    DeviceTable devices = Tables::defaultDevices(folder);
    QVERIFY(SaveDeviceSettings(folder, devices, objects));
    QFile saved(folder + QStringLiteral("/devices.dat"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();
    QVERIFY(!before.isEmpty());
    QVERIFY(SmallDisk::fill(folder + QStringLiteral("/filler")));

    for (int i = 0; i < 4; ++i)
        devices.push_back(devices[0]);
    QVERIFY(!SaveDeviceSettings(folder, devices, objects));
    QFile file(folder + QStringLiteral("/devices.dat"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();
    // No half-written temporary file is left to take the room.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("devices.dat"), QStringLiteral("filler")}));

    // With room again the same save goes through.
    QVERIFY(QFile::remove(folder + QStringLiteral("/filler")));
    QVERIFY(SaveDeviceSettings(folder, devices, objects));
}

QTEST_GUILESS_MAIN(TestSaveKill)
#include "tst_savekill.moc"
