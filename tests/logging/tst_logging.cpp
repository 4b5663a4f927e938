#include "tst_logging.h"

#include "Cp1251.h"
#include "DateTimePattern.h"
#include "EventList.h"
#include "FileErrorLog.h"
#include "LogFixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <cerrno>
#include <cstring>

void TestLogging::datePatterns_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("expected");
    const QDateTime m(QDate(2025, 12, 14), QTime(10, 33, 7));
    const QDateTime early(QDate(2005, 1, 2), QTime(3, 4, 5));
    QTest::newRow("dd.mm.yy") << "dd.mm.yy" << m << "14.12.25";
    QTest::newRow("dd.mm.yyyy") << "dd.mm.yyyy" << m << "14.12.2025";
    QTest::newRow("hh:mm:ss") << "hh:mm:ss" << m << "10:33:07";
    QTest::newRow("hh:mm") << "hh:mm" << m << "10:33";
    QTest::newRow("yyyymmdd") << "yyyymmdd" << m << "20251214";
    QTest::newRow("ddmmyy") << "ddmmyy" << m << "141225";
    QTest::newRow("leading zeros") << "dd.mm.yy hh:mm:ss" << early << "02.01.05 03:04:05";
    QTest::newRow("mm right after hh is minutes") << "hhmm" << early << "0304";
    QTest::newRow("mm after ss is the month") << "ss:mm" << m << "07:12";
    QTest::newRow("upper case codes") << "DD.MM.YYYY HH:MM" << m << "14.12.2025 10:33";
    QTest::newRow("other letters copied") << "d/m/y h:n:s tt yyy" << m << "d/m/y h:n:s tt 25y";
}

void TestLogging::datePatterns() {
    QFETCH(QString, pattern);
    QFETCH(QDateTime, moment);
    QFETCH(QString, expected);
    QCOMPARE(DateTimePattern::format(moment, pattern), expected);
}

void TestLogging::eventLineFormat_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QTime>("stampTime");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("expected");
    const QTime t(10, 33, 0);
    const QTime morning(9, 5, 3);
    QTest::newRow("start") << QLocale::c() << t << " - Начато наблюдение"
                           << "14.12.25; 10:33:00 - Начато наблюдение";
    QTest::newRow("no event") << QLocale::c() << t << ""
                              << "14.12.25; 10:33:00";
    QTest::newRow("hour without leading zero")
        << QLocale(QLocale::English, QLocale::UnitedStates) << morning << " - Программа загружена"
        << "14.12.25; 9:05:03 AM - Программа загружена";
    QTest::newRow("hour with leading zero") << QLocale(QLocale::German, QLocale::Germany) << morning << " - x"
                                            << "14.12.25; 09:05:03 - x";
}

void TestLogging::eventLineFormat() {
    QFETCH(QLocale, locale);
    QFETCH(QTime, stampTime);
    QFETCH(QString, event);
    QFETCH(QString, expected);
    LogStamp stamp;
    stamp.set(QDateTime(QDate(2025, 12, 14), stampTime));
    EventList list(stamp, locale);
    list.UpdateLog(event);
    QCOMPARE(list.lines(), QStringList{expected});
    QCOMPARE(list.currentText(), expected);
}

void TestLogging::eventListKeepsFiftyLines() {
    LogStamp stamp;
    stamp.set(QDateTime(QDate(2025, 12, 14), QTime(10, 33, 0)));
    EventList list(stamp, QLocale::c());
    QSignalSpy shown(&list, &EventList::currentTextChanged);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    for (int i = 1; i <= 51; ++i)
        list.UpdateLog(QStringLiteral(" - event %1").arg(i));

    QCOMPARE(list.rowCount(), EventList::MaxLines);
    QCOMPARE(list.lines().first(), QStringLiteral("14.12.25; 10:33:00 - event 2"));
    QCOMPARE(list.lines().last(), QStringLiteral("14.12.25; 10:33:00 - event 51"));
    QCOMPARE(list.data(list.index(49)).toString(), list.lines().last());
    QCOMPARE(removed.count(), 1);
    QCOMPARE(shown.count(), 51);
    QCOMPARE(shown.last().at(0).toString(), list.currentText());

    // Without a new stamp, later events keep the time of the last one set.
    list.UpdateLog(QStringLiteral(" - later"));
    QCOMPARE(list.currentText(), QStringLiteral("14.12.25; 10:33:00 - later"));
    QCOMPARE(list.rowCount(), EventList::MaxLines);
}

void TestLogging::reportTextAndErrorLogLine_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<uint>("code");
    QTest::addColumn<int>("attempt");
    QTest::addColumn<QString>("expected");
    const auto systemText = [](int code) { return QString::fromLocal8Bit(std::strerror(code)); };
    QTest::newRow("open failed") << "Ошибка записи лог-файла" << 13u << 20
                                 << " - Ошибка записи лог-файла (13) " + systemText(13) + " TryCounter=20";
    QTest::newRow("opened late") << "Запись в лог-файл" << 0u << 11
                                 << " - Запись в лог-файл (0) " + systemText(0) + " TryCounter=11";
    QTest::newRow("code without a system text") << "Incomplete LOG write LastValues" << 999999u << 0
                                                << " - Incomplete LOG write LastValues (999999)  TryCounter=0";
}

void TestLogging::reportTextAndErrorLogLine() {
    QFETCH(QString, what);
    QFETCH(uint, code);
    QFETCH(int, attempt);
    QFETCH(QString, expected);
    LogFixture f;
    // The event list shows the stamp, the file the moment of writing.
    f.clock = QDateTime(QDate(2025, 12, 14), QTime(10, 33, 20));
    f.log->ReportFileError(what, code, static_cast<std::int16_t>(attempt));
    f.log->ReportFileError(what, code, static_cast<std::int16_t>(attempt));

    QCOMPARE(f.events(), QStringList({f.eventPrefix() + expected, f.eventPrefix() + expected}));
    const QByteArray line = Cp1251::encode(QString(QStringLiteral("14.12.25, 10:33:20") + expected + "\r\n"));
    QCOMPARE(f.errorLogBytes(), line + line);
    QVERIFY(!f.errorLogBytes().contains("\xD0")); // Windows-1251, not UTF-8
}

void TestLogging::unwritableProgramFolder() {
    LogFixture plain;
    // A regular file where the program folder should be: nothing can be created inside it, even by root.
    QVERIFY(plain.home.write(QStringLiteral("not-a-folder"), "x"));
    const QString folder = plain.home.file(QStringLiteral("not-a-folder"));
    LogFixture f(QLocale::c(), folder);
    f.options.LogFileDir = folder + QStringLiteral("/Logs/");

    f.log->ReportFileError(QStringLiteral("Ошибка записи лог-файла"), 5, 20);
    QCOMPARE(f.events().size(), 1);
    QVERIFY(f.events().first().endsWith(QStringLiteral(" TryCounter=20")));

    // The data log below it fails with "not a directory": retried, then reported and dropped.
    f.log->WriteDataLog(QStringLiteral("Load"));
    while (f.scheduler->runDue()) {
    }
    QCOMPARE(f.events().size(), 2);
    QVERIFY(f.events().last().contains(QStringLiteral(" - Ошибка записи лог-файла (%1) ").arg(ENOTDIR)));
    QVERIFY(f.events().last().endsWith(QStringLiteral(" TryCounter=20")));
    QCOMPARE(f.scheduler->delays.size(), 19);
    QCOMPARE(plain.home.read(QStringLiteral("not-a-folder")), QByteArray("x"));
}

QTEST_GUILESS_MAIN(TestLogging)
