/*
 * Exercises the tree of the object manager and the commands that change its structure: deleting,
 * renaming, creating, moving and dragging. Objects and devices are known by their place in a table
 * whose entry 0 holds the defaults, so a deletion moves the later ones down by one. The tests
 * check that whatever holds such a number follows: the object of a device, its partner, the
 * sources of an object, the tray setting and the node keys. Records are prepared between build()
 * and start(), and nodes are looked up by key again after a command, since a key can then mean
 * another record.
 */
#include "DeviceGrid.h"
#include "DevicePage.h"
#include "ManagerFixture.h"
#include "ObjectPage.h"
#include "ObjectTree.h"
#include "ProgramDialogs.h"
#include "tst_objects.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Meant for device nodes, which sit below an object. A top-level node has no parent, so keyOf()
// would be given a null pointer.
QString parentKey(QTreeWidgetItem* node) {
    return ObjectTree::keyOf(node->parent());
}

} // namespace

// A window opened on a given node guards it for a short while. The first click is swallowed by the
// guard and ends it; without a click it runs out.
void TreeTest::opensOnStartNode() {
    ManagerFixture f;
    f.build(2, {1, 2, 2});
    f.start();
    // Opened with a key, the window starts on the page of that node and not on a default one.
    ObjectManager& m = f.open(QStringLiteral("DS18X20_2"));
    QCOMPARE(m.shownPage(), m.devicePage());
    QCOMPARE(m.PageDevice(), 2);
    QCOMPARE(m.captionLine(), QStringLiteral("DS18B20: Датчик 2"));
    QVERIFY(m.startNodeGuard());

    // The click that follows the double click on the row lands on another node: the start node stays.
    f.click(QStringLiteral("Objects_1"));
    QCOMPARE(ObjectTree::keyOf(m.tree()->currentItem()), QStringLiteral("DS18X20_2"));
    QCOMPARE(m.shownPage(), m.devicePage());
    // The swallowed click used the guard up, so the same click repeated below goes through.
    QVERIFY(!m.startNodeGuard());
    f.click(QStringLiteral("Objects_1"));
    QCOMPARE(m.shownPage(), m.objectPage());
    // Object 1 is the built-in one for standalone devices, and its name comes from Tables and not
    // from the fixture.
    QCOMPARE(m.captionLine(), QStringLiteral("Объект: ") + Tables::standaloneObjectName());

    // Left alone, the guard ends by itself.
    ObjectManager& again = f.open(QStringLiteral("Objects_2"));
    // Waits for the guard to time out, so that the first click on this window already counts.
    QTRY_VERIFY(!again.startNodeGuard());
    f.click(QStringLiteral("DS18X20_3"));
    QCOMPARE(again.PageDevice(), 3);
}

// One row for each kind of node, with and without monitoring. "drag" is a column of its own
// because it does not simply follow "move".
void TreeTest::commandsByNode_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("monitoring");
    QTest::addColumn<bool>("rename");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("drag");
    // The three nodes of the defaults belong to the program and allow none of the four commands.
    QTest::newRow("defaults") << "Defaults" << false << false << false << false << false;
    QTest::newRow("object defaults") << "Objects_0" << false << false << false << false << false;
    QTest::newRow("device defaults") << "DS18X20_0" << false << false << false << false << false;
    // The built-in object takes in the devices of deleted objects, so it can be renamed but not
    // removed.
    QTest::newRow("built-in object") << "Objects_1" << false << true << false << false << false;
    QTest::newRow("object") << "Objects_2" << false << true << true << false << false;
    // A device used as a source cannot be deleted or moved from the menu, yet it can be dragged.
    QTest::newRow("source device") << "DS18X20_1" << false << true << false << false << true;
    QTest::newRow("device") << "DS18X20_2" << false << true << true << true << true;
    // Monitoring leaves only the renaming; whatever would change the numbering or the place of a
    // device is off.
    QTest::newRow("object, monitoring") << "Objects_2" << true << true << false << false << false;
    QTest::newRow("device, monitoring") << "DS18X20_2" << true << true << false << false << false;
}

void TreeTest::commandsByNode() {
    QFETCH(QString, key);
    QFETCH(bool, monitoring);
    QFETCH(bool, rename);
    QFETCH(bool, remove);
    QFETCH(bool, move);
    QFETCH(bool, drag);
    ManagerFixture f;
    f.build(3, {1, 1, 2});
    // Makes device 1 the source device of the data. Device 2 in the same object stays an ordinary
    // one.
    f.objects[1].TempSource = 1;
    f.start();
    if (monitoring)
        f.window->startMonitoring();
    ObjectManager& m = f.open();
    f.click(key);
    QCOMPARE(m.findChild<QAction*>("mnuRename")->isEnabled(), rename);
    // The same command exists as two actions, and both have to be switched together.
    QCOMPARE(m.findChild<QAction*>("RenameFolder")->isEnabled(), rename);
    QCOMPARE(m.findChild<QAction*>("mnuDelete")->isEnabled(), remove);
    QCOMPARE(m.findChild<QAction*>("Delete")->isEnabled(), remove);
    QCOMPARE(m.findChild<QAction*>("mnuMove")->isEnabled(), move);
    // Creating objects and searching do not depend on the selected node, only on monitoring.
    QCOMPARE(m.findChild<QAction*>("mnuNewObject")->isEnabled(), !monitoring);
    QCOMPARE(m.findChild<QAction*>("Search")->isEnabled(), !monitoring);
    // The flag lets a node be edited in the tree itself, a way to rename that does not go through
    // the actions.
    QCOMPARE(bool(f.node(key)->flags() & Qt::ItemIsEditable), rename);
    QCOMPARE(m.tree()->beginDrag(f.node(key)), drag);
    // Ends a drag that the line above may have started, so that the next step does not run in the
    // middle of it.
    m.tree()->cancelDrag();
    // A command that is not offered does nothing even when it is called.
    const std::size_t objectsBefore = f.objects.size();
    const std::size_t devicesBefore = f.devices.size();
    // A direct call gets past the disabled action, so deleteSelected() has to check the node
    // itself. For rows that allow deletion it is not called.
    if (!remove)
        m.deleteSelected();
    QCOMPARE(f.objects.size(), objectsBefore);
    QCOMPARE(f.devices.size(), devicesBefore);
    if (monitoring)
        f.window->stopMonitoring();
}

void TreeTest::deleteObjectRenumbers_data() {
    QTest::addColumn<bool>("withDevices");
    QTest::newRow("holding devices") << true;
    QTest::newRow("empty") << false;
}

void TreeTest::deleteObjectRenumbers() {
    QFETCH(bool, withDevices);
    ManagerFixture f;
    // The list gives the object of each device. In the first case device 1 sits in object 3, the
    // one to be deleted; in the second nobody does.
    f.build(5, withDevices ? QList<int>{3, 4, 5, 1} : QList<int>{4, 5, 1});
    // Type 0 makes the tray number refer to an object, here the last one, which moves down when
    // object 3 goes.
    f.options.TrayIconObjectType = 0;
    f.options.TrayIconObjectNum = 5;
    f.start();
    ObjectManager& m = f.open();
    f.click(QStringLiteral("Objects_3"));
    if (withDevices) {
        // The first attempt is answered with No and must leave all six entries, five objects and
        // the defaults.
        f.prompts.answers.enqueue(Prompts::Answer::No);
        m.findChild<QAction*>("mnuDelete")->trigger();
        QCOMPARE(f.objects.size(), std::size_t(6));
        const QString question =
            QStringLiteral("В данном объекте находятся устройства. Если Вы подтвердите удаление, то устройства, "
                           "находящиеся сейчас в этом объекте, будут перенесены в папку \"%1\"\r\nВы действительно "
                           "хотите удалить выбранный объект?")
                .arg(Tables::standaloneObjectName());
        QCOMPARE(f.prompts.texts(), QStringList{question});
        QCOMPARE(f.prompts.messages[0].buttons, Prompts::Buttons::YesNo);
    }
    // No answer is queued this time, and the deletion goes through, so the fixture agrees by
    // default.
    m.findChild<QAction*>("mnuDelete")->trigger();
    // An empty object goes without a question. One with devices has asked twice by now, once for
    // each attempt.
    QCOMPARE(f.prompts.messages.size(), withDevices ? 2 : 0);

    QCOMPARE(f.objects.size(), std::size_t(5));
    // The names show that the later objects moved down: "Объект 4" is now at 3 and "Объект 5" at
    // 4.
    QCOMPARE(f.objects[3].Name.text(), QStringLiteral("Объект 4"));
    QCOMPARE(f.objects[4].Name.text(), QStringLiteral("Объект 5"));
    // Devices of the deleted object go to object 1, and numbers above 3 drop by one: 3, 4, 5, 1
    // becomes 1, 3, 4, 1, and 4, 5, 1 becomes 3, 4, 1.
    const QList<int> expected = withDevices ? QList<int>{1, 3, 4, 1} : QList<int>{3, 4, 1};
    for (int j = 1; j <= expected.size(); ++j)
        QCOMPARE(f.devices[std::size_t(j)].ObjectIndex, expected[j - 1]);
    // The tray still shows the object it showed, now at its new place.
    QCOMPARE(f.options.TrayIconObjectNum, std::int16_t(4));
    // The node whose page was open is gone, so the hint is shown and no page is left that could be
    // stored into a wrong record.
    QCOMPARE(m.shownPage()->objectName(), QStringLiteral("HintFrame"));
    QVERIFY(m.pageNodeKey().isEmpty());
    // The last but one device was in object 5 in both cases, and its node must now hang below
    // Objects_4.
    QCOMPARE(parentKey(f.node(QStringLiteral("DS18X20_%1").arg(expected.size() - 1))), QStringLiteral("Objects_4"));
    // Four objects and the node of the defaults.
    QCOMPARE(m.tree()->topLevelItemCount(), 5);
    // The grid has a row for each object and each device, none for the defaults.
    QCOMPARE(f.window->grid()->rowCount(), 4 + int(expected.size()));
}

void TreeTest::deleteDeviceRenumbers() {
    ManagerFixture f;
    f.build(2, {1, 1, 1, 1, 1});
    f.objects[1].TempSource = 4;
    f.objects[1].HumSource = 5;
    // Writes both sides of a pair, as a store of the device page would, and marks the second
    // device as the wet one.
    auto pair = [&f](int dry, int wet) {
        f.devices[std::size_t(dry)].PairDevice = std::int16_t(wet);
        f.devices[std::size_t(wet)].PairDevice = std::int16_t(dry);
        f.devices[std::size_t(wet)].IsWet = true;
    };
    // Device 2 is deleted below: its own pair must dissolve, while the pair of 4 and 5 must
    // survive with new numbers.
    pair(2, 3);
    pair(4, 5);
    // Type 1 makes the tray number refer to a device, here the last one.
    f.options.TrayIconObjectType = 1;
    f.options.TrayIconObjectNum = 5;
    f.start();
    ObjectManager& m = f.open();
    f.click(QStringLiteral("DS18X20_2"));
    m.findChild<QAction*>("Delete")->trigger();
    QCOMPARE(f.prompts.texts(), QStringList{QStringLiteral("Вы уверены, что хотите удалить устройство?")});
    QCOMPARE(f.prompts.messages[0].icon, MessageIcon::Question);

    QCOMPARE(f.devices.size(), std::size_t(5));
    // What was device 3 now has number 2, which is why the checks on the freed partner look at
    // entry 2.
    QCOMPARE(f.devices[2].Name.text(), QStringLiteral("Датчик 3"));
    // The freed partner is a plain dry thermometer now.
    QCOMPARE(f.devices[2].PairDevice, std::int16_t(0));
    QVERIFY(!f.devices[2].IsWet);
    // The sources 4 and 5 lie above the deleted device and become 3 and 4. Left as they were, they
    // would name the wrong device or none.
    QCOMPARE(f.objects[1].TempSource, std::int16_t(3));
    QCOMPARE(f.objects[1].HumSource, std::int16_t(4));
    // The numbers inside the surviving pair shift on both sides, so 4 and 5 still name each other
    // as 3 and 4.
    QCOMPARE(f.devices[3].PairDevice, std::int16_t(4));
    QCOMPARE(f.devices[4].PairDevice, std::int16_t(3));
    QVERIFY(f.devices[4].IsWet);
    QCOMPARE(f.options.TrayIconObjectNum, std::int16_t(4));
    // -1 stands for no device on show. Number 2 would now mean another device than the one the
    // page was loaded from.
    QCOMPARE(m.PageDevice(), -1);
    QCOMPARE(m.shownPage()->objectName(), QStringLiteral("HintFrame"));
    QCOMPARE(f.window->grid()->rowCount(), 2 + 4);

    // The device that took the deleted one's place is shown when its node is clicked.
    f.click(QStringLiteral("DS18X20_2"));
    QCOMPARE(m.PageDevice(), 2);
    QCOMPARE(m.captionLine(), QStringLiteral("DS18B20: Датчик 3"));
}

void TreeTest::deleteDeviceFreesWhoNamesIt_data() {
    // Partners and wet flags of devices 1..4 before device 2 is deleted, of the three left after it.
    QTest::addColumn<QList<int>>("pairs");
    QTest::addColumn<QList<bool>>("wet");
    // The old devices 3 and 4 are numbers 2 and 3 by then, so a surviving pair of theirs reads 0,
    // 3, 2.
    QTest::addColumn<QList<int>>("pairsAfter");
    QTest::addColumn<QList<bool>>("wetAfter");
    // An ordinary pair: deleting device 2 frees device 3 and takes away its wet flag.
    QTest::newRow("pair") << QList<int>{0, 3, 2, 0} << QList<bool>{false, false, true, false} << QList<int>{0, 0, 0}
                          << QList<bool>{false, false, false};
    // One-sided pairs come with older files: device 3 names device 2, which names nobody.
    QTest::newRow("named one-sided") << QList<int>{0, 0, 2, 0} << QList<bool>{false, false, true, false}
                                     << QList<int>{0, 0, 0} << QList<bool>{false, false, false};
    // Device 2 names device 3, which is paired with device 4: that pair stays.
    QTest::newRow("naming a paired device") << QList<int>{0, 3, 4, 3} << QList<bool>{false, false, false, true}
                                            << QList<int>{0, 3, 2} << QList<bool>{false, false, true};
}

// Deleting has to search all devices for the deleted number and free those that name it. Following
// only the deleted device's own partner would overlook one-sided pairs and break a pair it merely
// points to.
void TreeTest::deleteDeviceFreesWhoNamesIt() {
    QFETCH(QList<int>, pairs);
    QFETCH(QList<bool>, wet);
    QFETCH(QList<int>, pairsAfter);
    QFETCH(QList<bool>, wetAfter);
    ManagerFixture f;
    f.build(1, {1, 1, 1, 1});
    // Devices count from 1 and the lists of the data from 0. The defaults in entry 0 are left
    // alone.
    for (int j = 1; j <= 4; ++j) {
        f.devices[std::size_t(j)].PairDevice = std::int16_t(pairs[j - 1]);
        f.devices[std::size_t(j)].IsWet = wet[j - 1];
    }
    f.start();
    ObjectManager& m = f.open();
    f.click(QStringLiteral("DS18X20_2"));
    m.findChild<QAction*>("mnuDelete")->trigger();
    QCOMPARE(f.devices.size(), std::size_t(4));
    for (int j = 1; j <= 3; ++j) {
        QCOMPARE(f.devices[std::size_t(j)].PairDevice, std::int16_t(pairsAfter[j - 1]));
        QCOMPARE(f.devices[std::size_t(j)].IsWet, wetAfter[j - 1]);
    }
}

// With the last device gone the table still has its entry of defaults, and what pointed to the
// device must fall back instead of naming entry 1.
void TreeTest::deleteLastDevice() {
    ManagerFixture f;
    f.build(1, {1});
    f.options.TrayIconObjectType = 1;
    f.options.TrayIconObjectNum = 1;
    f.start();
    ObjectManager& m = f.open();
    f.click(QStringLiteral("DS18X20_1"));
    m.deleteSelected();
    QCOMPARE(f.devices.size(), std::size_t(1));
    // There is no later device to take the place, so the tray number falls to 0.
    QCOMPARE(f.options.TrayIconObjectNum, std::int16_t(0));
    // Only the row of the built-in object is left.
    QCOMPARE(f.window->grid()->rowCount(), 1);
    QVERIFY(!f.host->monitoringOn());
    QCOMPARE(f.node(QStringLiteral("Objects_1"))->childCount(), 0);
    // The defaults of devices are still there to be edited.
    f.click(QStringLiteral("DS18X20_0"));
    QCOMPARE(m.shownPage(), m.devicePage());
}

// Each row gives the typed text, the name to be stored and the caption of the window after it.
void TreeTest::rename_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("object") << "Objects_2"
                            << "  Склад  "
                            << "Склад"
                            << "Объект: Склад";
    // Nothing is left of the blanks once trimmed, and an empty name is not taken: the old one
    // stays.
    QTest::newRow("object, blanks") << "Objects_2"
                                    << "   "
                                    << "Объект 2"
                                    << "Объект: Объект 2";
    // The captions of the device rows differ in their prefix: an accepted name is expected after
    // DS1820, the blank one after DS18B20.
    QTest::newRow("device") << "DS18X20_1"
                            << "Улица "
                            << "Улица"
                            << "DS1820: Улица";
    QTest::newRow("device, blanks") << "DS18X20_1"
                                    << " "
                                    << "Датчик 1"
                                    << "DS18B20: Датчик 1";
    // A name is cut to 30 characters, both in the record and in the caption.
    QTest::newRow("device, long") << "DS18X20_1" << QString(40, QLatin1Char('x')) << QString(30, QLatin1Char('x'))
                                  << "DS1820: " + QString(30, QLatin1Char('x'));
}

void TreeTest::rename() {
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    ManagerFixture f;
    f.build(2, {2});
    f.start();
    ObjectManager& m = f.open();
    f.click(key);
    m.findChild<QAction*>("mnuRename")->trigger();
    QVERIFY(m.tree()->editing());
    // Sets the text of the node instead of typing into the editor. QTreeWidget reports a changed
    // item in both cases, so the same handling follows.
    f.node(key)->setText(0, typed);
    const bool object = ObjectTree::isObjectKey(key);
    const int row = object ? f.objects[2].GridRow : f.devices[1].GridRow;
    QCOMPARE(object ? f.objects[2].Name.text() : f.devices[1].Name.text(), name);
    // The node must show what was stored and not what was typed: "  Склад  " becomes "Склад" in
    // the tree too.
    QCOMPARE(f.node(key)->text(0), name);
    QCOMPARE(m.captionLine(), caption);
    QCOMPARE(f.window->grid()->cellText(row, 1), name);
}

void TreeTest::createObject() {
    ManagerFixture f;
    f.build(2, {});
    f.start();
    ObjectManager& m = f.open();
    // New objects are copies of the defaults for objects.
    f.click(QStringLiteral("Objects_0"));
    // Changes the defaults, which are stored with the click on the next node, so that the new
    // object can be recognised as a copy of them.
    f.type("Text1_1", QStringLiteral("-20"));
    f.click(QStringLiteral("Objects_2"));
    // Left unstored on purpose: creating the object has to store the open page before it switches
    // to the new one.
    f.type("Text1_0", QStringLiteral("30"));
    f.find<QAction>("NewFolder")->trigger();

    QCOMPARE(f.objects.size(), std::size_t(4));
    const ObjectRecord& o = f.objects[3];
    QCOMPARE(o.Name.text(), QStringLiteral("Object 3"));
    QCOMPARE(o.Number, std::int16_t(3));
    // Taken from the defaults and not from object 2, which was on show when the command was given.
    QCOMPARE(o.TempMin, -20.0f);
    // The colour is packed with red in the lowest byte, then green, then blue.
    const int red = o.GraphColor & 0xFF, green = (o.GraphColor >> 8) & 0xFF, blue = (o.GraphColor >> 16) & 0xFF;
    // Only the ranges are checked, as the exact colour is not fixed: red from 50 to 199, green and
    // blue from 100 to 249.
    QVERIFY(red >= 50 && red < 200 && green >= 100 && green < 250 && blue >= 100 && blue < 250);
    // The page that was left was stored first.
    QCOMPARE(f.objects[2].TempMax, 30.0f);
    QCOMPARE(m.PageObject(), 3);
    QCOMPARE(m.captionLine(), QStringLiteral("Объект: Object 3"));
    // The new node is opened for editing at once, so that its name can be typed over.
    QVERIFY(m.tree()->editing());
    // New objects go behind the other objects but before the defaults, which stay the last node.
    QCOMPARE(m.tree()->indexOfTopLevelItem(f.node(QStringLiteral("Objects_3"))), 2);
    QCOMPARE(ObjectTree::keyOf(m.tree()->topLevelItem(3)), QStringLiteral("Defaults"));
    QCOMPARE(f.window->grid()->rowCount(), 3);
}

void TreeTest::dropPairedDevice() {
    ManagerFixture f;
    // Devices 1 and 2 share object 1, device 3 is in object 2, and object 3 is empty to receive
    // the drop.
    f.build(3, {1, 1, 2});
    f.devices[1].PairDevice = 2;
    f.devices[2].PairDevice = 1;
    f.devices[2].IsWet = true;
    // Both devices of the pair are sources of object 1, so the drop has to sort out the pair and
    // the sources at once.
    f.objects[1].TempSource = 1;
    f.objects[1].HumSource = 2;
    f.start();
    ObjectManager& m = f.open();
    // A device can be dragged only while its page is on show, so the click has to come first.
    f.click(QStringLiteral("DS18X20_2"));
    ObjectTree* tree = m.tree();
    QVERIFY(tree->beginDrag(f.node(QStringLiteral("DS18X20_2"))));
    tree->dragOver(f.node(QStringLiteral("Objects_3")));
    QCOMPARE(tree->dropTarget(), f.node(QStringLiteral("Objects_3")));
    // A valid target gives the cursor a picture of its own; a refused one shows the forbidden
    // shape.
    QCOMPARE(tree->cursor().shape(), Qt::BitmapCursor);
    tree->drop();

    QCOMPARE(f.devices[2].ObjectIndex, std::int16_t(3));
    // The two are in different objects after the drop, so the pair is dissolved on both sides.
    for (int j : {1, 2}) {
        QCOMPARE(f.devices[std::size_t(j)].PairDevice, std::int16_t(0));
        QVERIFY(!f.devices[std::size_t(j)].IsWet);
    }
    // Device 1 stays in object 1 and remains its source. Device 2 left, so the humidity goes back
    // to 0, the mean.
    QCOMPARE(f.objects[1].TempSource, std::int16_t(1));
    QCOMPARE(f.objects[1].HumSource, std::int16_t(0));
    QCOMPARE(parentKey(f.node(QStringLiteral("DS18X20_2"))), QStringLiteral("Objects_3"));
    QCOMPARE(tree->dropTarget(), nullptr);
    QCOMPARE(m.PageDevice(), 2);
    // The node was moved to another parent, but it is still the one whose page is shown.
    QCOMPARE(m.pageNodeKey(), QStringLiteral("DS18X20_2"));
    // The count of the receiving object is brought up to date by the drop.
    QCOMPARE(f.objects[3].DeviceCount, std::int16_t(1));

    // The page of the dropped device is stored as usual when it is left.
    f.type("Text3_0", QStringLiteral("40"));
    f.click(QStringLiteral("Objects_1"));
    QCOMPARE(f.devices[2].TempMax, 40.0f);
}

void TreeTest::dropNeedsObjectTarget() {
    ManagerFixture f;
    f.build(2, {1, 2});
    f.start();
    ObjectManager& m = f.open();
    ObjectTree* tree = m.tree();
    // Only the device whose page is shown can be dragged: the press on it showed the page.
    QVERIFY(!tree->beginDrag(f.node(QStringLiteral("DS18X20_1"))));
    f.click(QStringLiteral("DS18X20_1"));
    QVERIFY(tree->beginDrag(f.node(QStringLiteral("DS18X20_1"))));
    // Starts from an accepted target, so that the loop shows it being taken back and not merely
    // never set.
    tree->dragOver(f.node(QStringLiteral("Objects_2")));
    QVERIFY(tree->dropTarget() != nullptr);
    // Another device, the defaults for objects and the root of the defaults are refused. Only real
    // objects can take a device.
    for (const char* key : {"DS18X20_2", "Objects_0", "Defaults"}) {
        tree->dragOver(f.node(QString::fromLatin1(key)));
        QCOMPARE(tree->dropTarget(), nullptr);
        QCOMPARE(tree->cursor().shape(), Qt::ForbiddenCursor);
    }
    tree->dragOver(f.node(QStringLiteral("Objects_2")));
    // No node under the pointer has to clear the target as well; the step before has set it again.
    tree->dragOver(nullptr);
    QCOMPARE(tree->dropTarget(), nullptr);
    // Releasing without a target ends the drag and leaves the device in its object.
    tree->drop();
    QCOMPARE(f.devices[1].ObjectIndex, std::int16_t(1));
    QVERIFY(!tree->dragging());
}

void TreeTest::moveToNewObject() {
    ManagerFixture f;
    f.build(2, {1, 1});
    f.devices[1].PairDevice = 2;
    f.devices[2].PairDevice = 1;
    f.devices[2].IsWet = true;
    f.start();
    ObjectManager& m = f.open();
    f.click(QStringLiteral("DS18X20_1"));
    // Has to be arranged before the action is triggered, since the dialog keeps trigger() from
    // returning until it is closed.
    f.whenModal([](QWidget* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Перемещение устройства"));
        // The tick asks for a new object instead of one from the list, and Text1 gives its name.
        dialog->findChild<QCheckBox*>("Check1")->click();
        dialog->findChild<QLineEdit*>("Text1")->setText(QStringLiteral("Подвал"));
        dialog->findChild<QPushButton*>("OKButton")->click();
    });
    m.findChild<QAction*>("mnuMove")->trigger();

    QCOMPARE(f.objects.size(), std::size_t(4));
    QCOMPARE(f.objects[3].Name.text(), QStringLiteral("Подвал"));
    QCOMPARE(f.devices[1].ObjectIndex, std::int16_t(3));
    // A move from the menu breaks the pair on both sides, like a drop does.
    QCOMPARE(f.devices[1].PairDevice, std::int16_t(0));
    QCOMPARE(f.devices[2].PairDevice, std::int16_t(0));
    QVERIFY(!f.devices[2].IsWet);
    QCOMPARE(parentKey(f.node(QStringLiteral("DS18X20_1"))), QStringLiteral("Objects_3"));
    QCOMPARE(m.PageDevice(), 1);
    // Three objects, the new one among them, and two devices.
    QCOMPARE(f.window->grid()->rowCount(), 3 + 2);
}

void TreeTest::moveFreesWhoNamesIt() {
    ManagerFixture f;
    f.build(2, {1, 1, 1});
    // A one-sided pair of an older file: device 3 names device 2, which names nobody.
    f.devices[3].PairDevice = 2;
    f.devices[3].IsWet = true;
    f.start();
    ObjectManager& m = f.open();
    f.click(QStringLiteral("DS18X20_2"));
    f.whenModal([](QWidget* dialog) {
        // The second entry of the list, which is object 2 as the check after the move shows.
        dialog->findChild<QComboBox*>("Combo1")->setCurrentIndex(1);
        dialog->findChild<QPushButton*>("OKButton")->click();
    });
    m.findChild<QAction*>("mnuMove")->trigger();
    QCOMPARE(f.devices[2].ObjectIndex, std::int16_t(2));
    // Device 3 no longer names a thermometer of another object.
    QCOMPARE(f.devices[3].PairDevice, std::int16_t(0));
    QVERIFY(!f.devices[3].IsWet);
    f.click(QStringLiteral("DS18X20_3"));
    // The box follows from the record. If it stayed ticked without a partner, the page would fail
    // its check.
    QVERIFY(!f.find<QCheckBox>("Check3_1")->isChecked());
    f.click(QStringLiteral("Objects_1"));
    // Leaving works, so the page of device 3 passed its check. A page that fails it would have
    // held the node.
    QCOMPARE(m.pageNodeKey(), QStringLiteral("Objects_1"));
}

void TreeTest::everyControlNamed() {
    ManagerFixture f;
    f.build(2, {2, 2});
    f.start();
    ObjectManager& m = f.open();
    f.click(QStringLiteral("DS18X20_1"));
    // Brings up the controls of the outputs, which are hidden until the box is ticked.
    f.find<QCheckBox>("cDevControl")->click();
    QStringList unnamed;
    int controls = 0;
    // findChildren() also returns hidden widgets, so the object page and the tabs behind the front
    // one are covered as well.
    for (QWidget* w : m.findChildren<QWidget*>()) {
        // Limits the check to what the user operates: buttons, fields, lists and the tree.
        if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) &&
            !qobject_cast<QTreeWidget*>(w))
            continue;
        // Inner parts of composite widgets (the tab bar's scroll arrows, a combo's own editor) are not controls.
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        ++controls;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        // The name is what a screen reader speaks. A button can take it from its own text, while a
        // field needs a label tied to it or a name set for it.
        if (a == nullptr || a->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << w->objectName();
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char(' '))));
    // Both page sets and the outputs were looked at, not only the buttons below.
    QVERIFY(controls > 60);
}

void TreeTest::mouseOnTree() {
    ManagerFixture f;
    f.build(2, {2});
    f.start();
    ObjectManager& m = f.open();
    // Until the guard of the start node has ended, the first click would be swallowed.
    QTRY_VERIFY(!m.startNodeGuard());
    ObjectTree* tree = m.tree();
    QWidget* viewport = tree->viewport();
    // Worked out anew at each use, as the place of a node can change when the tree does.
    auto centre = [&](const char* key) { return tree->visualItemRect(f.node(QString::fromLatin1(key))).center(); };

    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre("DS18X20_1"));
    QCOMPARE(m.PageDevice(), 1);
    QTest::mouseClick(viewport, Qt::RightButton, {}, centre("Objects_2"));
    // A right click first goes to the node it hits, so the menu acts on the page that is on show.
    QCOMPARE(m.PageObject(), 2);
    QTRY_VERIFY(m.findChild<QMenu*>("mnuObjectPopup")->isVisible());
    // An open popup takes the mouse for itself; the next click would only close it.
    m.findChild<QMenu*>("mnuObjectPopup")->close();
    QTest::mouseClick(viewport, Qt::RightButton, {}, centre("DS18X20_1"));
    QTRY_VERIFY(m.findChild<QMenu*>("mnuDevicePopup")->isVisible());
    m.findChild<QMenu*>("mnuDevicePopup")->close();
    // A right click that hits no node opens "Управление".
    QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(5, viewport->height() - 5));
    QTRY_VERIFY(m.findChild<QMenu*>("mnuControl")->isVisible());
    m.findChild<QMenu*>("mnuControl")->close();

    // The keyboard moves through the nodes like clicks do.
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Up);
    // Device 1 is the first below object 2, so one step up lands on the object, and its page
    // follows.
    QCOMPARE(m.pageNodeKey(), QStringLiteral("Objects_2"));
}

void TreeTest::sweepWithoutDrag() {
    ManagerFixture f;
    // Devices 1 and 2 are in object 2 and device 3 in object 3, so the sweep passes over devices
    // of the same object and of another one.
    f.build(3, {2, 2, 3});
    // Device 1 could not be deleted from the menu as a source, but it does not stand in the way of
    // deleting its object.
    f.objects[2].TempSource = 1;
    f.start();
    ObjectManager& m = f.open();
    QTRY_VERIFY(!m.startNodeGuard());
    ObjectTree* tree = m.tree();
    QWidget* viewport = tree->viewport();
    auto centre = [&](const char* key) { return tree->visualItemRect(f.node(QString::fromLatin1(key))).center(); };
    // A device page was shown before, so the manager remembers a device too.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre("DS18X20_1"));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre("Objects_2"));
    QCOMPARE(m.pageNodeKey(), QStringLiteral("Objects_2"));

    // An object cannot be dragged; holding the button and sweeping over the tree selects nothing else.
    QTest::mousePress(viewport, Qt::LeftButton, {}, centre("Objects_2"));
    for (const char* key : {"DS18X20_1", "DS18X20_2", "Objects_3", "DS18X20_3"}) {
        const QPoint at = centre(key);
        // Built by hand to say that the left button is held while no button has just changed,
        // which is what a tree sees when it is swept over.
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre("DS18X20_3"));
    // The tree and the page have to agree; otherwise a command would act on something else than
    // what the user sees.
    QCOMPARE(ObjectTree::keyOf(tree->currentItem()), QStringLiteral("Objects_2"));
    QCOMPARE(m.pageNodeKey(), QStringLiteral("Objects_2"));

    // Del removes the object whose page is shown, never the device shown before it.
    f.prompts.answers.enqueue(Prompts::Answer::Yes);
    // Answered with Yes from the queue.
    m.findChild<QAction*>("mnuDelete")->trigger();
    QCOMPARE(f.prompts.messages.size(), 1);
    // The warning icon belongs to the question about an object with devices; deleting a device
    // asks with the question icon.
    QCOMPARE(f.prompts.messages[0].icon, MessageIcon::Warning);
    // All three devices are still there beside the defaults, while one object has gone.
    QCOMPARE(f.devices.size(), std::size_t(4));
    QCOMPARE(f.objects.size(), std::size_t(3));
    // Device 1 went to the built-in object, and device 3 followed its object from 3 to 2.
    QCOMPARE(f.devices[1].ObjectIndex, std::int16_t(1));
    QCOMPARE(f.devices[3].ObjectIndex, std::int16_t(2));
}

// showObjectManager() returns only when its window is closed, so a timer reads the state and
// closes it from inside.
void TreeTest::openedFromTheProgram() {
    ManagerFixture f;
    f.build(2, {1, 2});
    f.start();
    ProgramDialogs dialogs(f.context);
    QString shownKey;
    int shownDevice = 0;
    QTimer answer;
    // An interval of 0 fires on each round of the event loop, until the window is found to be up.
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
        // Gives null when no modal window is active or when it is another kind of window; the
        // timer then tries again.
        auto* manager = qobject_cast<ObjectManager*>(QApplication::activeModalWidget());
        if (manager == nullptr)
            return;
        // Stopped before anything else, so that it cannot fire again while the window is closing.
        answer.stop();
        // Copied into locals of the test, because the window may be gone once the call returns.
        shownKey = ObjectTree::keyOf(manager->tree()->currentItem());
        shownDevice = manager->PageDevice();
        // Ends the modal window and with it the call below.
        manager->findChild<QPushButton*>("cmdCancel")->click();
    });
    answer.start();
    // The key of a device row the user double-clicked.
    dialogs.showObjectManager(f.window.get(), QStringLiteral("DS18X20_2"));
    QCOMPARE(shownKey, QStringLiteral("DS18X20_2"));
    QCOMPARE(shownDevice, 2);
}
