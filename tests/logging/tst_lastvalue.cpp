#include "LastValueFiles.h"
#include "LogFixture.h"
#include "tst_logging.h"

#include <QDir>
#include <QtTest>

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

void TestLogging::lastValueContent_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("unixTime");
    QTest::addColumn<float>("value");
    QTest::addColumn<QByteArray>("content");
    const QLocale c = QLocale::c();
    QTest::newRow("value") << c << false << 23.5f << QByteArray("23.5");
    QTest::newRow("with time stamp") << c << true << 23.5f << QByteArray("1734172380 23.5");
    QTest::newRow("regional decimal comma")
        << QLocale(QLocale::German, QLocale::Germany) << false << 23.5f << QByteArray("23,5");
    QTest::newRow("four decimals") << c << false << -0.0625f << QByteArray("-0.0625");
    QTest::newRow("whole value") << c << false << 21.0f << QByteArray("21");
}

void TestLogging::lastValueContent() {
    QFETCH(QLocale, locale);
    QFETCH(bool, unixTime);
    QFETCH(float, value);
    QFETCH(QByteArray, content);
    LogFixture f(locale);
    f.clock = QDateTime(QDate(2024, 12, 14), QTime(10, 33, 0));
    f.options.LogDecimalSeparator = QStringLiteral("!"); // the data log's option, not used here
    const int d = f.addDevice(DeviceRecord::FamilyDS18B20, 20.0f);
    DeviceRecord& device = f.devices[static_cast<std::size_t>(d)];
    device.Rom = {0x28, 0x1F, 0x6A, 0x3B, 0x02, 0x00, 0x00, 0x9C, 0};
    device.SaveLastValue = true;
    device.LastValueUnixTime = unixTime;
    QVERIFY(QDir().mkpath(f.log->lastValues().folder()));

    f.log->WriteLastValue(d, value);
    QCOMPARE(readFile(f.home.file(QStringLiteral("Logs/LastValues/281F6A3B0200009C.txt"))), content);
    QVERIFY(f.events().isEmpty());
}

void TestLogging::lastValueLeavesNoRemains() {
    LogFixture f;
    const int d = f.addDevice(DeviceRecord::FamilyDS18B20, 20.0f);
    const int other = f.addDevice(DeviceRecord::FamilyDS18B20, 20.0f);
    f.devices[static_cast<std::size_t>(d)].SaveLastValue = true;
    QVERIFY(QDir().mkpath(f.options.LogFileDir));
    const QString path = f.log->lastValues().filePath(f.devices[static_cast<std::size_t>(d)]);

    // The first write makes the folder and says so.
    f.log->WriteLastValue(d, 5.0f);
    QCOMPARE(readFile(path), QByteArray("5"));
    QCOMPARE(f.events().size(), 1);
    QVERIFY(f.events().first().contains(QStringLiteral(" - Создание директории лог-файла LastValues (0) ")));

    for (const auto& [value, text] : {std::pair{23.5f, "23.5"}, {-10.125f, "-10.125"}, {5.0f, "5"}}) {
        f.log->WriteLastValue(d, value);
        QCOMPARE(readFile(path), QByteArray(text));
    }
    // A device without SaveLastValue keeps no file.
    f.log->WriteLastValue(other, 23.5f);
    QCOMPARE(readFile(f.log->lastValues().filePath(f.devices[static_cast<std::size_t>(other)])),
             QByteArray("<missing>"));
    QCOMPARE(f.events().size(), 1);
}

void TestLogging::localUnixTime_data() {
    QTest::addColumn<QDateTime>("local");
    QTest::addColumn<double>("expected");
    QTest::newRow("leap day") << QDateTime(QDate(2024, 2, 29), QTime(0, 0)) << 1709164800.0;
    QTest::newRow("after the leap day") << QDateTime(QDate(2024, 3, 1), QTime(0, 0)) << 1709251200.0;
    QTest::newRow("example") << QDateTime(QDate(2024, 12, 14), QTime(10, 33, 0)) << 1734172380.0;
    QTest::newRow("start") << QDateTime(QDate(1970, 1, 1), QTime(0, 0)) << 0.0;
}

void TestLogging::localUnixTime() {
    QFETCH(QDateTime, local);
    QFETCH(double, expected);
    LogFixture f;
    f.clock = local;
    QCOMPARE(f.log->LocalUnixTime(), expected);
}

void TestLogging::localUnixTimeMatchesCalendar() {
    const QTime t(12, 34, 56);
    for (int year = 1970; year <= 2099; ++year) {
        for (const QDate& date :
             {QDate(year, 1, 1), QDate(year, 2, 28), QDate(year, 2, 29), QDate(year, 3, 1), QDate(year, 12, 31)}) {
            if (!date.isValid())
                continue;
            const auto utc = static_cast<double>(QDateTime(date, t, Qt::UTC).toSecsSinceEpoch());
            QCOMPARE(LastValueFiles::LocalUnixTime(date, t), utc);
        }
    }
}
