#include "ChartFixture.h"
#include "GraphSetupDialog.h"
#include "WidgetPrompts.h"
#include "tst_chart.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <memory>

namespace {

// The dialog over a loaded chart feed; saves of the device settings are counted.
struct SetupFixture : ChartFixture {
    int saves = 0;
    std::unique_ptr<GraphSetupDialog> dialog;

    GraphSetupDialog& open() {
        dialog = std::make_unique<GraphSetupDialog>(
            GraphSetupDialog::Context{feed, devices, store, prompts, [this] { ++saves; }});
        dialog->show();
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog.get()))
            qWarning("dialog not active");
        return *dialog;
    }

    template <typename T>
    T* find(const QString& name) const {
        T* w = dialog->findChild<T*>(name);
        if (!w)
            qFatal("no widget %s", qPrintable(name));
        return w;
    }
    QListWidget* list(int i) const { return find<QListWidget>(QStringLiteral("List1_%1").arg(i)); }
    QLineEdit* field(int i) const { return find<QLineEdit>(QStringLiteral("Text1_%1").arg(i)); }
    QPushButton* button(const QString& name) const { return find<QPushButton>(name); }
    void click(const QString& name) const { QTest::mouseClick(button(name), Qt::LeftButton); }

    QStringList entries(int i) const {
        QStringList out;
        for (int r = 0; r < list(i)->count(); ++r)
            out << list(i)->item(r)->text();
        return out;
    }
    void select(int i, const QString& text) const {
        const auto found = list(i)->findItems(text, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        list(i)->setCurrentItem(found.first());
        found.first()->setSelected(true);
    }
    void type(int i, const QString& text) const {
        field(i)->setFocus();
        field(i)->selectAll();
        QTest::keyClick(field(i), Qt::Key_Delete);
        QTest::keyClicks(field(i), text);
    }
    QString stored(const char* key) const {
        return store.value(QStringLiteral("GraphOptions"), QLatin1String(key)).value_or(QStringLiteral("<none>"));
    }
};

// Three devices, "Улица" and "Почва" shown; a few points in the buffer.
void prepare(SetupFixture& f) {
    f.addDevice(QStringLiteral("Улица"), true, -1.5f);
    f.addDevice(QStringLiteral("Склад"), false, 5.0f);
    f.addDevice(QStringLiteral("Почва"), true, 17.0f);
    f.load();
    f.feed.UpdateGraphT();
    f.feed.UpdateGraphT();
}

} // namespace

void GraphSetupTest::opensWithChartState() {
    SetupFixture f;
    prepare(f);
    ChartProperties& p = f.chart.properties();
    p.HighScale = 30.5;
    p.DisplayLegend = false;
    f.feed.setGraphTimeFormat(2);
    f.open();
    QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Настройка графика"));
    QCOMPARE(f.entries(0), QStringList{QStringLiteral("Склад")});
    QCOMPARE(f.entries(1), (QStringList{QStringLiteral("Улица"), QStringLiteral("Почва")}));
    QCOMPARE(f.field(0)->text(), QStringLiteral("30.5"));
    QCOMPARE(f.field(1)->text(), QStringLiteral("-25"));
    QCOMPARE(f.field(4)->text(), QStringLiteral("100"));
    QVERIFY(f.field(2)->isHidden());
    QVERIFY(!f.find<QCheckBox>(QStringLiteral("Check1_1"))->isChecked());
    QVERIFY(f.find<QCheckBox>(QStringLiteral("Check1_4"))->isChecked());
    QVERIFY(f.find<QRadioButton>(QStringLiteral("Option1_2"))->isChecked());
    QVERIFY(!f.button(QStringLiteral("ColorCommand_1"))->isEnabled());
    QCOMPARE(f.dialog->tabs()->currentIndex(), 0);
    QVERIFY(!f.dialog->SeriesListChanged());
}

void GraphSetupTest::listMoves() {
    SetupFixture f;
    prepare(f);
    f.open();
    // Nothing selected: nothing happens.
    f.list(0)->clearSelection();
    f.click(QStringLiteral("Command1_0"));
    QVERIFY(!f.dialog->SeriesListChanged());

    f.select(0, QStringLiteral("Склад"));
    f.click(QStringLiteral("Command1_0"));
    QVERIFY(f.dialog->SeriesListChanged());
    QVERIFY(f.entries(0).isEmpty());
    QCOMPARE(f.entries(1), (QStringList{QStringLiteral("Улица"), QStringLiteral("Почва"), QStringLiteral("Склад")}));

    // Entering the shown list offers the colour; "<<" takes it away again.
    f.list(1)->setFocus();
    QTRY_VERIFY(f.button(QStringLiteral("ColorCommand_1"))->isEnabled());
    f.select(1, QStringLiteral("Улица"));
    f.click(QStringLiteral("Command1_1"));
    QCOMPARE(f.entries(0), QStringList{QStringLiteral("Улица")});
    QCOMPARE(f.entries(1), (QStringList{QStringLiteral("Почва"), QStringLiteral("Склад")}));
    QVERIFY(!f.button(QStringLiteral("ColorCommand_1"))->isEnabled());

    // Nothing reaches the devices before "Применить".
    QVERIFY(f.devices[1].ShowOnGraph && !f.devices[2].ShowOnGraph);
    f.click(QStringLiteral("cmdApply"));
    QVERIFY(!f.devices[1].ShowOnGraph);
    QVERIFY(f.devices[2].ShowOnGraph && f.devices[3].ShowOnGraph);
    QCOMPARE(f.feed.GraphData().size(), 3);
    QCOMPARE(f.chart.seriesSlots().legend[0], QStringLiteral("Склад"));
    QCOMPARE(f.chart.seriesSlots().legend[1], QStringLiteral("Почва"));
    QCOMPARE(f.saves, 1);
    QVERIFY(!f.dialog->SeriesListChanged());
}

void GraphSetupTest::fifteenLines() {
    SetupFixture f;
    for (int i = 1; i <= 16; ++i)
        f.addDevice(QStringLiteral("Датчик %1").arg(i), i <= 15);
    f.load();
    f.open();
    const QStringList shown = f.entries(1);
    QCOMPARE(shown.size(), 15);
    f.select(0, QStringLiteral("Датчик 16"));
    f.click(QStringLiteral("Command1_0"));
    QCOMPARE(f.prompts.messages.size(), 1);
    QCOMPARE(f.prompts.messages[0].text, QStringLiteral("Максимум 15 линий!"));
    QCOMPARE(f.prompts.messages[0].caption, QStringLiteral("Внимание"));
    QCOMPARE(f.prompts.messages[0].icon, MessageIcon::Information);
    QCOMPARE(f.entries(1), shown);
    QCOMPARE(f.entries(0), QStringList{QStringLiteral("Датчик 16")});
}

void GraphSetupTest::rangeOnFocusLeave_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // empty: accepted

    const QString marks = QStringLiteral("Данное поле должно иметь значение в интервале от -55 до 125");
    const QString interval = QStringLiteral("Данное поле должно иметь значение в интервале от 1 до 1000");
    const QString points = QStringLiteral("Данное поле должно иметь значение в интервале от 10 до 1000");
    QTest::newRow("upper 125") << 0 << "125" << QString();
    QTest::newRow("upper 126") << 0 << "126" << marks;
    QTest::newRow("upper letters") << 0 << "abc" << marks;
    QTest::newRow("lower -55") << 1 << "-55" << QString();
    QTest::newRow("lower -55.5") << 1 << "-55.5" << marks;
    QTest::newRow("lower empty") << 1 << "" << marks;
    QTest::newRow("interval 1") << 3 << "1" << QString();
    QTest::newRow("interval 0.5") << 3 << "0.5" << interval;
    QTest::newRow("points 10") << 4 << "10" << QString();
    QTest::newRow("points 1000") << 4 << "1000" << QString();
    QTest::newRow("points 9") << 4 << "9" << points;
}

void GraphSetupTest::rangeOnFocusLeave() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    SetupFixture f;
    prepare(f);
    f.open();
    f.dialog->tabs()->setCurrentIndex(1);
    f.type(field, text);
    QLineEdit* other = f.field(field == 4 ? 3 : 4);
    other->setFocus(Qt::TabFocusReason);
    if (message.isEmpty()) {
        QVERIFY(f.prompts.messages.isEmpty());
        QTRY_VERIFY(other->hasFocus());
        return;
    }
    QCOMPARE(f.prompts.texts(), QStringList{message});
    QCOMPARE(f.prompts.messages[0].icon, MessageIcon::None);
    QCOMPARE(f.prompts.messages[0].buttons, Prompts::Buttons::Ok);
    QTRY_VERIFY(f.field(field)->hasFocus());
}

void GraphSetupTest::twoBadFieldsAskOnce() {
    // Two fields hold bad text (the first was left by way of a dialog button, which runs no check). Leaving the
    // second reports it and puts the focus back; that return must not count as leaving the first, or the two
    // fields would hand the focus and the message back and forth without end.
    SetupFixture f;
    prepare(f);
    f.open();
    f.dialog->tabs()->setCurrentIndex(1);
    f.field(0)->setText(QStringLiteral("abc"));
    f.field(1)->setText(QStringLiteral("xyz"));
    f.field(1)->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(f.field(1)->hasFocus());
    f.field(0)->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(f.field(1)->hasFocus());
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(f.prompts.texts(), QStringList{GraphSetupDialog::rangeMessage(1)});
    QVERIFY(f.field(1)->hasFocus());

    // Mended, the field is left without a word; the first field is still checked when it is left in turn.
    f.field(1)->setText(QStringLiteral("-10"));
    f.field(0)->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(f.field(0)->hasFocus());
    f.field(4)->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.field(0)->hasFocus());
    QCOMPARE(f.prompts.texts(), (QStringList{GraphSetupDialog::rangeMessage(1), GraphSetupDialog::rangeMessage(0)}));
}

void GraphSetupTest::applyRefusesBadField_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("upper mark") << 0 << "200";
    QTest::newRow("lower mark") << 1 << "x";
    QTest::newRow("tick interval") << 3 << "0";
    QTest::newRow("points") << 4 << "5";
}

void GraphSetupTest::applyRefusesBadField() {
    QFETCH(int, field);
    QFETCH(QString, text);
    SetupFixture f;
    prepare(f);
    f.open();
    // Filled without a focus change, so only "OK" can find it.
    f.field(field)->setText(text);
    f.find<QCheckBox>(QStringLiteral("Check1_1"))->setChecked(false);
    f.click(QStringLiteral("cmdOK"));
    QCOMPARE(f.prompts.messages.size(), 1);
    QCOMPARE(f.prompts.messages[0].text, GraphSetupDialog::rangeMessage(field));
    QVERIFY(f.dialog->isVisible());
    QTRY_VERIFY(f.field(field)->hasFocus());
    QVERIFY(f.chart.properties().DisplayLegend);
    QVERIFY(f.store.all().isEmpty());
    QCOMPARE(f.saves, 0);
}

void GraphSetupTest::checkBoxesOnlyKeepData() {
    SetupFixture f;
    prepare(f);
    const GraphTable before = f.feed.GraphData();
    f.open();
    f.find<QCheckBox>(QStringLiteral("Check1_1"))->setChecked(false);
    f.find<QCheckBox>(QStringLiteral("Check1_2"))->setChecked(false);
    f.find<QCheckBox>(QStringLiteral("Check1_6"))->setChecked(true);
    f.click(QStringLiteral("cmdApply"));
    QCOMPARE(f.feed.GraphData(), before);
    QVERIFY(!f.chart.properties().DisplayLegend);
    QVERIFY(!f.chart.properties().VerticalGrid);
    QVERIFY(f.feed.GraphChangesOnly());
    QVERIFY(f.dialog->isVisible());
}

void GraphSetupTest::pointCountRebuilds() {
    SetupFixture f;
    prepare(f);
    f.open();
    f.dialog->tabs()->setCurrentIndex(1);
    f.type(4, QStringLiteral("200"));
    QVERIFY(f.dialog->SeriesListChanged());
    f.now = QTime(11, 0, 0);
    f.click(QStringLiteral("cmdOK"));
    QVERIFY(f.dialog->isHidden());
    QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
    QCOMPARE(f.feed.DataPoints(), 200);
    QCOMPARE(f.column(0).size(), 201);
    // The earlier points are gone and the current values are the one new point.
    QCOMPARE(f.column(0).at(199), QVariant(QString()));
    QCOMPARE(f.column(0).last(), QVariant(QStringLiteral("11:00")));
    QCOMPARE(f.column(2).last(), QVariant(QStringLiteral("17")));
    QCOMPARE(f.stored("DataPoints"), QStringLiteral("200"));
}

void GraphSetupTest::optionsWritten() {
    SetupFixture f;
    prepare(f);
    f.open();
    f.dialog->tabs()->setCurrentIndex(1);
    f.type(0, QStringLiteral("30.5"));
    f.type(1, QStringLiteral("-10"));
    f.type(3, QStringLiteral("5"));
    f.find<QRadioButton>(QStringLiteral("Option1_0"))->setChecked(true);
    f.find<QCheckBox>(QStringLiteral("Check1_4"))->setChecked(false);
    f.click(QStringLiteral("cmdApply"));
    QVERIFY(f.prompts.messages.isEmpty());

    const QList<std::pair<const char*, QString>> expected = {
        {"BackColor", QStringLiteral("16774388")},     {"ForeColor", QStringLiteral("0")},
        {"GridColor", QStringLiteral("12632256")},     {"LowScale", QStringLiteral("-10")},
        {"HighScale", QStringLiteral("30.5")},         {"AutoScale", QStringLiteral("False")},
        {"VerticalTickInterval", QStringLiteral("5")}, {"HorizontalTickFrequency", QStringLiteral("5")},
        {"PlotPoints", QStringLiteral("False")},       {"DisplayLegend", QStringLiteral("True")},
        {"VerticalGrid", QStringLiteral("True")},      {"HorisontalGrid", QStringLiteral("True")},
        {"DataPoints", QStringLiteral("100")},         {"GraphChangesOnly", QStringLiteral("False")},
        {"GraphTimeFormat", QStringLiteral("0")},
    };
    for (const auto& [key, value] : expected)
        QCOMPARE(f.stored(key), value);
    QCOMPARE(f.store.all().size(), expected.size());
    QCOMPARE(f.feed.GraphTimeFormat(), 0);

    // What was written is what the next start reads.
    ChartFixture next;
    next.store = f.store;
    next.feed.GraphInit();
    QCOMPARE(next.chart.properties().HighScale, 30.5);
    QCOMPARE(next.chart.properties().LowScale, -10.0);
    QCOMPARE(next.chart.properties().PlotPoints, false);
    QCOMPARE(next.feed.GraphTimeFormat(), 0);
}

void GraphSetupTest::colourButtonsActAtOnce() {
    SetupFixture f;
    prepare(f);
    f.showChart();
    f.open();
    const int draws = f.chart.drawCount();
    f.prompts.colours.enqueue(QColor(255, 0, 0));
    f.click(QStringLiteral("ColorCommand_0"));
    QCOMPARE(f.chart.properties().BackColor, 0x0000FF);
    QCOMPARE(f.prompts.colourRequests.last(), QColor(244, 244, 255));
    QCOMPARE(f.chart.drawCount(), draws + 1);
    // A cancelled chooser keeps the colour.
    f.click(QStringLiteral("ColorCommand_2"));
    QCOMPARE(f.chart.properties().GridColor, 12632256);
    f.prompts.colours.enqueue(QColor(0, 0, 255));
    f.click(QStringLiteral("ColorCommand_3"));
    QCOMPARE(f.chart.properties().ForeColor, 0xFF0000);

    // "Отмена" keeps them in the chart; the store is not written.
    f.click(QStringLiteral("cmdCancel"));
    QVERIFY(f.dialog->isHidden());
    QCOMPARE(f.chart.properties().BackColor, 0x0000FF);
    QVERIFY(f.store.all().isEmpty());
}

void GraphSetupTest::colourChooserOpensFresh() {
    // The real chooser, looked at while it is open and then cancelled: it starts on the colour given, offers no
    // transparency and shows all custom colours white, whatever an earlier opening left there.
    QColorDialog::setCustomColor(3, QColor(10, 20, 30));
    QColor shown;
    QList<QColor> custom;
    bool alpha = true;
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        QVERIFY(chooser);
        shown = chooser->currentColor();
        alpha = chooser->testOption(QColorDialog::ShowAlphaChannel);
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            custom << QColorDialog::customColor(i);
        chooser->reject();
    });
    WidgetPrompts prompts;
    QCOMPARE(prompts.PickColour(nullptr, QColor(244, 244, 255)), std::nullopt);
    QCOMPARE(shown, QColor(244, 244, 255));
    QVERIFY(!alpha);
    QCOMPARE(custom, QList<QColor>(QColorDialog::customCount(), QColor(Qt::white)));
}

void GraphSetupTest::seriesColourOfFirstNamesake() {
    SetupFixture f;
    f.addDevice(QStringLiteral("Полка"), false, 1.0f, 0x111111);
    f.addDevice(QStringLiteral("Полка"), false, 2.0f, 0x222222);
    f.load();
    f.open();
    f.select(0, QStringLiteral("Полка"));
    f.click(QStringLiteral("Command1_0"));
    f.click(QStringLiteral("cmdApply"));
    QVERIFY(f.devices[1].ShowOnGraph && f.devices[2].ShowOnGraph);

    // No entry selected: no chooser.
    f.list(1)->clearSelection();
    f.click(QStringLiteral("ColorCommand_1"));
    QVERIFY(f.prompts.colourRequests.isEmpty());

    f.select(1, QStringLiteral("Полка"));
    f.prompts.colours.enqueue(QColor(0, 255, 0));
    f.dialog->ColorCommand_Click(1);
    QCOMPARE(f.devices[1].GraphColor, 0x00FF00);
    QCOMPARE(f.devices[2].GraphColor, 0x222222);
    QCOMPARE(f.chart.seriesSlots().colour[0], 0x00FF00);
}

void GraphSetupTest::autoScaleLocksMarks() {
    SetupFixture f;
    prepare(f);
    // An automatic scale may have put a mark outside the fields' range; it is carried through, not refused.
    f.chart.properties().AutoScale = true;
    f.chart.properties().HighScale = 130;
    f.open();
    QVERIFY(!f.field(0)->isEnabled());
    QVERIFY(!f.field(1)->isEnabled());
    f.click(QStringLiteral("cmdApply"));
    QVERIFY(f.prompts.messages.isEmpty());
    QCOMPARE(f.stored("AutoScale"), QStringLiteral("True"));

    f.find<QCheckBox>(QStringLiteral("Check1_5"))->setChecked(false);
    QVERIFY(f.field(0)->isEnabled());
    f.click(QStringLiteral("cmdApply"));
    QCOMPARE(f.prompts.texts(), QStringList{GraphSetupDialog::rangeMessage(0)});
}

void GraphSetupTest::escapeAppliesNothing() {
    SetupFixture f;
    prepare(f);
    const GraphTable before = f.feed.GraphData();
    f.open();
    f.select(0, QStringLiteral("Склад"));
    f.click(QStringLiteral("Command1_0"));
    f.find<QCheckBox>(QStringLiteral("Check1_1"))->setChecked(false);
    f.list(0)->setFocus();
    QTest::keyClick(f.list(0), Qt::Key_Escape);
    QVERIFY(f.dialog->isHidden());
    QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
    QVERIFY(!f.devices[2].ShowOnGraph);
    QVERIFY(f.chart.properties().DisplayLegend);
    QCOMPARE(f.feed.GraphData(), before);
    QVERIFY(f.store.all().isEmpty());
    QCOMPARE(f.saves, 0);
}

void GraphSetupTest::keyboardOrderFollowsLayout_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("general") << 0 << QStringList{"Check1_1",      "Check1_4",       "Check1_2",       "Check1_3",
                                                 "Check1_6",      "ColorCommand_3", "ColorCommand_0", "ColorCommand_2",
                                                 "List1_0",       "Command1_0",     "Command1_1",     "List1_1",
                                                 "ColorCommand_1"};
    QTest::newRow("axes") << 1 << QStringList{"Check1_5",  "Text1_0",   "Text1_1",   "Text1_4",  "Text1_3",
                                              "Option1_0", "Option1_1", "Option1_2", "Option1_3"};
}

void GraphSetupTest::keyboardOrderFollowsLayout() {
    // Tab walks the controls of a page from top to bottom as they are laid out.
    QFETCH(int, tab);
    QFETCH(QStringList, order);
    SetupFixture f;
    prepare(f);
    f.open();
    QWidget* page = f.dialog->tabs()->widget(tab);
    QStringList walked;
    QWidget* w = page;
    do {
        w = w->nextInFocusChain();
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->isHidden() &&
            !w->objectName().startsWith(QLatin1String("qt_")) && !walked.contains(w->objectName()))
            walked << w->objectName();
    } while (w != page);
    QCOMPARE(walked, order);
}

void GraphSetupTest::everyControlNamed() {
    SetupFixture f;
    prepare(f);
    f.open();
    QStringList unnamed;
    for (QWidget* w : f.dialog->findChildren<QWidget*>()) {
        if (w->focusPolicy() == Qt::NoFocus || w->focusProxy() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (a == nullptr || a->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                  : w->objectName());
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char(' '))));
}
