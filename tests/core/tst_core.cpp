#include "ByteReader.h"
#include "ByteWriter.h"
#include "Cp1251.h"
#include "DeviceRecord.h"
#include "NumberFormat.h"
#include "ObjectRecord.h"
#include "Options.h"
#include "ProgramFolder.h"
#include "SettingsStore.h"
#include "Tables.h"
#include "TempHome.h"

#include <QtTest>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

class TestCore : public QObject {
    Q_OBJECT
private slots:
    void cp1251RoundTrip();
    void fixedTextCutsAndTrims();
    void deviceRecordStoredLayout();
    void deviceRecordSparesRoundTrip();
    void objectRecordDeviceBlock_data();
    void objectRecordDeviceBlock();
    void objectRecordHugeCountDoesNotAllocate();
    void truncatedReadZeroFills();
    void numberFormat_data();
    void numberFormat();
    void numberFormatMatchesDecimalRounding();
    void numberFormatFollowsDefaultLocale();
    void floatText_data();
    void floatText();
    void numbersReadBack_data();
    void numbersReadBack();
    void optionsEmptyStoreDefaults();
    void optionsCommandLineDefaults();
    void optionsBadValuesFallBack_data();
    void optionsBadValuesFallBack();
    void optionsStoreRoundTrip();
    void programFolderOrder();
    void rebuildDeviceLists();
};

void TestCore::cp1251RoundTrip() {
    const QString text = QStringLiteral("Самостоятельные устройства °Ёё№");
    const QByteArray bytes = Cp1251::encode(text);
    QCOMPARE(bytes.size(), text.size());
    QCOMPARE(static_cast<unsigned char>(bytes.at(bytes.indexOf('\xB0'))), 0xB0);
    QCOMPARE(Cp1251::decode(bytes), text);
    QCOMPARE(Cp1251::encode(QStringLiteral("€✓")), QByteArray("\x88?"));
    // Every assigned byte comes back from its character; 0x98 has none.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(b == 0x98 ? '?' : char(b));
    QCOMPARE(Cp1251::encode(Cp1251::decode(all)), all);
    // Latin-1 signs the code page lacks, among the ones it has.
    QCOMPARE(Cp1251::encode(QStringLiteral("\u00A1\u00A0\u00A5\u00BF\u00BB\u00C0")), QByteArray("?\xA0??\xBB?"));
}

void TestCore::fixedTextCutsAndTrims() {
    FixedText<30> name;
    name.setText(QString(31, QLatin1Char('x')) + QStringLiteral("yz"));
    QCOMPARE(name.text(), QString(30, QLatin1Char('x')));
    name.setText(QStringLiteral("  Склад  "));
    QCOMPARE(name.text(), QStringLiteral("Склад"));
    QCOMPARE(name.raw[29], ' ');
    FixedText<8> raw;
    std::memcpy(raw.raw.data(), "ab\0cdefg", 8);
    QCOMPARE(raw.text(), QStringLiteral("ab"));
}

// Builds a device record by stored offsets, independently of DeviceRecord::write.
static QByteArray deviceFixture() {
    QByteArray b(DeviceRecord::StoredSize, '\0');
    auto put16 = [&](int off, qint16 v) {
        b[off] = char(v & 0xFF);
        b[off + 1] = char((v >> 8) & 0xFF);
    };
    auto put32 = [&](int off, qint32 v) {
        for (int i = 0; i < 4; ++i)
            b[off + i] = char((v >> (8 * i)) & 0xFF);
    };
    auto putF = [&](int off, float f) {
        qint32 bits;
        std::memcpy(&bits, &f, 4);
        put32(off, bits);
    };
    auto putText = [&](int off, int n, const QByteArray& t) {
        for (int i = 0; i < n; ++i)
            b[off + i] = i < t.size() ? t[i] : ' ';
    };
    const int rom[8] = {0x28, 0xAC, 0x0F, 0x6A, 0x03, 0x00, 0x00, 0x3F};
    for (int i = 0; i < 8; ++i)
        put16(2 * i, qint16(rom[i]));
    putText(18, 30, Cp1251::encode(QStringLiteral("Подвал")));
    putF(48, -10.5f);
    putF(52, 30.25f);
    putF(56, 20.0f);
    putF(60, 80.0f);
    put16(64, -1);
    putText(74, 255, "/usr/bin/notify low");
    putText(584, 255, "spare one \x01\x02");
    putText(1357, 255, QByteArray("odd\0pad", 7));
    put16(2632, -1);
    put16(2638, 7);
    put16(2642, -1);
    put16(2646, 0x1234);
    put32(2648, 0x00FF8040);
    putF(2652, -0.5f);
    put16(2658, 3);
    putF(2660, 21.5f);
    put16(2668, 2);
    put16(2680, -1);
    put32(2682, 888);
    put32(2686, 632);
    b[2690] = 3;
    b[2694] = 1;
    b[2698] = 1;
    b[2701] = 1;
    return b;
}

void TestCore::deviceRecordStoredLayout() {
    const QByteArray fixture = deviceFixture();
    ByteReader in(fixture);
    DeviceRecord d;
    d.read(in);
    QCOMPARE(in.pos(), qsizetype(DeviceRecord::StoredSize));
    QVERIFY(!in.overrun());
    QCOMPARE(d.romHex(), QStringLiteral("28AC0F6A0300003F"));
    QCOMPARE(d.Name.text(), QStringLiteral("Подвал"));
    QCOMPARE(d.TempMin, -10.5f);
    QCOMPARE(d.TempMax, 30.25f);
    QVERIFY(d.RunPrograms);
    QCOMPARE(d.ProgPathTempMin.text(), QStringLiteral("/usr/bin/notify low"));
    QVERIFY(d.SoundAlarm);
    QCOMPARE(d.SpareFlag, qint16(7));
    QVERIFY(d.Enabled);
    QCOMPARE(d.GraphColor, 0x00FF8040);
    QCOMPARE(d.Correction, -0.5f);
    QCOMPARE(d.PairDevice, qint16(3));
    QCOMPARE(d.Temperature, 21.5f);
    QCOMPARE(d.ObjectIndex, qint16(2));
    QVERIFY(d.LptControl);
    QCOMPARE(d.LptPortHum, 632);
    QCOMPARE(int(d.LptChannel[0]), 3);
    QCOMPARE(int(d.LptAction[0]), 1);
    QCOMPARE(int(d.LptNormal[3]), 1);
}

void TestCore::deviceRecordSparesRoundTrip() {
    const QByteArray fixture = deviceFixture();
    ByteReader in(fixture);
    DeviceRecord d;
    d.read(in);
    ByteWriter out;
    d.write(out);
    QCOMPARE(out.size(), qsizetype(DeviceRecord::StoredSize));
    QCOMPARE(out.data(), fixture);

    // The template as the program writes it.
    const DeviceRecord t = DeviceRecord::makeTemplate(QStringLiteral("/opt/orvalis"));
    QCOMPARE(t.WavPathHumMax.text(), QStringLiteral("/opt/orvalis/Sounds/Alarm0.Wav"));
    QCOMPARE(t.ObjectIndex, qint16(1));
    QCOMPARE(t.LptAction, (std::array<quint8, 4>{2, 2, 2, 2}));
    QCOMPARE(t.Temperature, -500.0f);
}

void TestCore::objectRecordDeviceBlock_data() {
    QTest::addColumn<QList<qint16>>("devices");
    QTest::addColumn<int>("storedSize");
    QTest::newRow("three devices") << QList<qint16>{0, 1, 4, 7} << 1124;
    QTest::newRow("built, no devices") << QList<qint16>{0} << 1118;
    QTest::newRow("never built") << QList<qint16>{} << 1108;
}

void TestCore::objectRecordDeviceBlock() {
    QFETCH(QList<qint16>, devices);
    QFETCH(int, storedSize);
    ObjectRecord o = ObjectRecord::makeTemplate(QStringLiteral("/x"));
    o.Devices = devices;
    o.DeviceCount = qint16(qMax<qsizetype>(0, devices.size() - 1));
    o.LogHumidity = true;
    o.Spare2 = -77;
    ByteWriter out;
    o.write(out);
    QCOMPARE(out.size(), qsizetype(storedSize));
    QCOMPARE(o.storedSize(), qsizetype(storedSize));
    // DeviceCount right after the block: for an empty list right after the 2-byte dimension count.
    const qsizetype countAt = storedSize - 10;
    QCOMPARE(qint16(quint8(out.data()[countAt]) | (quint8(out.data()[countAt + 1]) << 8)), o.DeviceCount);

    ByteReader in(out.data());
    ObjectRecord back;
    back.read(in);
    QCOMPARE(in.pos(), qsizetype(storedSize));
    QCOMPARE(back, o);
}

void TestCore::objectRecordHugeCountDoesNotAllocate() {
    ByteWriter w;
    w.bytes(QByteArray(1096, '\0'));
    w.int16(1);
    w.int32(0x7FFFFFFF); // announces two billion elements
    w.int32(0);
    w.int16(0);
    w.int16(5);
    ByteReader in(w.data());
    ObjectRecord o;
    o.read(in);
    QVERIFY(o.Devices.size() <= 2);
    QVERIFY(in.overrun());
}

void TestCore::truncatedReadZeroFills() {
    const QByteArray part = deviceFixture().left(30);
    ByteReader in(part);
    DeviceRecord d;
    d.Enabled = true;
    d.read(in);
    QVERIFY(in.overrun());
    QCOMPARE(d.Rom[0], qint16(0x28));
    QVERIFY(!d.Enabled);
    QCOMPARE(d.TempMin, 0.0f);
}

void TestCore::numberFormat_data() {
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("asFloat");
    QTest::addColumn<QString>("expected");
    QTest::newRow("4 dec") << 4 << 25.0625 << true << "25.0625";
    QTest::newRow("1 dec half up") << 1 << 21.25 << true << "21.3";
    QTest::newRow("1 dec half away negative") << 1 << -21.25 << true << "-21.3";
    QTest::newRow("0 dec") << 0 << 24.5 << true << "25";
    QTest::newRow("0 dec negative") << 0 << -0.5 << true << "-1";
    QTest::newRow("leading zero") << 2 << 0.125 << true << "0.13";
    QTest::newRow("float seen as decimal") << 2 << 2.675 << true << "2.68";
    QTest::newRow("carry") << 2 << 9.995 << false << "10.00";
    QTest::newRow("pads decimals") << 3 << 85.0 << true << "85.000";
    QTest::newRow("rounds to zero without sign") << 1 << -0.04 << true << "0.0";
    QTest::newRow("code") << 4 << -502.0 << true << "-502.0000";
    QTest::newRow("code, no decimals") << 0 << -502.0 << true << "-502";
    // A float's decimal text decides, not its binary value (1.45f is a little below 1.45).
    QTest::newRow("x.x5 up") << 1 << 1.45 << true << "1.5";
    QTest::newRow("x.x5 negative") << 1 << -1.45 << true << "-1.5";
    QTest::newRow("x.x5 below one") << 1 << 0.05 << true << "0.1";
    QTest::newRow("x.xx5 as double") << 2 << 1.005 << false << "1.01";
    QTest::newRow("five in the last place") << 3 << -0.0005 << true << "-0.001";
    QTest::newRow("smallest plain value") << 4 << -0.00005 << true << "-0.0001";
    QTest::newRow("below the last place") << 4 << -0.000049 << true << "0.0000";
    QTest::newRow("negative zero") << 2 << -0.0 << true << "0.00";
    QTest::newRow("negative zero, no decimals") << 0 << -0.0 << false << "0";
    QTest::newRow("0 dec rounds to zero") << 0 << -0.4 << true << "0";
    QTest::newRow("carry adds a digit") << 1 << 99999.95 << true << "100000.0";
    QTest::newRow("carry, negative") << 0 << -999.5 << true << "-1000";
    QTest::newRow("large float, its exact digits") << 2 << 123456789.0 << true << "123456792.00";
    QTest::newRow("exponent form") << 2 << 1e20 << false << "100000000000000000000.00";
    QTest::newRow("tiny, exponent form") << 4 << 1e-9 << true << "0.0000";
    QTest::newRow("tiny negative, exponent form") << 1 << -3e-7 << false << "-0.0";
}

void TestCore::numberFormat() {
    QFETCH(int, decimals);
    QFETCH(double, value);
    QFETCH(bool, asFloat);
    QFETCH(QString, expected);
    const NumberFormat f = NumberFormat::withDecimals(decimals);
    const QString text = asFloat ? f.format(float(value), QLocale::c()) : f.format(value, QLocale::c());
    QCOMPARE(text, expected);
    QCOMPARE(NumberFormat::fromPattern(f.pattern()), f);
    // The locale's separator.
    QCOMPARE(f.format(float(value), QLocale(QLocale::Russian)), QString(expected).replace('.', ','));
}

namespace {

// The decimal text format() starts from: the shortest that reads back, plain in the range a thermometer meets.
template <typename T>
QString decimalText(T value) {
    char buf[64];
    const double a = std::fabs(static_cast<double>(value));
    const auto form = (a == 0.0 || (a >= 1e-5 && a < 1e15)) ? std::chars_format::fixed : std::chars_format::general;
    const auto r = std::to_chars(buf, buf + sizeof buf, value, form);
    return QString::fromLatin1(buf, r.ptr - buf);
}

} // namespace

// The fast formatter gives what rounding the value's decimal text gives, over readings, halves, codes and
// random values of every size, for every decimals setting and in a locale with a comma.
void TestCore::numberFormatMatchesDecimalRounding() {
    std::vector<double> values;
    for (int k = -60 * 16; k <= 130 * 16; ++k)
        values.push_back(k / 16.0);
    for (int k = -2000; k <= 2000; ++k)
        values.push_back(k * 0.005);
    for (double v : {-501.0, -502.0, -503.0, 85.0, -0.0, 9.99995, -9.99995, 0.99999})
        values.push_back(v);
    std::mt19937 random(16);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 22);
    for (int k = 0; k < 4000; ++k)
        values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
    const QLocale russian(QLocale::Russian);
    for (int decimals = 0; decimals <= 4; ++decimals) {
        const NumberFormat f = NumberFormat::withDecimals(decimals);
        for (double v : values) {
            const float single = static_cast<float>(v);
            const QString expectedFloat = Numbers::roundDecimalText(decimalText(single), decimals);
            const QString expectedDouble = Numbers::roundDecimalText(decimalText(v), decimals);
            if (f.format(single, QLocale::c()) != expectedFloat || f.format(v, QLocale::c()) != expectedDouble)
                QFAIL(qPrintable(QStringLiteral("%1 with %2 decimals: %3 / %4, expected %5 / %6")
                                     .arg(decimalText(v))
                                     .arg(decimals)
                                     .arg(f.format(single, QLocale::c()), f.format(v, QLocale::c()), expectedFloat,
                                          expectedDouble)));
            QCOMPARE(f.format(single, russian), QString(expectedFloat).replace('.', ','));
        }
    }
}

// The decimal sign is remembered per locale: a change of the program's locale still shows at once.
void TestCore::numberFormatFollowsDefaultLocale() {
    const QLocale before;
    const NumberFormat f = NumberFormat::withDecimals(2);
    QLocale::setDefault(QLocale::c());
    QCOMPARE(f.format(21.25f), QStringLiteral("21.25"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(f.format(21.25f), QStringLiteral("21,25"));
    QCOMPARE(f.format(-3.5), QStringLiteral("-3,50"));
    QCOMPARE(f.format(std::numeric_limits<float>::infinity()), QStringLiteral("inf"));
    QLocale::setDefault(QLocale::c());
    QCOMPARE(f.format(21.25f), QStringLiteral("21.25"));
    QLocale::setDefault(before);
}

void TestCore::floatText_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("half") << 23.5f << "23.5";
    QTest::newRow("sixteenth") << -0.0625f << "-0.0625";
    QTest::newRow("whole") << 21.0f << "21";
    QTest::newRow("limit") << -55.0f << "-55";
    QTest::newRow("not exact in binary") << 0.1f << "0.1";
    QTest::newRow("seven digits") << 1234.567f << "1234.567";
    QTest::newRow("zero") << 0.0f << "0";
    // Averages and computed humidities need eight or nine digits to read back exactly; they show seven.
    QTest::newRow("third") << 1.0f / 3.0f << "0.3333333";
    QTest::newRow("mean of three readings") << 70.0f / 3.0f << "23.33333";
    QTest::newRow("eighth digit rounds away") << 1.0000001f << "1";
    QTest::newRow("negative, rounds up") << -2.0f / 3.0f << "-0.6666667";
}

void TestCore::floatText() {
    QFETCH(float, value);
    QFETCH(QString, expected);
    QCOMPARE(Numbers::floatText(value, QLocale::c()), expected);
    QCOMPARE(Numbers::floatText(value, QLocale(QLocale::Russian)), QString(expected).replace('.', ','));
}

// What the program writes reads back as the value it wrote, or the value rounded as shown.
void TestCore::numbersReadBack_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("decimals");
    QTest::newRow("reading") << 21.5f << 4;
    QTest::newRow("code") << -502.0f << 1;
    // Written as 3.4028235e+38, a little above the float, which a plain float conversion refuses.
    QTest::newRow("largest float") << std::numeric_limits<float>::max() << 4;
    QTest::newRow("most negative float") << -std::numeric_limits<float>::max() << 0;
    QTest::newRow("tiny") << 1e-30f << 2;
}

void TestCore::numbersReadBack() {
    QFETCH(float, value);
    QFETCH(int, decimals);
    const NumberFormat format = NumberFormat::withDecimals(decimals);
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Russian)}) {
        float back = 0;
        QVERIFY(Numbers::parseFloat(Numbers::floatText(value, locale), locale, back));
        QCOMPARE(back, value);
        QVERIFY(Numbers::parseFloat(format.format(value, locale), locale, back));
        QCOMPARE(back, format.round(value));
    }
    // Beyond what rounds to the largest float the text is still refused, and a tiny value is not taken for it.
    float untouched = 7;
    QVERIFY(!Numbers::parseFloat(QStringLiteral("3.5e38"), QLocale::c(), untouched));
    QVERIFY(!Numbers::parseFloat(QStringLiteral("-1e39"), QLocale::c(), untouched));
    QCOMPARE(untouched, 7.0f);
}

void TestCore::optionsEmptyStoreDefaults() {
    MemorySettingsStore store;
    const Options o = Options::load(store, QStringLiteral("/prog"), QLocale::c());
    QCOMPARE(o.numberFormat.pattern(), QStringLiteral("##0.0000"));
    QCOMPARE(o.Port, qint16(1));
    QCOMPARE(o.ConvertTime, qint16(750));
    QCOMPARE(o.UpdateInterval, 5.0f);
    QCOMPARE(o.LogFileDir, QStringLiteral("/prog/Logs/"));
    QCOMPARE(o.RdErrorSndAlarmSnd, QStringLiteral("/prog/Sounds/Electr.Wav"));
    QCOMPARE(o.TrayIconBackColor, 8323072);
    QVERIFY(!o.RdErrorSndContPlay);
    QVERIFY(o.PortDevice.isEmpty());
}

void TestCore::optionsCommandLineDefaults() {
    const Options o = Options::commandLineDefaults(QStringLiteral("/prog"));
    QCOMPARE(o.numberFormat.pattern(), QStringLiteral("##0.0"));
    QVERIFY(o.RdErrorSndContPlay);
    QCOMPARE(o.SaveLog, false);
    // The rounding key agrees with the format in use, so storing the options keeps the one decimal shown.
    QCOMPARE(o.sRoundTo, QStringLiteral("1"));
    MemorySettingsStore store;
    o.store(store, QLocale::c());
    QCOMPARE(store.value(OptionKeys::Section, QStringLiteral("sRoundTo")), std::optional<QString>(QStringLiteral("1")));
}

void TestCore::optionsBadValuesFallBack_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // the value as stored afterwards
    QTest::newRow("letters in Port") << "Port"
                                     << "COM"
                                     << "1";
    QTest::newRow("Port out of int16") << "Port"
                                       << "70000"
                                       << "1";
    QTest::newRow("good Port") << "Port"
                               << "3"
                               << "3";
    QTest::newRow("flag True") << "FastMode"
                               << "True"
                               << "True";
    QTest::newRow("flag lower case") << "FastMode"
                                     << "true"
                                     << "True";
    QTest::newRow("flag number") << "FastMode"
                                 << "-1"
                                 << "True";
    QTest::newRow("flag zero") << "SndEnabled"
                               << "0"
                               << "False";
    QTest::newRow("flag garbage") << "SndEnabled"
                                  << "maybe"
                                  << "True";
    QTest::newRow("float comma") << "UpdateInterval"
                                 << "2,5"
                                 << "2.5";
    QTest::newRow("float dot") << "UpdateInterval"
                               << "0.5"
                               << "0.5";
    QTest::newRow("float garbage") << "UpdateInterval"
                                   << "soon"
                                   << "5";
    QTest::newRow("uint8 negative") << "LogSaveMethod"
                                    << "-1"
                                    << "1";
    QTest::newRow("roundTo 2") << "sRoundTo"
                               << "2"
                               << "2";
    QTest::newRow("roundTo 5") << "sRoundTo"
                               << "5"
                               << "4";
    QTest::newRow("roundTo text") << "sRoundTo"
                                  << "two"
                                  << "4";
    QTest::newRow("long sound path cut") << "RdErrorSndAlarmSnd" << QString(300, 'a') << QString(255, 'a');
}

void TestCore::optionsBadValuesFallBack() {
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    MemorySettingsStore store;
    store.setValue(QStringLiteral("Options"), key, text);
    const Options o = Options::load(store, QStringLiteral("/prog"), QLocale::c());
    const OptionKeys::Entry* e = OptionKeys::find(key);
    QVERIFY(e);
    QCOMPARE(OptionKeys::toText(o, *e, QLocale::c()), expected);
    if (key == QLatin1String("sRoundTo"))
        QCOMPARE(o.numberFormat.decimals(), expected.toInt());
}

void TestCore::optionsStoreRoundTrip() {
    Options o = Options::defaults(QStringLiteral("/prog"));
    o.Port = 4;
    o.UpdateInterval = 2.5f;
    o.FastMode = true;
    o.LogDataSeparator = QStringLiteral("\t");
    o.setRoundTo(2);
    o.ShowToolBar = false;
    MemorySettingsStore store;
    o.store(store, QLocale(QLocale::Russian));
    QCOMPARE(store.value(QStringLiteral("Options"), QStringLiteral("UpdateInterval")), QStringLiteral("2,5"));
    QCOMPARE(store.value(QStringLiteral("Options"), QStringLiteral("FastMode")), QStringLiteral("True"));
    // View toggles and ShowGraphT are not the settings dialog's to write.
    QVERIFY(!store.value(QStringLiteral("Options"), QStringLiteral("ShowToolBar")));
    QVERIFY(!store.value(QStringLiteral("Options"), QStringLiteral("ShowGraphT")));
    o.storeViewOptions(store);
    QCOMPARE(store.value(QStringLiteral("Options"), QStringLiteral("ShowToolBar")), QStringLiteral("False"));
    QCOMPARE(Options::load(store, QStringLiteral("/prog"), QLocale(QLocale::Russian)), o);
}

void TestCore::programFolderOrder() {
    TempHome portable;
    portable.write(QStringLiteral("devices.dat"), "x");
    ProgramFolder::Sources s{QStringLiteral("/a"), QStringLiteral("/b"), portable.path(), QStringLiteral("/d")};
    QCOMPARE(ProgramFolder::resolve(s), QStringLiteral("/a"));
    s.homeArgument.clear();
    QCOMPARE(ProgramFolder::resolve(s), QStringLiteral("/b"));
    s.environment.clear();
    QCOMPARE(ProgramFolder::resolve(s), portable.path());
    s.executableDir = QStringLiteral("/nonexistent");
    QCOMPARE(ProgramFolder::resolve(s), QStringLiteral("/d"));
}

void TestCore::rebuildDeviceLists() {
    DeviceTable devices = Tables::defaultDevices(QStringLiteral("/p"));
    ObjectTable objects = Tables::defaultObjects(QStringLiteral("/p"));
    objects.push_back(objects[0]);
    for (int o : {2, 1, 2, 9}) {
        devices.push_back(devices[0]);
        devices.back().ObjectIndex = qint16(o);
    }
    Tables::rebuildDeviceLists(devices, objects);
    QCOMPARE(objects[1].Devices, (QList<qint16>{0, 2}));
    QCOMPARE(objects[2].Devices, (QList<qint16>{0, 1, 3}));
    QCOMPARE(objects[2].DeviceCount, qint16(2));
    QCOMPARE(objects[1].Name.text(), QStringLiteral("Самостоятельные устройства"));
}

QTEST_GUILESS_MAIN(TestCore)
#include "tst_core.moc"
