#include "Cp1251.h"
#include "DataLog.h"
#include "EventList.h"
#include "FileErrorLog.h"
#include "LastValueFiles.h"
#include "LogFileWriter.h"
#include "LogFixture.h"
#include "NativeLogFile.h"
#include "tst_logging.h"

#include <QDir>
#include <QtTest>

#include <cerrno>

namespace {

// Lines of the given length (CR LF included), each with its own number.
QByteArray numberedLines(int count, int length) {
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += QByteArray::number(i).rightJustified(length - 2, '.') + "\r\n";
    return out;
}

} // namespace

void TestLogging::trimming_data() {
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<int>("newLength");
    QTest::addColumn<int>("dropped"); // bytes of old text dropped from the front
    const QByteArray thousand = numberedLines(40, 25);
    QTest::newRow("1000 + 30 > 1025.024: first line dropped") << qint64(1024) << thousand << 30 << 25;
    QTest::newRow("1000 + 25 = 1025 fits") << qint64(1024) << thousand << 25 << 0;
    QTest::newRow("1000 + 26 is over") << qint64(1024) << thousand << 26 << 25;
    // A file already far over a lowered limit keeps no more than the limit of old text.
    QTest::newRow("several lines") << qint64(1024) << numberedLines(48, 25) << 30 << 200;
    QTest::newRow("no limit") << qint64(0) << thousand << 30 << 0;
    // Without a line break in the old text all of it goes, but never the new line.
    QTest::newRow("old text without line breaks") << qint64(1024) << QByteArray(1100, 'x') << 30 << 1100;
}

void TestLogging::trimming() {
    QFETCH(qint64, limit);
    QFETCH(QByteArray, old);
    QFETCH(int, newLength);
    QFETCH(int, dropped);
    TempHome home;
    LogStamp stamp;
    EventList events(stamp, QLocale::c());
    FileErrorLog errors(events, home.path());
    LogFileWriter writer(errors, home.path(), std::make_unique<ManualRetryScheduler>());
    QVERIFY(home.write(QStringLiteral("orvalis.log"), old));

    const QByteArray text = QByteArray(newLength - 2, 'n') + "\r\n";
    writer.write({LogWrite::Kind::DataLog, home.file(QStringLiteral("orvalis.log")), home.path(), text, limit});

    QCOMPARE(home.read(QStringLiteral("orvalis.log")), old.mid(dropped) + text);
    QVERIFY(events.lines().isEmpty());
    QVERIFY(!writer.hasPending());
}

void TestLogging::busyFileRetries_data() {
    QTest::addColumn<bool>("lastValue");
    QTest::addColumn<int>("releaseAt"); // the attempt that finds the file free; 0: never
    QTest::addColumn<QStringList>("reports");
    const auto report = [](const char* what, std::uint32_t code, int attempt) {
        return FileErrorLog::reportText(QString::fromUtf8(what), code, static_cast<std::int16_t>(attempt));
    };
    QTest::newRow("never free") << false << 0 << QStringList{report("Ошибка записи лог-файла", EWOULDBLOCK, 20)};
    QTest::newRow("free at attempt 5") << false << 5 << QStringList();
    QTest::newRow("free at attempt 10") << false << 10 << QStringList();
    QTest::newRow("free at attempt 11") << false << 11 << QStringList{report("Запись в лог-файл", 0, 11)};
    QTest::newRow("free at attempt 20") << false << 20 << QStringList{report("Запись в лог-файл", 0, 20)};
    QTest::newRow("last value never free") << true << 0
                                           << QStringList{report("Ошибка записи лог-файла LastValues", EWOULDBLOCK, 20),
                                                          report("Incomplete LOG write LastValues", EWOULDBLOCK, 0)};
    QTest::newRow("last value free at attempt 12")
        << true << 12 << QStringList{report("Запись в лог-файл LastValues", 0, 12)};
}

void TestLogging::busyFileRetries() {
    QFETCH(bool, lastValue);
    QFETCH(int, releaseAt);
    QFETCH(QStringList, reports);
    LogFixture f;
    const int d = f.addDevice(DeviceRecord::FamilyDS18B20, 23.5f, false);
    f.devices[static_cast<std::size_t>(d)].SaveLastValue = true;
    QVERIFY(QDir().mkpath(f.log->lastValues().folder()));
    const QString path =
        lastValue ? f.log->lastValues().filePath(f.devices[static_cast<std::size_t>(d)]) : f.dataLogPath();
    const QByteArray content = lastValue ? QByteArray("23.5") : QByteArray("14.12.25 10:33:00  Load\r\n");
    // Another writer holds the file.
    auto holder = std::make_unique<NativeLogFile>();
    QCOMPARE(holder->open(path), 0u);

    if (lastValue)
        f.log->WriteLastValue(d, 23.5f);
    else
        f.log->WriteDataLog(QStringLiteral("Load"));
    int attempt = 1;
    while (!f.scheduler->due.isEmpty()) {
        if (++attempt == releaseAt)
            holder.reset();
        f.scheduler->runDue();
    }

    const int expectedAttempts = releaseAt == 0 ? LogFileWriter::MaxAttempts : releaseAt;
    QCOMPARE(attempt, expectedAttempts);
    QCOMPARE(f.scheduler->delays, QList<int>(expectedAttempts - 1, LogFileWriter::RetryDelayMs));
    QStringList expectedEvents;
    for (const QString& r : reports)
        expectedEvents << f.eventPrefix() + r;
    QCOMPARE(f.events(), expectedEvents);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), releaseAt == 0 ? QByteArray() : content);

    // The next call starts afresh.
    holder.reset();
    if (lastValue)
        f.log->WriteLastValue(d, 23.5f);
    else
        f.log->WriteDataLog(QStringLiteral("Load"));
    QVERIFY(f.scheduler->due.isEmpty());
    file.seek(0);
    QVERIFY(file.readAll().endsWith(content));
}

void TestLogging::busyFileKeepsOrderAndNewestValue() {
    LogFixture f;
    const int d = f.addDevice(DeviceRecord::FamilyDS18B20, 20.0f);
    f.devices[static_cast<std::size_t>(d)].SaveLastValue = true;
    QVERIFY(QDir().mkpath(f.log->lastValues().folder()));
    const QString valuePath = f.log->lastValues().filePath(f.devices[static_cast<std::size_t>(d)]);
    auto logHolder = std::make_unique<NativeLogFile>();
    auto valueHolder = std::make_unique<NativeLogFile>();
    QCOMPARE(logHolder->open(f.dataLogPath()), 0u);
    QCOMPARE(valueHolder->open(valuePath), 0u);

    f.options.LogFixedWidth = false;
    f.log->WriteDataLog(QStringLiteral("Load"));
    f.log->WriteLastValue(d, 21.5f);
    f.log->WriteDataLog(QString());
    f.log->WriteLastValue(d, 22.0f);
    f.log->WriteDataLog(QStringLiteral("Stop"));
    // Later texts join the waiting ones instead of waiting on their own.
    QCOMPARE(f.scheduler->due.size(), 2);

    logHolder.reset();
    valueHolder.reset();
    QVERIFY(f.scheduler->runDue());
    QVERIFY(!f.scheduler->runDue());
    QCOMPARE(f.dataLogBytes(), QByteArray("14.12.25;10:33:00;Load\r\n14.12.25;10:33:00;20.0\xB0\r\n"
                                          "14.12.25;10:33:00;Stop\r\n"));
    QFile value(valuePath);
    QVERIFY(value.open(QIODevice::ReadOnly));
    QCOMPARE(value.readAll(), QByteArray("22"));
    QVERIFY(f.events().isEmpty());
}

void TestLogging::finishPendingWrites_data() {
    QTest::addColumn<bool>("stillBusy");
    QTest::newRow("file freed") << false;
    QTest::newRow("file still busy") << true;
}

void TestLogging::finishPendingWrites() {
    QFETCH(bool, stillBusy);
    LogFixture f;
    QVERIFY(QDir().mkpath(f.options.LogFileDir));
    auto holder = std::make_unique<NativeLogFile>();
    QCOMPARE(holder->open(f.dataLogPath()), 0u);
    f.log->WriteDataLog(QStringLiteral("Unload"));
    if (!stillBusy)
        holder.reset();

    // At the end no event loop runs the retries: they run at once, waiting in between.
    f.log->finishPendingWrites();
    QCOMPARE(f.events().isEmpty(), !stillBusy);
    if (stillBusy) {
        QCOMPARE(f.scheduler->waits, QList<int>(LogFileWriter::MaxAttempts - 1, LogFileWriter::RetryDelayMs));
        QVERIFY(f.events().first().endsWith(QStringLiteral(" TryCounter=20")));
        QCOMPARE(f.dataLogBytes(), QByteArray());
    } else {
        QCOMPARE(f.scheduler->waits, QList<int>{LogFileWriter::RetryDelayMs});
        QCOMPARE(f.dataLogBytes(), QByteArray("14.12.25 10:33:00  Unload\r\n"));
    }
    // Retries still scheduled find nothing left to do.
    while (f.scheduler->runDue()) {
    }
    QCOMPARE(f.events().size(), stillBusy ? 1 : 0);
}

void TestLogging::unreachableFolderGivesUpAtOnce_data() {
    QTest::addColumn<bool>("lastValue");
    QTest::addColumn<QStringList>("reports");
    QTest::newRow("data log") << false
                              << QStringList{FileErrorLog::reportText(QStringLiteral("Создание директории лог-файла"),
                                                                      ENOENT, 10)};
    QTest::newRow("last value")
        << true
        << QStringList{FileErrorLog::reportText(QStringLiteral("Создание директории лог-файла LastValues"), ENOENT, 10),
                       FileErrorLog::reportText(QStringLiteral("Incomplete LOG write LastValues"), ENOENT, 0)};
}

void TestLogging::unreachableFolderGivesUpAtOnce() {
    QFETCH(bool, lastValue);
    QFETCH(QStringList, reports);
    LogFixture f;
    // The log folder's parent is missing too, so the one folder level cannot be made.
    f.options.LogFileDir = f.home.file(QStringLiteral("missing/Logs/"));
    const int d = f.addDevice(DeviceRecord::FamilyDS18B20, 20.0f);
    f.devices[static_cast<std::size_t>(d)].SaveLastValue = true;
    if (lastValue)
        f.log->WriteLastValue(d, 23.5f);
    else
        f.log->WriteDataLog(QStringLiteral("Load"));

    QStringList expected;
    for (const QString& report : reports)
        expected << f.eventPrefix() + report;
    QCOMPARE(f.events(), expected);
    // No waiting: every attempt met a missing path.
    QVERIFY(f.scheduler->due.isEmpty());
    QVERIFY(!QFileInfo::exists(f.home.file(QStringLiteral("missing"))));
}
