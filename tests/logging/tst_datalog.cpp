/*
 * Checks the text that the data log writes, down to the exact bytes, padding and line ends. Most
 * tests fill the options, objects and devices of a fixture, call WriteDataLog with an event word
 * or an empty string, and compare the whole file; an empty string asks for a data line, and
 * "Start" can also bring a title line. The tests of cells, identifiers and columns go straight to
 * DataLogColumns and need no file. Cached cell texts are compared with freshly formatted ones.
 * Fixtures and options are local to a test run, so no row depends on an earlier one.
 */
#include "Cp1251.h"
#include "DataLog.h"
#include "DataLogCellCache.h"
#include "DataLogColumns.h"
#include "DataLogLayout.h"
#include "FileErrorLog.h"
#include "LogFixture.h"
#include "tst_logging.h"

#include <QDir>
#include <QtTest>

namespace {

// The two device sets of the examples.
enum class Scenario {
    ThreeDevices,     // DS18B20 no. 1 at 23.5, DS18S20 no. 2 at -0.5, DS18S20 no. 3 disabled; one decimal
    ObjectAndDevice4, // object 1 at 21.25 / 45.0, DS18B20 no. 4 at -502 / no value; two decimals
};

// Changes only what the examples depend on; the other options keep the fixture's defaults. It must
// run before the first WriteDataLog, since the tables are read when a line is built.
void setUp(LogFixture& f, Scenario scenario) {
    if (scenario == Scenario::ThreeDevices) {
        f.options.setRoundTo(1);
        f.addDevice(DeviceRecord::FamilyDS18B20, 23.5f);
        f.addDevice(DeviceRecord::FamilyDS18S20, -0.5f);
        const int off = f.addDevice(DeviceRecord::FamilyDS18S20, 19.0f);
        // The reading of 19.0 is an ordinary one, so the expected "Off" can come from this flag
        // alone.
        f.devices[static_cast<std::size_t>(off)].Enabled = false;
        return;
    }
    f.options.setRoundTo(2);
    f.objects[1].LogTemperature = true;
    f.objects[1].LogHumidity = true;
    f.objects[1].Temperature = 21.25f;
    f.objects[1].Humidity = 45.0f;
    // These three are not logged but still take the numbers 1 to 3, which makes the next device
    // DS28_004. They must leave no column in the expected lines.
    for (int i = 0; i < 3; ++i)
        f.addDevice(DeviceRecord::FamilyDS18B20, 20.0f, false);
    // One device gives two columns here. -502 is an error code that LogWriteErrVal turns from
    // "Err" into "-502", while the humidity of -500 stays "Err" under both settings.
    const int d = f.addDevice(DeviceRecord::FamilyDS18B20, -502.0f);
    f.devices[static_cast<std::size_t>(d)].LogHumidity = true;
    f.devices[static_cast<std::size_t>(d)].Humidity = -500.0f;
}

// Ends every line with CR LF, the last one too, so a missing final line end fails the comparison.
// The literals are taken as raw Windows-1251 bytes. In new rows, keep hex digits from directly
// following "\xB0", because C++ would read them as part of the escape.
QByteArray lines(std::initializer_list<const char*> list) {
    QByteArray out;
    for (const char* line : list)
        out += QByteArray(line) + "\r\n";
    return out;
}

} // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template, which has to
// be done at global scope.
Q_DECLARE_METATYPE(Scenario)

void TestLogging::exampleBlocks_data() {
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<bool>("fixedWidth");
    QTest::addColumn<bool>("infostrings");
    QTest::addColumn<bool>("errVal");
    // Each entry becomes one WriteDataLog call, in order, on the same file; "" stands for a data
    // line.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QByteArray>("expected");

    // "\xB0" is the degree sign of Windows-1251.
    QTest::newRow("fixed width, symbols, Off")
        << Scenario::ThreeDevices << true << true << false << QStringList{"Start", "", "Stop"}
        << lines({"14.12.25 10:33:00  Start", "14.12.25 10:33:00  DS28_001 DS10_002 DS10_003",
                  "14.12.25 10:33:00     23.5\xB0    -0.5\xB0      Off", "14.12.25 10:33:00  Stop"});
    // Separated values carry no padding: "Off" follows its separator directly, where the
    // fixed-width row above has six blanks before it to fill nine characters.
    QTest::newRow("separated") << Scenario::ThreeDevices << false << true << false << QStringList{"Start", ""}
                               << lines({"14.12.25;10:33:00;Start", "14.12.25;10:33:00;DS28_001;DS10_002;DS10_003",
                                         "14.12.25;10:33:00;23.5\xB0;-0.5\xB0;Off"});
    // "Start" gives only the title line here, because infostrings are off. With two decimals a
    // field is 10 characters wide: after the blank behind the time, "21.25°" gets four more blanks
    // and "45.0%" five.
    QTest::newRow("fixed width, objects, two decimals, Err")
        << Scenario::ObjectAndDevice4 << true << false << false << QStringList{"Start", ""}
        << lines({"14.12.25 10:33:00    OBJ_001   OBJ_001  DS28_004  DS28_004",
                  "14.12.25 10:33:00     21.25\xB0     45.0%       Err       Err"});
    // Only the temperature code changes: "-502" replaces "Err" and is still right-aligned in its
    // 10 characters. The missing humidity remains "Err".
    QTest::newRow("fixed width, LogWriteErrVal")
        << Scenario::ObjectAndDevice4 << true << false << true << QStringList{""}
        << lines({"14.12.25 10:33:00     21.25\xB0     45.0%      -502       Err"});
    // The blank in front of OBJ_001 belongs to the identifier, so it stays even where fields are
    // not padded.
    QTest::newRow("separated, objects") << Scenario::ObjectAndDevice4 << false << false << false
                                        << QStringList{"Start", ""}
                                        << lines({"14.12.25;10:33:00; OBJ_001; OBJ_001;DS28_004;DS28_004",
                                                  "14.12.25;10:33:00;21.25\xB0;45.0%;Err;Err"});
}

void TestLogging::exampleBlocks() {
    QFETCH(Scenario, scenario);
    QFETCH(bool, fixedWidth);
    QFETCH(bool, infostrings);
    QFETCH(bool, errVal);
    QFETCH(QStringList, events);
    QFETCH(QByteArray, expected);
    LogFixture f;
    setUp(f, scenario);
    f.options.LogFixedWidth = fixedWidth;
    f.options.LogSaveInfostrings = infostrings;
    f.options.LogWriteErrVal = errVal;
    for (const QString& event : events)
        f.log->WriteDataLog(event);
    // Compares raw bytes rather than decoded text, so the encoding of the degree sign is checked
    // as well.
    QCOMPARE(f.dataLogBytes(), expected);
    QCOMPARE(f.dataLogPath(), QDir(f.home.path()).filePath(QStringLiteral("Logs/orvalis.log")));
}

// W is the field width of the data columns. An event word starts where the first 8-character
// identifier would start: one blank after the time plus W - 8 more. That makes 2 blanks for W = 9
// and 5 for W = 12.
void TestLogging::eventWordPosition_data() {
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("writeDate");
    QTest::addColumn<QString>("timePattern");
    QTest::addColumn<QString>("eventLine");
    QTest::addColumn<QString>("dataLine");
    QTest::newRow("W = 9") << 1 << true << "hh:mm:ss"
                           << "14.12.25 10:33:00  Stop"
                           << "14.12.25 10:33:00     23.5°";
    QTest::newRow("W = 12") << 4 << true << "hh:mm:ss"
                            << "14.12.25 10:33:00     Stop"
                            << "14.12.25 10:33:00     23.5000°";
    // Without the date the line starts directly with the time, and the blanks after the time stay
    // the same. 23.5 becomes "24°" with no decimals, so the value gets 1 + 6 blanks in a field of
    // 9.
    QTest::newRow("W = 9 without date") << 0 << false << "hh:mm:ss"
                                        << "10:33:00  Stop"
                                        << "10:33:00       24°";
    QTest::newRow("W = 12 without date") << 4 << false << "hh:mm:ss"
                                         << "10:33:00     Stop"
                                         << "10:33:00     23.5000°";
    // The shorter time is not padded to its usual length; the word and the value simply move left
    // with it.
    QTest::newRow("W = 9, short time") << 1 << true << "hh:mm"
                                       << "14.12.25 10:33  Stop"
                                       << "14.12.25 10:33     23.5°";
}

void TestLogging::eventWordPosition() {
    QFETCH(int, decimals);
    QFETCH(bool, writeDate);
    QFETCH(QString, timePattern);
    QFETCH(QString, eventLine);
    QFETCH(QString, dataLine);
    LogFixture f;
    f.options.setRoundTo(decimals);
    f.options.LogWriteDate = writeDate;
    f.options.TimeForLogFormat = timePattern;
    f.addDevice(DeviceRecord::FamilyDS18B20, 23.5f);
    f.log->WriteDataLog(QStringLiteral("Stop"));
    f.log->WriteDataLog(QString());
    QCOMPARE(Cp1251::decode(f.dataLogBytes()), eventLine + "\r\n" + dataLine + "\r\n");
}

// Infostrings decide whether the event word is written and titles whether "Start" adds the
// identifiers. Neither setting affects a data line, and titles have no effect on the other event
// words tested here.
void TestLogging::whatACallWrites_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("infostrings");
    QTest::addColumn<bool>("titles");
    QTest::addColumn<QString>("expected");
    const QString data = "14.12.25;10:33:00;23.5°\r\n";
    const QString title = "14.12.25;10:33:00;DS28_001\r\n";
    QTest::newRow("data line, no infostrings or titles") << "" << false << false << data;
    // The order matters: the event line comes first and the title line after it, both from a
    // single call.
    QTest::newRow("Start, both") << "Start" << true << true << "14.12.25;10:33:00;Start\r\n" + title;
    QTest::newRow("Start, infostrings") << "Start" << true << false << "14.12.25;10:33:00;Start\r\n";
    QTest::newRow("Start, titles") << "Start" << false << true << title;
    QTest::newRow("Start, neither") << "Start" << false << false << "";
    QTest::newRow("Load") << "Load" << true << true << "14.12.25;10:33:00;Load\r\n";
    // Titles are on, yet nothing is written, because this event brings no title line.
    QTest::newRow("Unload without infostrings") << "Unload" << false << true << "";
    QTest::newRow("Stop") << "Stop" << true << false << "14.12.25;10:33:00;Stop\r\n";
}

void TestLogging::whatACallWrites() {
    QFETCH(QString, event);
    QFETCH(bool, infostrings);
    QFETCH(bool, titles);
    QFETCH(QString, expected);
    LogFixture f;
    f.options.setRoundTo(1);
    f.options.LogFixedWidth = false;
    f.options.LogSaveInfostrings = infostrings;
    f.options.LogSaveTitles = titles;
    f.addDevice(DeviceRecord::FamilyDS18B20, 23.5f);
    f.log->WriteDataLog(event);
    // In the rows that expect nothing the file does not exist, so this comparison relies on
    // dataLogBytes() giving an empty array for a missing file.
    QCOMPARE(Cp1251::decode(f.dataLogBytes()), expected);
    // A call that writes nothing does not even create the file.
    QCOMPARE(QFileInfo::exists(f.dataLogPath()), !expected.isEmpty());
}

void TestLogging::valueTexts_data() {
    QTest::addColumn<bool>("humidity");
    // Qt Test checks the type of each value against its column at run time, so the numbers need
    // their f suffix; a plain 21.25 is a double and would abort the test.
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("symbols");
    QTest::addColumn<bool>("errVal");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("placement");
    const QLocale c = QLocale::c();
    const QLocale comma(QLocale::German, QLocale::Germany);
    // The column holds int, so the enumerators are converted here and the cell's placement is
    // converted again for the comparison.
    const int value = int(DataLogPlacement::Value);
    const int symbol = int(DataLogPlacement::ValueWithSymbol);
    const int mark = int(DataLogPlacement::Mark);
    const int code = int(DataLogPlacement::Code);
    QTest::newRow("decimal separator, two decimals")
        << false << 21.25f << true << 2 << "," << true << false << c << "21,25°" << symbol;
    QTest::newRow("no decimals: separator not used")
        << false << 21.25f << true << 0 << "," << true << false << c << "21°" << symbol;
    // An empty separator leaves the sign of the locale alone, here the German comma. The next row
    // sets "." and must replace that comma.
    QTest::newRow("regional decimal sign kept")
        << false << 23.5f << true << 1 << "" << true << false << comma << "23,5°" << symbol;
    QTest::newRow("regional decimal sign replaced")
        << false << 23.5f << true << 1 << "." << true << false << comma << "23.5°" << symbol;
    // -0.125 is exact in binary and so a true tie at two decimals. Rounding half to even would
    // give "-0.12"; the log writes "-0.13".
    QTest::newRow("rounded half away from zero")
        << false << -0.125f << true << 2 << "" << false << false << c << "-0.13" << value;
    // The limit lies at -500: this value is still printed as a number, while -500 itself is
    // treated as a code in a row below.
    QTest::newRow("just above -500 is a value")
        << false << -499.5f << true << 1 << "" << true << false << c << "-499.5°" << symbol;
    // Humidity keeps one decimal whatever the setting says: with four decimals set, 45.04 still
    // becomes "45,0%". The decimal separator does apply to it.
    QTest::newRow("humidity, one decimal, separator")
        << true << 45.04f << true << 4 << "," << true << false << c << "45,0%" << symbol;
    QTest::newRow("humidity without symbol")
        << true << 45.0f << true << 4 << "" << false << false << c << "45.0" << value;
    QTest::newRow("temperature code") << false << -502.0f << true << 1 << "" << true << false << c << "Err" << mark;
    QTest::newRow("temperature code, LogWriteErrVal")
        << false << -502.0f << true << 1 << "" << true << true << c << "-502" << code;
    QTest::newRow("no value, LogWriteErrVal")
        << false << -500.0f << true << 1 << "" << true << true << c << "-500" << code;
    // LogWriteErrVal reaches temperatures only. Humidity keeps "Err" here and "Off" in the last
    // row, both placed as marks rather than codes.
    QTest::newRow("humidity code, LogWriteErrVal")
        << true << -502.0f << true << 1 << "" << true << true << c << "Err" << mark;
    QTest::newRow("disabled") << false << 20.0f << false << 1 << "" << true << false << c << "Off" << mark;
    // A disabled device is written as -999 and its reading of 20.0 is ignored, so the enabled flag
    // has to be looked at before the value.
    QTest::newRow("disabled, LogWriteErrVal")
        << false << 20.0f << false << 1 << "" << true << true << c << "-999" << code;
    QTest::newRow("disabled humidity, LogWriteErrVal")
        << true << 50.0f << false << 1 << "" << true << true << c << "Off" << mark;
}

void TestLogging::valueTexts() {
    QFETCH(bool, humidity);
    QFETCH(float, value);
    QFETCH(bool, enabled);
    QFETCH(int, decimals);
    QFETCH(QString, separator);
    QFETCH(bool, symbols);
    QFETCH(bool, errVal);
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(int, placement);
    Options options = Options::defaults(QStringLiteral("/tmp"));
    options.setRoundTo(decimals);
    options.LogDecimalSeparator = separator;
    options.LogWriteSymbols = symbols;
    options.LogWriteErrVal = errVal;
    const DataLogCell cell = humidity ? DataLogColumns::humidityCell(value, enabled, options, locale)
                                      : DataLogColumns::temperatureCell(value, enabled, options, locale);
    QCOMPARE(cell.text, text);
    QCOMPARE(int(cell.placement), placement);
    // The cache of the data lines gives the same cell on its first look-up (formatted) and on the next (kept).
    DataLogCellCache cache;
    // The look-ups take only a value and the enabled flag; the settings and the locale reach the
    // cache through this call, which therefore comes first.
    cache.prepare(options, locale);
    for (int k = 0; k < 2; ++k)
        QCOMPARE(humidity ? cache.humidity(value, enabled) : cache.temperature(value, enabled), cell);
}

// Values that keep wandering fill the cache past its bound; every text stays right across the clearing.
void TestLogging::keptValueTextsBounded() {
    // With four decimals each step of 0.0625 gets a temperature text of its own, for example "-40"
    // and "-39.9375" in digits, so an entry returned for the wrong value shows up.
    Options options = Options::defaults(QStringLiteral("/tmp"));
    options.setRoundTo(4);
    const QLocale comma(QLocale::German, QLocale::Germany);
    DataLogCellCache cache;
    cache.prepare(options, comma);
    // The second round asks for the same values again, whether their texts were kept or cleared in
    // the meantime.
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < 5000; ++k) {
            // Runs from -40 to 272.4375 in sixteenths, which a float holds exactly, so all 5000
            // values are distinct and both rounds ask for identical numbers.
            const float value = -40.0f + 0.0625f * float(k);
            QCOMPARE(cache.temperature(value, true), DataLogColumns::temperatureCell(value, true, options, comma));
            // Asks for the same number as the line above, so the cache has to keep temperatures
            // and humidities apart; otherwise a "°" text could come back for a "%" one.
            QCOMPARE(cache.humidity(value, true), DataLogColumns::humidityCell(value, true, options, comma));
        }
    }
}

// A data line reuses the value texts of earlier lines; each setting that shapes them, changed between two lines,
// must still reach the second. Every line is compared with one built afresh from the tables.
void TestLogging::keptValueTextsFollowSettings_data() {
    // The name selects a branch in the test. A name without a branch changes nothing, and the last
    // comparison then fails, because it expects a difference for every name that is not empty.
    QTest::addColumn<QString>("change");
    QTest::newRow("nothing") << "";
    QTest::newRow("decimals") << "decimals";
    QTest::newRow("decimal separator") << "separator";
    QTest::newRow("symbols") << "symbols";
    QTest::newRow("error values") << "errval";
    QTest::newRow("a value becomes a code") << "code";
    QTest::newRow("a device switched off") << "disabled";
}

void TestLogging::keptValueTextsFollowSettings() {
    QFETCH(QString, change);
    LogFixture f;
    f.options.setRoundTo(1);
    f.objects[1].LogTemperature = true;
    f.objects[1].LogHumidity = true;
    f.objects[1].Temperature = 20.0f;
    f.objects[1].Humidity = 20.0f; // the same number as a temperature and as a humidity
    const int a = f.addDevice(DeviceRecord::FamilyDS18B20, 20.0f);
    // Its text depends on the decimals beyond added zeros: -0.0625 is "-0.1" with one decimal and
    // "-0.063" with three.
    const int b = f.addDevice(DeviceRecord::FamilyDS18S20, -0.0625f);
    f.addDevice(DeviceRecord::FamilyDS18B20, 20.0f);
    f.addDevice(DeviceRecord::FamilyDS18B20, -502.0f); // "Err", or its code with LogWriteErrVal
    DataLog& log = f.log->dataLog();
    // Builds the line without the log's kept texts. It captures by reference and makes a new
    // layout on every call, so it follows each change to the options and tables; the log under
    // test has to use the C locale too for the two to agree.
    const auto fresh = [&] {
        const DataLogLayout layout(f.options, f.log->stamp().StampDate, f.log->stamp().StampTime);
        return Cp1251::encode(layout.dataLine(DataLogColumns::build(f.devices, f.objects, f.options, QLocale::c()))) +
               "\r\n";
    };
    // This first call fills the kept texts under the old settings. The second line must come from
    // the same DataLog object, or there would be nothing stale to catch.
    const QByteArray first = log.textFor(QString());
    QCOMPARE(first, fresh());
    if (change == QLatin1String("decimals"))
        f.options.setRoundTo(3);
    else if (change == QLatin1String("separator"))
        f.options.LogDecimalSeparator = QStringLiteral(",");
    else if (change == QLatin1String("symbols"))
        f.options.LogWriteSymbols = !f.options.LogWriteSymbols;
    else if (change == QLatin1String("errval"))
        f.options.LogWriteErrVal = !f.options.LogWriteErrVal;
    else if (change == QLatin1String("code"))
        f.devices[static_cast<std::size_t>(b)].Temperature = -502.0f;
    else if (change == QLatin1String("disabled"))
        f.devices[static_cast<std::size_t>(a)].Enabled = false;
    const QByteArray second = log.textFor(QString());
    QCOMPARE(second, fresh());
    // Each change shows in the line, so a text kept from the first line would be caught.
    QCOMPARE(second != first, !change.isEmpty());
}

// The two digits after "DS" are the family number in hexadecimal: 16 gives "DS10", 40 gives "DS28"
// and 129 gives "DS81".
void TestLogging::identifiers_data() {
    QTest::addColumn<int>("family"); // -1: an object
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    QTest::newRow("object 1") << -1 << 1 << " OBJ_001";
    // A fourth digit takes the place of the underscore, so the identifier stays 8 characters long.
    QTest::newRow("object 1234") << -1 << 1234 << " OBJ1234";
    QTest::newRow("DS18S20") << 16 << 2 << "DS10_002";
    QTest::newRow("DS18B20") << 40 << 4 << "DS28_004";
    QTest::newRow("DS2401") << 129 << 5 << "DS81_005";
    QTest::newRow("DS2406") << 18 << 6 << "DS12_006";
    QTest::newRow("other family") << 0x22 << 7 << "DS22_007";
    QTest::newRow("four digits") << 16 << 1234 << "DS101234";
}

void TestLogging::identifiers() {
    QFETCH(int, family);
    QFETCH(int, index);
    QFETCH(QString, expected);
    const QString id =
        family < 0 ? DataLogColumns::objectIdentifier(index) : DataLogColumns::deviceIdentifier(family, index);
    QCOMPARE(id, expected);
    // The title line relies on this fixed length: in a field of 9 an identifier leaves exactly one
    // blank between itself and its neighbour.
    QCOMPARE(id.size(), 8);
}

// Columns run object by object: first the object's own values, then its devices. Object 1 logs
// nothing itself and contributes device 2 only, so DS10_002 comes before everything of object 2
// although device 1 was added earlier.
void TestLogging::columnOrder() {
    LogFixture f;
    f.options.setRoundTo(1);
    f.options.LogWriteErrVal = true;
    const int second = f.addObject();
    f.objects[static_cast<std::size_t>(second)].LogTemperature = true;
    // Shows that an object's own temperature also follows LogWriteErrVal: the expected text is
    // "-503", not "Err".
    f.objects[static_cast<std::size_t>(second)].Temperature = -503.0f;
    f.addDevice(DeviceRecord::FamilyDS18B20, 1.0f, true, second);                  // 1
    f.addDevice(DeviceRecord::FamilyDS18S20, 2.0f, true, 1);                       // 2
    f.addDevice(DeviceRecord::FamilyDS18B20, 3.0f, false, second);                 // 3: not logged
    const int wet = f.addDevice(DeviceRecord::FamilyDS18B20, 4.0f, false, second); // 4: humidity only
    f.devices[static_cast<std::size_t>(wet)].LogHumidity = true;
    f.devices[static_cast<std::size_t>(wet)].Humidity = 55.5f;
    // The object's Devices list, not the table, gives the order of its devices.
    f.objects[static_cast<std::size_t>(second)].Devices = {0, 4, 3, 1};

    QStringList ids;
    QStringList texts;
    for (const DataLogColumn& column : DataLogColumns::build(f.devices, f.objects, f.options, QLocale::c())) {
        ids << column.identifier;
        texts << column.cell.text;
    }
    QCOMPARE(ids, QStringList({"DS10_002", " OBJ_002", "DS28_004", "DS28_001"}));
    QCOMPARE(texts, QStringList({"2.0°", "-503", "55.5%", "1.0°"}));
    // A data line's build and a title line's build give the same columns, each with its own part.
    const auto values = DataLogColumns::build(f.devices, f.objects, f.options, QLocale::c(), DataLogContent::Values);
    const auto titles =
        DataLogColumns::build(f.devices, f.objects, f.options, QLocale::c(), DataLogContent::Identifiers);
    // The sizes are compared before the loop, which uses one index for all four lists. A failed
    // QCOMPARE leaves the test, so the loop cannot run past the end of a shorter one.
    QCOMPARE(qsizetype(values.size()), texts.size());
    QCOMPARE(qsizetype(titles.size()), ids.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
        QCOMPARE(values[k].cell.text, texts[qsizetype(k)]);
        QCOMPARE(titles[k].identifier, ids[qsizetype(k)]);
    }
}

// Lines of many fields, some too wide for their field, in both layouts and for each decimals setting: the title
// and data lines as the log has always written them.
void TestLogging::wideLines_data() {
    QTest::addColumn<bool>("fixedWidth");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    // The field width is 9 for zero or one decimal and then grows by one for each further decimal,
    // to 12 for four. With no decimals, -0.0625 is written as "0°" without a minus sign.
    QTest::newRow("fixed, 0")
        << true << 0 << ""
        << QStringLiteral("14.12.25 10:33:00   OBJ_001  OBJ_001 DS28_001 DS10_002 DS28_003 DS28_004 DS10_005 DS10_005 "
                          "DS28_006 DS28_007 DS10_008 DS28_009 DS28_010 DS10_011 DS28_012\r\n"
                          "14.12.25 10:33:00      -12°   100.0%      24°       0°      85°     -55°     125°    45.1%  "
                          "    Err       0°     -10°   12346°      Err      Off       1°\r\n");
    QTest::newRow("fixed, 1, comma")
        << true << 1 << ","
        << QStringLiteral("14.12.25 10:33:00   OBJ_001  OBJ_001 DS28_001 DS10_002 DS28_003 DS28_004 DS10_005 DS10_005 "
                          "DS28_006 DS28_007 DS10_008 DS28_009 DS28_010 DS10_011 DS28_012\r\n"
                          "14.12.25 10:33:00    -12,3°   100,0%    23,5°    -0,1°    85,0°   -55,0°   124,9°    45,1%  "
                          "    Err     0,1°   -10,0° 12345,7°      Err      Off     1,5°\r\n");
    // -9.995 becomes "-10.00°" here but stays "-9.995°" with three decimals.
    QTest::newRow("fixed, 2")
        << true << 2 << ""
        << QStringLiteral("14.12.25 10:33:00    OBJ_001   OBJ_001  DS28_001  DS10_002  DS28_003  DS28_004  DS10_005  "
                          "DS10_005  DS28_006  DS28_007  DS10_008  DS28_009  DS28_010  DS10_011  DS28_012\r\n"
                          "14.12.25 10:33:00    -12.35°    100.0%    23.50°    -0.06°    85.00°   -55.00°   124.94°    "
                          " 45.1%       Err     0.05°   -10.00° 12345.68°       Err       Off     1.45°\r\n");
    QTest::newRow("fixed, 3")
        << true << 3 << ""
        << QStringLiteral(
               "14.12.25 10:33:00     OBJ_001    OBJ_001   DS28_001   DS10_002   DS28_003   DS28_004   DS10_005   "
               "DS10_005   DS28_006   DS28_007   DS10_008   DS28_009   DS28_010   DS10_011   DS28_012\r\n"
               "14.12.25 10:33:00    -12.345°     100.0%    23.500°    -0.063°    85.000°   -55.000°   124.938°      "
               "45.1%        Err     0.050°    -9.995° 12345.678°        Err        Off     1.450°\r\n");
    QTest::newRow("fixed, 4, comma")
        << true << 4 << ","
        << QStringLiteral(
               "14.12.25 10:33:00      OBJ_001     OBJ_001    DS28_001    DS10_002    DS28_003    DS28_004    DS10_005 "
               "   DS10_005    DS28_006    DS28_007    DS10_008    DS28_009    DS28_010    DS10_011    DS28_012\r\n"
               "14.12.25 10:33:00    -12,3450°      100,0%    23,5000°    -0,0625°    85,0000°   -55,0000°   124,9375° "
               "      45,1%         Err     0,0500°    -9,9950° 12345,6780°         Err         Off     1,4500°\r\n");
    QTest::newRow("separated, 0")
        << false << 0 << ""
        << QStringLiteral("14.12.25;10:33:00; OBJ_001; "
                          "OBJ_001;DS28_001;DS10_002;DS28_003;DS28_004;DS10_005;DS10_005;DS28_006;DS28_007;DS10_008;"
                          "DS28_009;DS28_010;DS10_011;DS28_012\r\n"
                          "14.12.25;10:33:00;-12°;100.0%;24°;0°;85°;-55°;125°;45.1%;Err;0°;-10°;12346°;Err;Off;1°\r\n");
    QTest::newRow("separated, 4, comma")
        << false << 4 << ","
        << QStringLiteral("14.12.25;10:33:00; OBJ_001; "
                          "OBJ_001;DS28_001;DS10_002;DS28_003;DS28_004;DS10_005;DS10_005;DS28_006;DS28_007;DS10_008;"
                          "DS28_009;DS28_010;DS10_011;DS28_012\r\n"
                          "14.12.25;10:33:00;-12,3450°;100,0%;23,5000°;-0,0625°;85,0000°;-55,0000°;124,9375°;45,1%;Err;"
                          "0,0500°;-9,9950°;12345,6780°;Err;Off;1,4500°\r\n");
}

void TestLogging::wideLines() {
    QFETCH(bool, fixedWidth);
    QFETCH(int, decimals);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    LogFixture f;
    f.options.setRoundTo(decimals);
    f.options.LogFixedWidth = fixedWidth;
    f.options.LogDecimalSeparator = separator;
    // With infostrings off and titles on, "Start" writes the title line alone, so the file holds
    // exactly two lines.
    f.options.LogSaveInfostrings = false;
    f.options.LogSaveTitles = true;
    f.objects[1].LogTemperature = true;
    f.objects[1].LogHumidity = true;
    f.objects[1].Temperature = -12.345f;
    // The float nearest to 99.95 lies slightly below it, yet "100.0%" is expected; -9.995 at two
    // decimals behaves the same way. A formatter that rounds the exact binary value would give
    // 99.9 and change the log.
    f.objects[1].Humidity = 99.95f;
    const float readings[] = {23.5f, -0.0625f, 85.0f,      -55.0f,   124.9375f, -502.0f,
                              0.05f, -9.995f,  12345.678f, -1234.5f, 19.0f,     1.45f};
    // Devices 2, 5, 8 and 11 are DS18S20, device 11 is switched off, and device 5 also logs
    // humidity. With the two values of the object this makes 15 columns.
    for (int i = 0; i < 12; ++i) {
        const int d =
            f.addDevice(i % 3 == 1 ? DeviceRecord::FamilyDS18S20 : DeviceRecord::FamilyDS18B20, readings[i], true, 1);
        f.devices[static_cast<std::size_t>(d)].Enabled = i != 10;
        if (i == 4) {
            f.devices[static_cast<std::size_t>(d)].LogHumidity = true;
            f.devices[static_cast<std::size_t>(d)].Humidity = 45.06f;
        }
    }
    f.log->WriteDataLog(QStringLiteral("Start"));
    f.log->WriteDataLog(QString());
    QCOMPARE(Cp1251::decode(f.dataLogBytes()), expected);
}

void TestLogging::dailyFileName_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("firstLine");
    const QDateTime day(QDate(2025, 12, 14), QTime(10, 33, 0));
    // In this pattern "mm" is the month, giving 1214. Qt's own date formats read "mm" as minutes,
    // so the pattern cannot be handed to them unchanged.
    QTest::newRow("yyyymmdd") << "yyyymmdd" << day << "20251214.log"
                              << "14.12.25 10:33:00  Load";
    QTest::newRow("ddmmyy") << "ddmmyy" << day << "141225.log"
                            << "14.12.25 10:33:00  Load";
    // The file follows today's date, the line keeps the stamp of the previous day.
    QTest::newRow("after midnight") << "yyyymmdd" << QDateTime(QDate(2025, 12, 15), QTime(0, 0, 5)) << "20251215.log"
                                    << "14.12.25 10:33:00  Load";
}

void TestLogging::dailyFileName() {
    QFETCH(QString, pattern);
    QFETCH(QDateTime, now);
    QFETCH(QString, fileName);
    QFETCH(QString, firstLine);
    LogFixture f;
    f.options.LogFixedFileName = false;
    f.options.LogFixedNameFormat = pattern;
    f.options.LogMaxSize = 10; // no limit applies to daily files
    f.clock = now;
    f.log->WriteDataLog(QStringLiteral("Load"));
    // The second call must append to the same daily file and not replace it.
    f.log->WriteDataLog(QStringLiteral("Load"));
    QCOMPARE(f.dataLogPath(), QDir(f.home.path()).filePath("Logs/" + fileName));
    QCOMPARE(Cp1251::decode(f.dataLogBytes()), firstLine + "\r\n" + firstLine + "\r\n");
}

void TestLogging::saveLogOffWritesNothing() {
    LogFixture f;
    f.options.SaveLog = false;
    f.addDevice(DeviceRecord::FamilyDS18B20, 23.5f);
    for (const char* event : {"Load", "Start", "", "Stop", "Unload"})
        f.log->WriteDataLog(QString::fromLatin1(event));
    // With SaveLog off the log folder must not be created either, and nothing may be reported.
    QVERIFY(!QFileInfo::exists(f.options.LogFileDir));
    QVERIFY(f.events().isEmpty());
}

void TestLogging::missingLogFolderIsCreatedAndReported() {
    LogFixture f;
    // The clock is set one minute past the stamp of the pass, which shows which time goes where:
    // the data log line carries 10:33:00 and the write-error log 10:34:00.
    f.clock = QDateTime(QDate(2025, 12, 14), QTime(10, 34, 0));
    QVERIFY(!QFileInfo::exists(f.options.LogFileDir));
    f.log->WriteDataLog(QStringLiteral("Load"));

    // The line that found the folder missing is not lost: it is written once the folder has been
    // created.
    QCOMPARE(f.dataLogBytes(), QByteArray("14.12.25 10:33:00  Load\r\n"));
    const QString report = FileErrorLog::reportText(QStringLiteral("Создание директории лог-файла"), 0, 1);
    QCOMPARE(f.events(), QStringList{f.eventPrefix() + report});
    QCOMPARE(f.errorLogBytes(), Cp1251::encode(QString("14.12.25, 10:34:00" + report + "\r\n")));

    // Once the folder is there, nothing more is reported.
    f.log->WriteDataLog(QStringLiteral("Stop"));
    QCOMPARE(f.events().size(), 1);
}

// Method 1 writes a pass only when something changed, and method 0 writes every pass. SaveLog
// comes before both: when it is off, even a changed pass under method 0 gives no line.
void TestLogging::passLineCondition_data() {
    QTest::addColumn<bool>("saveLog");
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("passChanged");
    QTest::addColumn<bool>("expected");
    QTest::newRow("changes only, changed") << true << 1 << true << true;
    QTest::newRow("changes only, unchanged") << true << 1 << false << false;
    QTest::newRow("every pass, unchanged") << true << 0 << false << true;
    QTest::newRow("log off") << false << 0 << true << false;
}

void TestLogging::passLineCondition() {
    QFETCH(bool, saveLog);
    QFETCH(int, method);
    QFETCH(bool, passChanged);
    QFETCH(bool, expected);
    LogFixture f;
    f.options.SaveLog = saveLog;
    f.options.LogSaveMethod = static_cast<std::uint8_t>(method);
    QCOMPARE(f.log->wantsPassLine(passChanged), expected);
}
