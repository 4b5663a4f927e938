#include "DataLog.h"
#include "FileSizeLimit.h"
#include "LogFixture.h"
#include "NativeLogFile.h"
#include "SmallDisk.h"
#include "tst_logging.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <cerrno>
#include <memory>

namespace {

// Runs the retries that fall due until none is left.
void runRetries(LogFixture& f) {
    while (!f.scheduler->due.isEmpty())
        f.scheduler->runDue();
}

} // namespace

void TestLogging::failingDataLogKeepsWhatWasWritten_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("report"); // the start of the report, after the stamp
    QTest::addColumn<int>("code");
    QTest::newRow("disk fills up in the middle of a line")
        << QStringLiteral("full") << QStringLiteral("Incomplete LOG write") << int(EFBIG);
    QTest::newRow("small disk that fills up")
        << QStringLiteral("tmpfs") << QStringLiteral("Incomplete LOG write") << int(ENOSPC);
    QTest::newRow("file held by another program")
        << QStringLiteral("held") << QStringLiteral("Ошибка записи лог-файла") << int(EWOULDBLOCK);
    QTest::newRow("log on a device that is always full")
        << QStringLiteral("devfull") << QStringLiteral("Incomplete LOG write") << int(ENOSPC);
}

// A data line that cannot be written is reported and lost, but what the file held stays as it was, and the next
// line, once the file can be written again, follows it as a whole line.
void TestLogging::failingDataLogKeepsWhatWasWritten() {
    QFETCH(QString, fault);
    QFETCH(QString, report);
    QFETCH(int, code);
    LogFixture f;
    std::unique_ptr<SmallDisk> disk;
    if (fault == QLatin1String("tmpfs")) {
        const QString logs = QFileInfo(f.dataLogPath()).absolutePath();
        QVERIFY(QDir().mkpath(logs));
        disk = std::make_unique<SmallDisk>(logs);
        if (!disk->mounted())
            QSKIP("cannot mount a small tmpfs here (needs root)");
    }
    f.addDevice(DeviceRecord::FamilyDS18B20, 21.5f);
    f.log->WriteDataLog(QStringLiteral("Load"));
    f.log->WriteDataLog(QStringLiteral("Start"));
    f.log->WriteDataLog(QString());
    if (fault == QLatin1String("tmpfs")) {
        // The disk is full only for what needs a new page: bring the log's end to a few bytes short of one.
        QFile log(f.dataLogPath());
        QVERIFY(log.open(QIODevice::Append));
        const qint64 pad = 4096 - 5 - log.size();
        QVERIFY(pad > 2);
        log.write(QByteArray(pad - 2, '#') + "\r\n");
    }
    const QByteArray before = f.dataLogBytes();
    QVERIFY(before.endsWith("\r\n"));
    const QString path = f.dataLogPath();

    {
        std::unique_ptr<FileSizeLimit> limit;
        std::unique_ptr<NativeLogFile> holder;
        if (fault == QLatin1String("full")) {
            // Room for a few bytes more: the line is cut off in its middle.
            limit = std::make_unique<FileSizeLimit>(before.size() + 7);
            QVERIFY(limit->active());
        } else if (fault == QLatin1String("tmpfs")) {
            QVERIFY(SmallDisk::fill(path + QStringLiteral(".filler")));
        } else if (fault == QLatin1String("held")) {
            holder = std::make_unique<NativeLogFile>();
            QCOMPARE(holder->open(path), 0u);
        } else {
            if (!QFileInfo::exists(QStringLiteral("/dev/full")))
                QSKIP("no /dev/full here");
            QVERIFY(QFile::rename(path, path + QStringLiteral(".kept")));
            QVERIFY(QFile::link(QStringLiteral("/dev/full"), path));
        }
        f.log->WriteDataLog(QString());
        runRetries(f);
        // Monitoring goes on: the next pass's line fails the same way, and is reported again.
        f.log->WriteDataLog(QString());
        runRetries(f);
    }
    const QStringList events = f.events();
    const QString expected = QStringLiteral("%1 - %2 (%3) ").arg(f.eventPrefix(), report).arg(code);
    QCOMPARE(events.filter(expected).size(), 2);
    // The write-error log holds whole lines only, also when it shares the full disk; there the reports may not fit.
    const QByteArray errorLog = f.errorLogBytes();
    QVERIFY2(errorLog.isEmpty() || errorLog.endsWith("\r\n"), errorLog.constData());
    if (fault != QLatin1String("full"))
        QVERIFY2(f.errorLogBytes().contains(QStringLiteral("(%1)").arg(code).toLatin1()),
                 f.errorLogBytes().constData());

    if (fault == QLatin1String("tmpfs"))
        QVERIFY(QFile::remove(path + QStringLiteral(".filler")));
    if (fault == QLatin1String("devfull")) {
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(path + QStringLiteral(".kept"), path));
    }
    QCOMPARE(f.dataLogBytes(), before);
    f.log->WriteDataLog(QString());
    const QByteArray after = f.dataLogBytes();
    QVERIFY(after.startsWith(before));
    const QByteArray added = after.mid(before.size());
    QVERIFY2(QRegularExpression(QStringLiteral("^14\\.12\\.25 10:33:00 +21\\.5\\S* *\\r\\n$"))
                 .match(QString::fromLatin1(added))
                 .hasMatch(),
             added.constData());
}
