#include "DeviceGrid.h"
#include "ManagerFixture.h"
#include "ObjectChoiceDialog.h"
#include "ObjectTree.h"
#include "sim/SimulatedLine.h"
#include "tst_objects.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

void DialogsTest::choice_data() {
    QTest::addColumn<int>("entry");      // -1: tick "Создать другой объект:"
    QTest::addColumn<QString>("button"); // OKButton, CancelButton or "close" for the close box
    QTest::addColumn<int>("chosen");
    QTest::newRow("third entry") << 2 << "OKButton" << 3;
    QTest::newRow("first entry") << 0 << "OKButton" << 1;
    QTest::newRow("new object") << -1 << "OKButton" << 4;
    QTest::newRow("cancel") << 2 << "CancelButton" << -1;
    QTest::newRow("close box") << -1 << "close" << -1;
}

void DialogsTest::choice() {
    QFETCH(int, entry);
    QFETCH(QString, button);
    QFETCH(int, chosen);
    TempHome home;
    ObjectTable objects = Tables::defaultObjects(home.path());
    for (const char* name : {"Теплица", "Склад"})
        objects.push_back(objects[0]), objects.back().Name.setText(QString::fromUtf8(name));
    ScriptedPrompts prompts;
    ObjectChoiceDialog dialog(ObjectChoiceDialog::Kind::AddDevice, objects, &prompts);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Поиск устройств"));
    dialog.show();
    // The border is fixed: the user cannot resize the dialog.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    auto* combo = dialog.findChild<QComboBox*>("Combo1");
    auto* text = dialog.findChild<QLineEdit*>("Text1");
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(text->text(), QStringLiteral("Новый объект"));
    QVERIFY(!text->isEnabled());
    if (entry >= 0) {
        combo->setCurrentIndex(entry);
    } else {
        dialog.findChild<QCheckBox*>("Check1")->click();
        QVERIFY(text->isEnabled());
        QVERIFY(!combo->isEnabled());
    }
    if (button == QLatin1String("close"))
        dialog.close();
    else
        dialog.findChild<QPushButton*>(button)->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.ChosenObject(), chosen);
    QCOMPARE(objects.size(), std::size_t(chosen == 4 ? 5 : 4));
    if (chosen == 4) {
        QCOMPARE(objects[4].Name.text(), QStringLiteral("Новый объект"));
        QCOMPARE(objects[4].Number, std::int16_t(4));
    }
    QVERIFY(prompts.messages.isEmpty());
}

void DialogsTest::emptyNameRefused() {
    TempHome home;
    ObjectTable objects = Tables::defaultObjects(home.path());
    ScriptedPrompts prompts;
    ObjectChoiceDialog dialog(ObjectChoiceDialog::Kind::MoveDevice, objects, &prompts);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Перемещение устройства"));
    dialog.show();
    dialog.findChild<QCheckBox*>("Check1")->click();
    auto* text = dialog.findChild<QLineEdit*>("Text1");
    text->clear();
    dialog.findChild<QPushButton*>("OKButton")->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(prompts.texts(), QStringList{QStringLiteral("Введите имя для нового объекта!")});
    QCOMPARE(prompts.messages[0].icon, MessageIcon::Warning);
    QCOMPARE(objects.size(), std::size_t(2));
    // Blanks are a name.
    text->setText(QStringLiteral("  "));
    dialog.findChild<QPushButton*>("OKButton")->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.ChosenObject(), 2);
    QCOMPARE(objects.size(), std::size_t(3));
}

void DialogsTest::searchCountsKnownAndNew() {
    ManagerFixture f;
    f.build(3, {1, 2});
    f.devices[1].Rom = {};
    f.addSensor(0x10, 1, 1);
    f.addSensor(0x10, 2, 2);
    const onewire::RomCode fresh = f.addSensor(0x28, 3);
    f.start();
    ObjectManager& m = f.open();
    f.click(QStringLiteral("Objects_2"));
    f.whenModal([](QWidget* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Поиск устройств"));
        dialog->findChild<QComboBox*>("Combo1")->setCurrentIndex(2);
        dialog->findChild<QPushButton*>("OKButton")->click();
    });
    m.findChild<QAction*>("Search")->trigger();
    QVERIFY(m.searching());
    QVERIFY(m.findChild<QWidget*>("SearchProgress")->isVisible());
    QTRY_VERIFY(!m.searching());

    QCOMPARE(f.prompts.texts(), QStringList{QStringLiteral("Всего найдено: 3\r\nДобавлено: 1")});
    QCOMPARE(f.prompts.messages[0].icon, MessageIcon::Information);
    QCOMPARE(f.prompts.messages[0].caption, QStringLiteral("Результаты поиска устройств:"));
    QCOMPARE(f.devices.size(), std::size_t(4));
    const DeviceRecord& added = f.devices[3];
    QCOMPARE(added.Name.text(), QStringLiteral("Sensor 3"));
    QCOMPARE(added.ObjectIndex, std::int16_t(3));
    QCOMPARE(onewire::RomCode::fromInt16(std::span<const std::int16_t>(added.Rom.data(), 8)), fresh);
    QCOMPARE(ObjectTree::keyOf(f.node(QStringLiteral("DS18X20_3"))->parent()), QStringLiteral("Objects_3"));
    QCOMPARE(f.window->grid()->rowCount(), 3 + 3);
    QTRY_VERIFY(m.findChild<QWidget*>("SearchProgress") == nullptr);
    // The page that was shown stays.
    QCOMPARE(m.pageNodeKey(), QStringLiteral("Objects_2"));
    QCOMPARE(ObjectTree::keyOf(m.tree()->currentItem()), QStringLiteral("Objects_2"));
}

void DialogsTest::searchIntoNewObject() {
    ManagerFixture f;
    f.build(1, {});
    f.addSensor(0x28, 7);
    f.start();
    ObjectManager& m = f.open();
    f.whenModal([](QWidget* dialog) {
        dialog->findChild<QCheckBox*>("Check1")->click();
        dialog->findChild<QPushButton*>("OKButton")->click();
    });
    m.findDevices();
    QTRY_VERIFY(!m.searching());
    QCOMPARE(f.objects.size(), std::size_t(3));
    QCOMPARE(f.objects[2].Name.text(), QStringLiteral("Новый объект"));
    QCOMPARE(f.devices[1].ObjectIndex, std::int16_t(2));
    QVERIFY(f.node(QStringLiteral("Objects_2")) != nullptr);
    // A second search on the same line finds it again and adds nothing.
    f.whenModal([](QWidget* dialog) { dialog->findChild<QPushButton*>("OKButton")->click(); });
    m.findDevices();
    QTRY_VERIFY(!m.searching());
    QCOMPARE(f.prompts.texts().last(), QStringLiteral("Всего найдено: 1\r\nДобавлено: 0"));
    QCOMPARE(f.devices.size(), std::size_t(2));
}

void DialogsTest::searchFindsNothing() {
    ManagerFixture f;
    f.build(1, {});
    f.start();
    ObjectManager& m = f.open();
    f.whenModal([](QWidget* dialog) { dialog->findChild<QPushButton*>("CancelButton")->click(); });
    m.findDevices();
    QVERIFY(!m.searching());
    QVERIFY(f.prompts.messages.isEmpty());

    f.whenModal([](QWidget* dialog) {
        dialog->findChild<QCheckBox*>("Check1")->click();
        dialog->findChild<QLineEdit*>("Text1")->setText(QStringLiteral("Пусто"));
        dialog->findChild<QPushButton*>("OKButton")->click();
    });
    m.findDevices();
    QTRY_VERIFY(!m.searching());
    QCOMPARE(f.prompts.texts(),
             QStringList{QStringLiteral("Устройства Microlan отсутствуют!\r\nВозможен обрыв или замыкание на линии!")});
    QCOMPARE(f.prompts.messages[0].icon, MessageIcon::Error);
    // The object made in the dialog stays.
    QCOMPARE(f.objects.size(), std::size_t(3));
    QCOMPARE(f.node(QStringLiteral("Objects_2"))->text(0), QStringLiteral("Пусто"));
}
