/*
 * Drives the object and device pages of the object manager through their widgets and compares the
 * records behind them. A test builds a ManagerFixture with objects and devices, changes records
 * where the case needs it, then calls start() and open() and clicks tree nodes by key to bring up
 * a page. Typed values reach the records through cmdApply or by going to another node, and both
 * ways run the checks first. Messages, file choices, sounds and program starts are recorded by the
 * fixture, so the tests read them back afterwards. The tests with a sensor also read its EEPROM,
 * waiting for the bus because the transfers finish later.
 */
#include "DeviceGrid.h"
#include "DevicePage.h"
#include "DeviceSettingsFile.h"
#include "ManagerFixture.h"
#include "ObjectPage.h"
#include "ObjectTree.h"
#include "sim/Ds18x20.h"
#include "sim/SimulatedLine.h"
#include "tst_objects.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// Chooses an entry of a drop-down list as the user does.
void choose(QComboBox* box, const QString& text) {
    // A text that is not in the list fails the test here, but QVERIFY2 returns from this helper
    // only: the calling test runs on with the old choice.
    const int k = box->findText(text);
    QVERIFY2(k >= 0, qPrintable(text));
    box->setCurrentIndex(k);
    // Qt emits activated() for a choice by the user and not for setCurrentIndex(), so whatever
    // listens to it would miss the change without this line.
    emit box->activated(k);
}

// Byte 0 is the upper limit and byte 1 the lower one, a signed degree in two's complement. The
// array starts as zeros and is filled through the captured reference.
std::array<std::uint8_t, 3> eepromOf(ManagerFixture& f, int family, int serial) {
    std::array<std::uint8_t, 3> bytes{};
    // The cast is unchecked, so the family and serial must name a device that was added as a
    // Ds18x20.
    f.line->withDevice(f.romOf(family, serial),
                       [&bytes](onewire::SimulatedDevice& d) { bytes = static_cast<onewire::Ds18x20&>(d).eeprom(); });
    return bytes;
}

// The user's number format for the length of a test.
struct LocaleGuard {
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    // Goes back to the C locale whatever was set before, so guards do not nest: leaving an inner
    // one would also end the effect of the outer one.
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

} // namespace

// Rows with a message must be refused, rows with an empty message must be accepted with the values
// in "stored". On this page the order of a pair of limits is compared before their ranges; the
// device page does it the other way round.
void PagesTest::objectCheckOrder_data() {
    QTest::addColumn<QStringList>("limits"); // t max, t min, f max, f min
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QList<float>>("stored");
    const QString order = QStringLiteral("Значение t° min не может быть больше значения t° max!");
    // 140 is above 130 and both are above 125, so two checks could complain. The order message is
    // the one expected, with the focus on the upper limit.
    QTest::newRow("order before range") << QStringList{"130", "140", "100", "0"} << order << "Text1_0"
                                        << QList<float>{};
    // The same 130 with a lower limit of 20 passes the order check, so now the range is what gets
    // reported.
    QTest::newRow("t max range") << QStringList{"130", "20", "100", "0"}
                                 << "Значение t° max должно находиться в пределах от -55 до 125!"
                                 << "Text1_0" << QList<float>{};
    // -56 is one below the lowest value allowed, and the focus goes to the lower limit because
    // that is the field at fault.
    QTest::newRow("t min range") << QStringList{"20", "-56", "100", "0"}
                                 << "Значение t° min должно находиться в пределах от -55 до 125!"
                                 << "Text1_1" << QList<float>{};
    // Both values lie within 0 to 100, so only their order is wrong. As with the temperature, the
    // field of the maximum gets the focus.
    QTest::newRow("f order") << QStringList{"20", "10", "30", "40"}
                             << "Значение f min не может быть больше значения f max!"
                             << "Text1_2" << QList<float>{};
    QTest::newRow("f max range") << QStringList{"20", "10", "101", "0"}
                                 << "Значение f max должно находиться в пределах от 0 до 100!"
                                 << "Text1_2" << QList<float>{};
    QTest::newRow("f min range") << QStringList{"20", "10", "100", "-1"}
                                 << "Значение f min должно находиться в пределах от 0 до 100!"
                                 << "Text1_3" << QList<float>{};
    // The ends of the ranges belong to them: 125, -55, 100 and 0 are all stored.
    QTest::newRow("inclusive bounds") << QStringList{"125", "-55", "100", "0"} << QString() << QString()
                                      << QList<float>{125, -55, 100, 0};
    // Text is not refused here: "abc" counts as 0 and "50x" as its leading number 50. The lower
    // limits -10 and 1 are chosen to stay below these results, so that the order check passes.
    QTest::newRow("text reads as 0") << QStringList{"abc", "-10", "50x", "1"} << QString() << QString()
                                     << QList<float>{0, -10, 50, 1};
}

void PagesTest::objectCheckOrder() {
    QFETCH(QStringList, limits);
    QFETCH(QString, message);
    QFETCH(QString, field);
    QFETCH(QList<float>, stored);
    ManagerFixture f;
    // No devices are needed: the object page is checked and stored from its own fields.
    f.build(2, {});
    f.start();
    ObjectManager& m = f.open();
    f.click(QStringLiteral("Objects_2"));
    // The field numbers follow the order of the list in the data: 0 is t max, 1 is t min, 2 is f
    // max and 3 is f min.
    for (int i = 0; i < 4; ++i)
        f.type(QStringLiteral("Text1_%1").arg(i), limits[i]);
    f.find<QPushButton>("cmdApply")->click();
    if (message.isEmpty()) {
        QVERIFY(f.prompts.messages.isEmpty());
        const ObjectRecord& o = f.objects[2];
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // arguments of the macro.
        QCOMPARE((QList<float>{o.TempMax, o.TempMin, o.HumMax, o.HumMin}), stored);
        return;
    }
    QCOMPARE(f.prompts.texts(), QStringList{message});
    QCOMPARE(f.prompts.messages[0].icon, MessageIcon::Warning);
    // The four limits are on tab 1, which has to be brought to the front for the marked field to
    // be seen.
    QCOMPARE(m.objectPage()->currentIndex(), 1);
    // QWidget::focusWidget() gives the child that was last given the focus, even when the window
    // itself is not the active one.
    QCOMPARE(m.focusWidget()->objectName(), field);
    // 125 is the limit from before the typing. None of the refused rows types 125 as t max, so
    // this proves that nothing was stored.
    QCOMPARE(f.objects[2].TempMax, 125.0f);
}

// Here each value is checked against its range before the two are compared. The tab is part of the
// expectation because the limits are on tab 1 and the correction is on tab 0.
void PagesTest::deviceCheckOrder_data() {
    QTest::addColumn<QStringList>("values"); // t max, t min, f max, f min, correction
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("field");
    const QString tMaxRange = QStringLiteral("Значение t° max должно находиться в пределах от -55 до 125!");
    const QString correction =
        QStringLiteral("Значение коррекции температуры должно находиться в пределах от -10 до 10!");
    // The values of the first row for objects, 130 and 140, give the range message here and not
    // the order message.
    QTest::newRow("range before order") << QStringList{"130", "140", "100", "0", "0"} << tMaxRange << 1 << "Text3_0";
    // Text that is no number counts as out of range on this page, whereas the object page would
    // read it as 0.
    QTest::newRow("not a number") << QStringList{"abc", "0", "100", "0", "0"} << tMaxRange << 1 << "Text3_0";
    QTest::newRow("t min range") << QStringList{"20", "-60", "100", "0", "0"}
                                 << "Значение t° min должно находиться в пределах от -55 до 125!" << 1 << "Text3_1";
    QTest::newRow("t order") << QStringList{"20", "30", "100", "0", "0"}
                             << "Значение t° min не может быть больше значения t° max!" << 1 << "Text3_0";
    QTest::newRow("f max") << QStringList{"20", "10", "x", "0", "0"}
                           << "Значение f max должно находиться в пределах от 0 до 100!" << 1 << "Text3_2";
    // 101 is above 50 as well as above 100; the range is reported, as with the temperature.
    QTest::newRow("f min") << QStringList{"20", "10", "50", "101", "0"}
                           << "Значение f min должно находиться в пределах от 0 до 100!" << 1 << "Text3_3";
    QTest::newRow("f order") << QStringList{"20", "10", "40", "50", "0"}
                             << "Значение f min не может быть больше значения f max!" << 1 << "Text3_2";
    // With a decimal comma this is 10.5, just past the upper end of 10.
    QTest::newRow("correction 10,5") << QStringList{"20", "10", "40", "30", "10,5"} << correction << 0 << "Text2_4";
    // An empty correction is refused too and does not stand for 0.
    QTest::newRow("correction empty") << QStringList{"20", "10", "40", "30", ""} << correction << 0 << "Text2_4";
    // For accepted rows the tab and the field are only placeholders; the test returns before it
    // looks at them.
    QTest::newRow("correction 10") << QStringList{"20", "10", "40", "30", "10"} << QString() << 0 << QString();
    QTest::newRow("correction -10") << QStringList{"20", "10", "40", "30", "-10"} << QString() << 0 << QString();
    QTest::newRow("limits at bounds") << QStringList{"125", "-55", "100", "0", "0"} << QString() << 0 << QString();
}

void PagesTest::deviceCheckOrder() {
    QFETCH(QStringList, values);
    QFETCH(QString, message);
    QFETCH(int, tab);
    QFETCH(QString, field);
    ManagerFixture f;
    f.build(1, {1});
    f.start();
    ObjectManager& m = f.open();
    f.click(QStringLiteral("DS18X20_1"));
    for (int i = 0; i < 4; ++i)
        f.type(QStringLiteral("Text3_%1").arg(i), values[i]);
    // The correction belongs to another tab than the limits, yet one press of cmdApply checks and
    // stores the whole page.
    f.type("Text2_4", values[4]);
    f.find<QPushButton>("cmdApply")->click();
    if (message.isEmpty()) {
        // The texts are joined into the failure output, so a row that is refused by mistake says
        // which check stopped it.
        QVERIFY2(f.prompts.messages.isEmpty(), qPrintable(f.prompts.texts().join('|')));
        QCOMPARE(f.devices[1].TempMax, values[0].toFloat());
        // Nothing was typed for ProgTempMin itself: it is expected to take over the value typed as
        // t min.
        QCOMPARE(f.devices[1].ProgTempMin, values[1].toFloat());
        QCOMPARE(f.devices[1].Correction, values[4].toFloat());
        return;
    }
    QCOMPARE(f.prompts.texts(), QStringList{message});
    QCOMPARE(f.prompts.messages[0].icon, MessageIcon::Warning);
    QCOMPARE(m.devicePage()->currentIndex(), tab);
    QCOMPARE(m.focusWidget()->objectName(), field);
    // 125 was there before and is not typed as t max in the refused rows, so the record was left
    // alone.
    QCOMPARE(f.devices[1].TempMax, 125.0f);
}

// Going to another node stores the page that is left, so a page that fails its check has to hold
// the user on its node.
void PagesTest::failedCheckKeepsNode() {
    ManagerFixture f;
    f.build(1, {1, 1});
    f.start();
    ObjectManager& m = f.open();
    f.click(QStringLiteral("DS18X20_1"));
    f.type("Text3_1", QStringLiteral("-70"));
    // This value is valid by itself. It is there to show that one bad field keeps the good ones
    // from being stored as well.
    f.type("Text2_4", QStringLiteral("2"));
    f.click(QStringLiteral("DS18X20_2"));
    QCOMPARE(f.prompts.messages.size(), 1);
    QCOMPARE(m.PageDevice(), 1);
    // The tree had already been told to go to device 2, so its current item must be set back to
    // match the page.
    QCOMPARE(ObjectTree::keyOf(m.tree()->currentItem()), QStringLiteral("DS18X20_1"));
    // The correction of 2 did not get through: a page is stored as a whole or not at all.
    QCOMPARE(f.devices[1].Correction, 0.0f);
    // Nor can the other device be dragged away while the fault is shown.
    QVERIFY(!m.tree()->beginDrag(f.node(QStringLiteral("DS18X20_2"))));
    // "OK" with the fault keeps the window open.
    f.find<QPushButton>("cmdOK")->click();
    QVERIFY(m.isVisible());
    // One message came from the click on the other node and one from cmdOK. The drag attempt was
    // turned down without a message.
    QCOMPARE(f.prompts.messages.size(), 2);
}

// Cancel drops only the page that is on show. Pages left earlier were stored at that moment and
// stay so, in the records and in the settings file.
void PagesTest::cancelKeepsStoredPages() {
    ManagerFixture f;
    f.build(2, {1, 2});
    f.start();
    ObjectManager& m = f.open();
    QPushButton* apply = f.find<QPushButton>("cmdApply");
    f.click(QStringLiteral("Objects_2"));
    QVERIFY(!apply->isEnabled());
    // Real key presses are needed here, since the point is that editing by the user is what
    // enables cmdApply.
    QTest::keyClicks(f.find<QLineEdit>("Text1_0"), QStringLiteral("0"));
    QVERIFY(apply->isEnabled());
    f.type("Text1_0", QStringLiteral("40"));
    f.click(QStringLiteral("DS18X20_1"));
    // Leaving Objects_2 stored its page, and the new page starts without changes, so cmdApply is
    // off again.
    QVERIFY(!apply->isEnabled());
    f.type("Text3_0", QStringLiteral("50"));
    f.find<QCheckBox>("Check3_0")->click();
    f.click(QStringLiteral("DS18X20_2"));
    f.type("Text3_0", QStringLiteral("60"));
    f.find<QPushButton>("cmdCancel")->click();

    QVERIFY(!m.isVisible());
    QCOMPARE(f.objects[2].TempMax, 40.0f);
    QCOMPARE(f.devices[1].TempMax, 50.0f);
    QVERIFY(!f.devices[1].Enabled);
    // The 60 was typed on the page still open when Cancel was pressed, so the record keeps its
    // 125.
    QCOMPARE(f.devices[2].TempMax, 125.0f);
    // The disabled device's row says so at once.
    QCOMPARE(f.window->grid()->cellText(f.devices[1].GridRow, 5), QStringLiteral("Выкл."));
    // Closing wrote the settings file.
    DeviceTable devices;
    ObjectTable objects;
    // Reading into fresh tables checks what is in the file and not what is in memory.
    QVERIFY(LoadDeviceSettings(f.home.path(), devices, objects, f.options, f.messages).fileValid);
    QCOMPARE(objects[2].TempMax, 40.0f);
    QCOMPARE(devices[1].TempMax, 50.0f);
    QCOMPARE(devices[2].TempMax, 125.0f);
}

// A pair is written on both records, each naming the other, with IsWet set on one of them. The
// test makes a pair, changes its partner and dissolves it, all from the page of device 2.
void PagesTest::pairing() {
    ManagerFixture f;
    f.build(1, {1, 1, 1, 1});
    f.start();
    ObjectManager& m = f.open();
    f.click(QStringLiteral("DS18X20_2"));
    QCheckBox* use = f.find<QCheckBox>("Check3_1");
    QComboBox* pair = f.find<QComboBox>("Combo1_1");
    QVERIFY(use->isEnabled());
    // The list of partners opens up only once the box is ticked.
    QVERIFY(!pair->isEnabled());
    use->click();
    QVERIFY(pair->isEnabled());
    // Ticked without a partner: refused on the tab of the pair.
    f.find<QPushButton>("cmdApply")->click();
    QCOMPARE(f.prompts.texts(),
             QStringList{QStringLiteral("Для измерения влажности требуется выбрать пару - сухой датчик температуры")});
    QCOMPARE(m.devicePage()->currentIndex(), 4);

    // Option1_0 means that the device shown is the dry one, so its partner will become the wet
    // one.
    QVERIFY(f.find<QRadioButton>("Option1_0")->isChecked());
    choose(pair, QStringLiteral("Датчик 3"));
    f.find<QPushButton>("cmdApply")->click();
    // Only the page of device 2 was applied, yet the record of device 3 must change with it. If
    // one side were left out, the two would disagree about the pair.
    QCOMPARE(f.devices[2].PairDevice, std::int16_t(3));
    QCOMPARE(f.devices[3].PairDevice, std::int16_t(2));
    QVERIFY(!f.devices[2].IsWet);
    QVERIFY(f.devices[3].IsWet);

    choose(pair, QStringLiteral("Датчик 4"));
    f.find<QPushButton>("cmdApply")->click();
    // Moving from partner 3 to partner 4 has to free device 3 first, including its wet flag, or it
    // would go on naming a device that no longer names it.
    QCOMPARE(f.devices[3].PairDevice, std::int16_t(0));
    QVERIFY(!f.devices[3].IsWet);
    QCOMPARE(f.devices[2].PairDevice, std::int16_t(4));
    QCOMPARE(f.devices[4].PairDevice, std::int16_t(2));
    QVERIFY(f.devices[4].IsWet);

    // A device already paired elsewhere is not offered to another one.
    f.click(QStringLiteral("DS18X20_1"));
    // The list holds the dashed entry for no partner and "Датчик 3". Devices 2 and 4 belong to
    // each other and are left out.
    QCOMPARE(pair->count(), 2);
    QCOMPARE(pair->itemText(1), QStringLiteral("Датчик 3"));
    f.click(QStringLiteral("DS18X20_4"));
    // The pair was made on the page of device 2, and the page of device 4 shows it from the other
    // side: partner 2, with the wet option chosen.
    QVERIFY(use->isChecked());
    QCOMPARE(pair->currentText(), QStringLiteral("Датчик 2"));
    QVERIFY(f.find<QRadioButton>("Option1_1")->isChecked());
    QVERIFY(f.find<QCheckBox>("CheckWriteToLog2_1")->isEnabled());

    f.click(QStringLiteral("DS18X20_2"));
    use->click();
    // Unticking the box takes the list back to its first entry, the one for no partner.
    QCOMPARE(pair->currentIndex(), 0);
    f.find<QPushButton>("cmdApply")->click();
    // Both ends are freed, although only the page of device 2 was applied.
    for (int j : {2, 4}) {
        QCOMPARE(f.devices[std::size_t(j)].PairDevice, std::int16_t(0));
        QVERIFY(!f.devices[std::size_t(j)].IsWet);
    }
}

void PagesTest::singleDeviceObject() {
    ManagerFixture f;
    // Device 1 is alone in object 2, while devices 2 and 3 share object 1. Partners are looked for
    // within the same object only.
    f.build(2, {2, 1, 1});
    f.start();
    f.open();
    f.click(QStringLiteral("DS18X20_1"));
    QVERIFY(!f.find<QCheckBox>("Check3_1")->isEnabled());
    QComboBox* pair = f.find<QComboBox>("Combo1_1");
    // Only the dashed entry is left, as no other device of the object could be chosen.
    QCOMPARE(pair->count(), 1);
    QCOMPARE(pair->currentText(), QStringLiteral("- - - - - - - - - -"));
    f.click(QStringLiteral("DS18X20_2"));
    QVERIFY(f.find<QCheckBox>("Check3_1")->isEnabled());
    // The dashed entry and "Датчик 3", the neighbour in object 1; device 1 is in another object
    // and not offered.
    QCOMPARE(pair->count(), 2);
}

// Device 1 is dry, device 2 is its wet partner and device 3 is unpaired. That gives each of the
// two source lists something to include and something to leave out.
void PagesTest::sourceLists() {
    ManagerFixture f;
    f.build(2, {2, 2, 2});
    f.devices[1].PairDevice = 2;
    f.devices[2].PairDevice = 1;
    f.devices[2].IsWet = true;
    f.objects[2].LogTemperature = true;
    f.start();
    ObjectManager& m = f.open();
    f.click(QStringLiteral("Objects_2"));
    QComboBox* temperature = f.find<QComboBox>("Combo2_0");
    QComboBox* humidity = f.find<QComboBox>("Combo2_1");
    const QStringList fixed = {QStringLiteral("Не показывать"), QStringLiteral("Средняя по объекту")};
    auto entries = [](const QComboBox* box) {
        QStringList t;
        for (int k = 0; k < box->count(); ++k)
            t << box->itemText(k);
        return t;
    };
    // The wet thermometer is not offered as a temperature source, and only the wet one stands for
    // the humidity of its pair.
    QCOMPARE(entries(temperature), fixed + QStringList({"Датчик 1", "Датчик 3"}));
    QCOMPARE(entries(humidity), fixed + QStringList({"Датчик 2"}));

    QCheckBox* log = f.find<QCheckBox>("CheckWriteToLog1_0");
    choose(temperature, fixed[0]);
    // A value that is not shown cannot be logged, so the tick goes and the box is locked.
    QVERIFY(!log->isChecked());
    QVERIFY(!log->isEnabled());
    choose(temperature, QStringLiteral("Датчик 3"));
    // Choosing a source unlocks the box but does not bring the tick back, which is why
    // LogTemperature is false after the store below.
    QVERIFY(log->isEnabled());
    choose(humidity, QStringLiteral("Датчик 2"));
    f.find<QPushButton>("cmdApply")->click();
    // A chosen device is stored by its number. The two fixed entries have values of their own, -1
    // for not shown and 0 for the mean.
    QCOMPARE(f.objects[2].TempSource, std::int16_t(3));
    QCOMPARE(f.objects[2].HumSource, std::int16_t(2));
    QVERIFY(!f.objects[2].LogTemperature);
    // A source cannot be deleted or moved from the menu.
    f.click(QStringLiteral("DS18X20_3"));
    // Device 3 has just become the temperature source of object 2, so removing it would leave the
    // object naming a device it no longer has.
    QVERIFY(!m.findChild<QAction*>("mnuDelete")->isEnabled());
    QVERIFY(!m.findChild<QAction*>("mnuMove")->isEnabled());
}

void PagesTest::hiddenSourceKept() {
    ManagerFixture f;
    f.build(2, {2, 2});
    f.devices[1].PairDevice = 2;
    f.devices[2].PairDevice = 1;
    f.devices[2].IsWet = true;
    // The temperature source became the wet thermometer of a pair after it was chosen.
    f.objects[2].TempSource = 2;
    f.start();
    f.open();
    f.click(QStringLiteral("Objects_2"));
    // Device 2 is wet and so not in the temperature list; the stored source has no entry to select
    // and the box stays without a choice.
    QCOMPARE(f.find<QComboBox>("Combo2_0")->currentIndex(), -1);
    f.type("Text1_0", QStringLiteral("30"));
    f.find<QPushButton>("cmdApply")->click();
    QCOMPARE(f.objects[2].TempMax, 30.0f);
    // No choice in the box means that the source is left as it is. The 30 shows that the rest of
    // the page was stored all the same.
    QCOMPARE(f.objects[2].TempSource, std::int16_t(2));
}

// Whether a log box can be used depends on the source of its value, on monitoring and on whether
// the page is that of the defaults.
void PagesTest::logBoxesAtLoad_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("monitoring");
    QTest::addColumn<bool>("temperatureLogEnabled");
    QTest::addColumn<bool>("humidityLogEnabled");
    // The temperature is not shown ("Не показывать"), the humidity is the mean of the object.
    QTest::newRow("object") << "Objects_2" << false << false << true;
    QTest::newRow("object defaults") << "Objects_0" << false << false << true;
    // During monitoring both boxes of a real object are locked, even the one whose value is shown.
    QTest::newRow("object, monitoring") << "Objects_2" << true << false << false;
    // The defaults are treated differently: during monitoring both boxes can be used, also the one
    // for the temperature that is not shown.
    QTest::newRow("object defaults, monitoring") << "Objects_0" << true << true << true;
}

void PagesTest::logBoxesAtLoad() {
    QFETCH(QString, key);
    QFETCH(bool, monitoring);
    QFETCH(bool, temperatureLogEnabled);
    QFETCH(bool, humidityLogEnabled);
    ManagerFixture f;
    f.build(2, {2});
    // Both records get the same values, since the key of the row decides which of them is shown.
    for (ObjectRecord* o : {&f.objects[0], &f.objects[2]}) {
        o->TempSource = -1;
        o->HumSource = 0;
        o->LogTemperature = true;
        o->LogHumidity = true;
    }
    f.start();
    // Monitoring has to run before the window is opened, because the state of the boxes is looked
    // at right after the page is loaded.
    if (monitoring)
        f.window->startMonitoring();
    f.open();
    f.click(key);
    QCheckBox* temperatureLog = f.find<QCheckBox>("CheckWriteToLog1_0");
    QCheckBox* humidityLog = f.find<QCheckBox>("CheckWriteToLog1_1");
    QCOMPARE(temperatureLog->isEnabled(), temperatureLogEnabled);
    QCOMPARE(humidityLog->isEnabled(), humidityLogEnabled);
    // The page shows the stored ticks and stores them back unchanged.
    QVERIFY(temperatureLog->isChecked());
    QVERIFY(humidityLog->isChecked());
    // Going to another node stores the page, locked boxes included.
    f.click(QStringLiteral("Defaults"));
    const int index = ObjectTree::indexOf(key);
    QVERIFY(f.objects[std::size_t(index)].LogTemperature);
    QVERIFY(f.objects[std::size_t(index)].LogHumidity);
    if (monitoring)
        f.window->stopMonitoring();
}

// The upper and lower limits exist in the record and in the EEPROM of the sensor. A store writes
// to the sensor only if a limit was edited, not whenever the two differ.
void PagesTest::limitsWrittenOnlyWhenChanged() {
    ManagerFixture f;
    f.build(1, {1});
    f.addSensor(0x28, 1, 1);
    f.start();
    ObjectManager& m = f.open();
    f.click(QStringLiteral("DS18X20_1"));
    // The values come from the sensor over the bus, so the field is filled some time after the
    // click. 75 is what the sensor holds, not the 125 of the record.
    QTRY_COMPARE(f.find<QLineEdit>("Text2_1")->text(), QStringLiteral("75"));
    QCOMPARE(f.find<QLineEdit>("Text2_2")->text(), QStringLiteral("70"));
    QCOMPARE(f.find<QLineEdit>("Text2_3")->text(), QStringLiteral("Внешнее"));
    QCOMPARE(f.find<QComboBox>("Combo3")->currentText(), QStringLiteral("12-bit"));
    QVERIFY(!f.find<QComboBox>("Combo3")->isEnabled());

    // A change of the correction concerns the record only and must not cause a write to the
    // sensor.
    f.type("Text2_4", QStringLiteral("1"));
    f.find<QPushButton>("cmdApply")->click();
    QVERIFY(!m.devicePage()->limitsChanged());
    // Waits until the bus has nothing left to do; a wrong write still on its way would otherwise
    // be missed by the next check.
    QTRY_VERIFY(f.busIdle());
    QCOMPARE(eepromOf(f, 0x28, 1)[0], std::uint8_t(75));

    f.type("Text3_0", QStringLiteral("30"));
    f.find<QPushButton>("cmdApply")->click();
    QVERIFY(!m.devicePage()->limitsChanged());
    // The edited limit replaces the 75 in the sensor once the write has gone over the bus.
    QTRY_COMPARE(eepromOf(f, 0x28, 1)[0], std::uint8_t(30));
    // Both limits are written together, so the lower one follows the record although it was not
    // touched: -55 as a byte is 256 - 55 = 201.
    QCOMPARE(eepromOf(f, 0x28, 1)[1], std::uint8_t(256 - 55));
    QVERIFY(f.messages.messages.isEmpty());
}

// While monitoring runs, an edited limit goes to the record at once but its write to the sensor is
// put off. limitsChanged() remembers that it is still due.
void PagesTest::noSensorWriteWhileMonitoring() {
    ManagerFixture f;
    f.build(1, {1});
    f.addSensor(0x28, 1, 1);
    f.start();
    f.window->startMonitoring();
    ObjectManager& m = f.open();
    f.click(QStringLiteral("DS18X20_1"));
    // The sensor is not read for its page during monitoring, so dashes stand in place of its
    // limit.
    QCOMPARE(f.find<QLineEdit>("Text2_1")->text(), QStringLiteral("- - - - -"));
    QVERIFY(!f.find<QCheckBox>("CheckWriteToLog2_0")->isEnabled());
    QVERIFY(!f.find<QCheckBox>("Check3_1")->isEnabled());
    f.type("Text3_0", QStringLiteral("30"));
    f.find<QPushButton>("cmdApply")->click();
    QCOMPARE(f.devices[1].TempMax, 30.0f);
    // Still set after the store, unlike with monitoring off: clearing it here would lose the
    // write.
    QVERIFY(m.devicePage()->limitsChanged());
    f.window->stopMonitoring();
    QTRY_VERIFY(f.busIdle());
    // Stopping the monitoring does not write by itself. The wait before this line gives a write
    // the time to show up.
    QCOMPARE(eepromOf(f, 0x28, 1)[0], std::uint8_t(75));

    // The change waits for the first store with monitoring off: here, leaving the page.
    f.click(QStringLiteral("Objects_1"));
    QTRY_COMPARE(eepromOf(f, 0x28, 1)[0], std::uint8_t(30));
}

// The port goes into the record as soon as it is chosen, so Cancel does not take it back. The tick
// that turns the outputs on is stored with the page and is lost on Cancel.
void PagesTest::lptPortWrittenAtOnce() {
    ManagerFixture f;
    f.build(1, {1});
    f.start();
    ObjectManager& m = f.open();
    f.click(QStringLiteral("DS18X20_1"));
    // isVisible() is false for anything on a tab that is not in front, so the checks on the port
    // need its tab shown.
    m.devicePage()->setCurrentIndex(3);
    QComboBox* port = f.find<QComboBox>("cPort_0");
    QVERIFY(!port->isVisible());
    f.find<QCheckBox>("cDevControl")->click();
    QVERIFY(port->isVisible());
    QCOMPARE(port->currentText(), QStringLiteral("LPT1"));
    QCOMPARE(f.find<QLineEdit>("Text4_0")->text(), QStringLiteral("125"));
    choose(port, QStringLiteral("LPT2"));
    // Stored as 632 with no press of cmdApply. The port for the humidity has its own list and
    // keeps 888.
    QCOMPARE(f.devices[1].LptPortTemp, 632);
    QCOMPARE(f.devices[1].LptPortHum, 888);
    // Without a port the manual switches do nothing.
    f.find<QPushButton>("bSwitch1_0")->click();
    // The label would change if the output had been switched; it still offers to turn it on.
    QCOMPARE(f.find<QPushButton>("bSwitch1_0")->text(), QStringLiteral("Включить"));
    f.find<QPushButton>("cmdCancel")->click();
    QCOMPARE(f.devices[1].LptPortTemp, 632);
    QVERIFY(!f.devices[1].LptControl);
}

void PagesTest::numbersInUserLocale() {
    // Must come before the fixture, so that the window is built with the Russian format, and is
    // undone after the fixture is gone.
    LocaleGuard russian(QLocale(QLocale::Russian, QLocale::Russia));
    ManagerFixture f;
    f.build(2, {1});
    // 12.5 and 2.25 can be held exactly in a float, so the texts carry no stray digits and the
    // comparisons are exact.
    f.devices[1].TempMax = 12.5f;
    f.devices[1].ProgTempMax = 12.5f;
    f.objects[2].HumMin = 2.25f;
    f.start();
    f.open();
    f.click(QStringLiteral("DS18X20_1"));
    QCOMPARE(f.find<QLineEdit>("Text3_0")->text(), QStringLiteral("12,5"));
    QCOMPARE(f.find<QLineEdit>("Text5_0")->text(), QStringLiteral("12,5"));
    f.type("Text3_1", QStringLiteral("-2,5"));
    f.click(QStringLiteral("Objects_2"));
    // This field was not edited: its "12,5" went from the record to the text and back without a
    // change. Read without the decimal comma it would have failed the check or changed.
    QCOMPARE(f.devices[1].TempMax, 12.5f);
    QCOMPARE(f.devices[1].TempMin, -2.5f);
    QCOMPARE(f.find<QLineEdit>("Text1_3")->text(), QStringLiteral("2,25"));
    f.type("Text1_1", QStringLiteral("1,5"));
    f.click(QStringLiteral("Objects_1"));
    // Numbers typed with a comma on the object page come back as fractions too, while the
    // untouched 2,25 survives the store.
    QCOMPARE(f.objects[2].TempMin, 1.5f);
    QCOMPARE(f.objects[2].HumMin, 2.25f);
}

void PagesTest::fileButtons() {
    ManagerFixture f;
    f.build(1, {1});
    f.start();
    f.open();
    f.click(QStringLiteral("DS18X20_1"));
    f.find<QCheckBox>("Check3_5")->click();
    // One answer for two file buttons: the first request takes it, the second finds none and
    // counts as cancelled.
    f.prompts.files.enqueue(QStringLiteral("/opt/sounds/high.wav"));
    f.find<QToolButton>("OpenWavButton2_0")->click();
    f.find<QToolButton>("OpenProgButton2_1")->click();
    QCOMPARE(f.prompts.fileRequests.size(), 2);
    QCOMPARE(f.prompts.fileRequests[0].title, QStringLiteral("Открыть звуковой файл"));
    QCOMPARE(f.prompts.fileRequests[0].start, f.home.path());
    QVERIFY(f.prompts.fileRequests[0].filter.startsWith(QStringLiteral("Wav files (*.wav)")));
    QCOMPARE(f.prompts.fileRequests[1].title, QStringLiteral("Открыть файл"));
    QVERIFY(f.prompts.fileRequests[1].filter.startsWith(QStringLiteral("Program files (*.exe)")));
    QCOMPARE(f.find<QLineEdit>("txtPathToWav2_0")->text(), QStringLiteral("/opt/sounds/high.wav"));
    // A cancelled choice keeps the path.
    QCOMPARE(f.find<QLineEdit>("txtPathToProg2_1")->text(), QString());

    f.type("txtPathToWav2_0", QStringLiteral("  /opt/sounds/high.wav "));
    f.find<QToolButton>("PlaySNDButton2_0")->click();
    // The blanks around the path are cut off before it is handed on, and the sound is asked for
    // once and not as a loop.
    QCOMPARE(f.sound.calls, QStringList{QStringLiteral("once /opt/sounds/high.wav")});
    f.type("txtPathToProg2_1", QStringLiteral(" /usr/bin/logger low "));
    f.find<QToolButton>("RunProgButton2_1")->click();
    // Only the outer blanks go. The one between the program and its argument has to stay.
    QCOMPARE(f.launcher.commandLines, QStringList{QStringLiteral("/usr/bin/logger low")});
}
