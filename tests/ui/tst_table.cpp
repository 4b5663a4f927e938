#include "DeviceGrid.h"
#include "WindowFixture.h"
#include "tst_ui.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QStyle>
#include <QToolTip>
#include <QtTest>

#include <cmath>

namespace {

QString picture(const DeviceGrid& g, int row) {
    return g.item(row - 1, 0)->data(Qt::UserRole).toString();
}

QList<bool> hiddenRows(const DeviceGrid& g) {
    QList<bool> hidden;
    for (int r = 1; r <= g.rowCount(); ++r)
        hidden << g.gridRowHidden(r);
    return hidden;
}

} // namespace

void DeviceTableTest::fillTableRows() {
    WindowFixture f;
    f.addSample();
    MainWindow& w = f.open();
    DeviceGrid& g = *w.grid();
    QCOMPARE(g.rowCount(), 6);
    QCOMPARE(g.columnCount(), 16);
    QCOMPARE(g.horizontalHeaderItem(5)->text(), QStringLiteral("t (°C)"));
    QCOMPARE(g.horizontalHeaderItem(15)->text(), QStringLiteral("(Макс. f) Звуковой файл"));

    using K = DeviceGrid::RowKind;
    const QList<std::pair<K, int>> expected = {{K::Object, 1}, {K::Device, 2}, {K::Object, 2},
                                               {K::Device, 1}, {K::Device, 3}, {K::Object, 3}};
    for (int r = 1; r <= 6; ++r) {
        QCOMPARE(g.RowMap()[r].kind, expected[r - 1].first);
        QCOMPARE(int(g.RowMap()[r].index), expected[r - 1].second);
    }
    QCOMPARE(int(f.objects[2].GridRow), 3);
    QCOMPARE(int(f.devices[1].GridRow), 4);
    QCOMPARE(int(f.devices[3].GridRow), 5);
    // Membership is rebuilt in device-table order.
    QCOMPARE(f.objects[2].Devices, (QList<std::int16_t>{0, 1, 3}));
    QCOMPARE(int(f.objects[3].DeviceCount), 0);

    QCOMPARE(g.cellText(1, 1), QStringLiteral("Самостоятельные устройства"));
    QCOMPARE(g.cellText(1, 2), QStringLiteral(" OBJ_001"));
    QCOMPARE(g.cellText(1, 3), QString());
    QCOMPARE(g.cellText(1, 0), QStringLiteral("  "));
    QCOMPARE(g.cellText(2, 0), QString());
    QCOMPARE(g.cellText(2, 2), QStringLiteral("DS10_002"));
    QCOMPARE(g.cellText(2, 3), QStringLiteral("DS18S20"));
    QCOMPARE(g.cellText(2, 4), QStringLiteral("10 1F 6A 3B 02 00 00 02"));
    QCOMPARE(g.cellText(2, 5), QStringLiteral("-0.0625"));
    QCOMPARE(g.cellText(2, 6), QStringLiteral("-55"));
    QCOMPARE(g.cellText(2, 7), QStringLiteral("125"));
    QCOMPARE(g.cellText(2, 8), QString());
    QCOMPARE(g.cellText(2, 10), QStringLiteral("100"));
    QCOMPARE(g.cellText(2, 11), QStringLiteral("Вкл."));
    QVERIFY(g.cellText(2, 12).endsWith(QStringLiteral("Alarm0.Wav")));
    QCOMPARE(g.cellText(4, 2), QStringLiteral("DS28_001"));
    QCOMPARE(g.cellText(4, 3), QStringLiteral("DS18B20"));
    QCOMPARE(g.cellText(4, 5), QStringLiteral("23.5"));
    QCOMPARE(g.cellText(5, 5), QString());
    QCOMPARE(g.cellText(6, 2), QStringLiteral(" OBJ_003"));
    QCOMPARE(picture(g, 1), QStringLiteral("Fold"));
    QCOMPARE(picture(g, 6), QStringLiteral("Empty"));
}

void DeviceTableTest::fillTableColours() {
    WindowFixture f;
    f.addSample();
    MainWindow& w = f.open();
    DeviceGrid& g = *w.grid();
    const QColor objectGrey(233, 233, 233);
    const QColor disabledGrey(128, 128, 128);
    for (int c = 0; c < 16; ++c) {
        QCOMPARE(g.cellBackground(3, c), objectGrey);
        QCOMPARE(g.cellForeground(3, c), QColor(Qt::black));
        QCOMPARE(g.cellBackground(4, c), g.palette().color(QPalette::Base));
        QCOMPARE(g.cellForeground(4, c), g.palette().color(QPalette::Text));
        QCOMPARE(g.cellForeground(5, c), c == 0 ? g.palette().color(QPalette::Text) : disabledGrey);
    }
    QCOMPARE(g.item(3, 2)->textAlignment(), int(Qt::AlignRight | Qt::AlignBottom));
    QCOMPARE(g.item(0, 2)->textAlignment(), int(Qt::AlignRight | Qt::AlignBottom));
}

void DeviceTableTest::foldingWithStoredFlags() {
    WindowFixture f;
    f.addSample();
    f.host.preparedObjects[2].Folded = true;
    MainWindow& w = f.open();
    DeviceGrid& g = *w.grid();
    QCOMPARE(hiddenRows(g), (QList<bool>{false, false, false, true, true, false}));
    QCOMPARE(g.cellText(3, 0), QStringLiteral(" "));
    QCOMPARE(picture(g, 3), QStringLiteral("Unfold"));

    g.FoldUnfold(3, 0);
    QCOMPARE(hiddenRows(g), QList<bool>(6, false));
    QCOMPARE(g.cellText(3, 0), QStringLiteral("  "));
    QCOMPARE(picture(g, 3), QStringLiteral("Fold"));
    QVERIFY(!f.objects[2].Folded);
    g.FoldUnfold(1, 0);
    QCOMPARE(hiddenRows(g), (QList<bool>{false, true, false, false, false, false}));
    QVERIFY(f.objects[1].Folded);
    // A rebuild reapplies the flags.
    g.FillTable();
    QCOMPARE(hiddenRows(g), (QList<bool>{false, true, false, false, false, false}));
}

void DeviceTableTest::foldLastObjectAndEmptyObject() {
    WindowFixture f;
    f.addSample();
    const int cellar = f.addObject(QStringLiteral("Подвал"), true);
    f.addDevice(0x28, QStringLiteral("Пол"), cellar);
    f.addDevice(0x28, QStringLiteral("Потолок"), cellar);
    MainWindow& w = f.open();
    DeviceGrid& g = *w.grid();
    // The last object folded: its rows are hidden up to the end of the table.
    QCOMPARE(g.rowCount(), 9);
    QCOMPARE(hiddenRows(g), (QList<bool>{false, false, false, false, false, false, false, true, true}));

    // An object without devices only toggles its marker; the next object row stays.
    g.FoldUnfold(6, 0);
    QCOMPARE(g.cellText(6, 0), QStringLiteral(" "));
    QCOMPARE(picture(g, 6), QStringLiteral("Empty"));
    QCOMPARE(hiddenRows(g), (QList<bool>{false, false, false, false, false, false, false, true, true}));
    QVERIFY(f.objects[3].Folded);
    g.FoldUnfold(6, 0);
    QCOMPARE(g.cellText(6, 0), QStringLiteral("  "));
    QVERIFY(!g.gridRowHidden(7));

    // An empty object in the last row toggles the marker and keeps its flag.
    WindowFixture e;
    e.addObject(QStringLiteral("Пусто"), true);
    MainWindow& w2 = e.open();
    QCOMPARE(w2.grid()->rowCount(), 2);
    QCOMPARE(w2.grid()->cellText(2, 0), QStringLiteral(" "));
    QVERIFY(e.objects[2].Folded);
}

void DeviceTableTest::noObjects() {
    WindowFixture f;
    f.host.preparedObjects.resize(1);
    MainWindow& w = f.open();
    QCOMPARE(w.grid()->rowCount(), 0);
    QCOMPARE(w.grid()->RowMap().size(), std::size_t(1));
}

void DeviceTableTest::doubleClick() {
    WindowFixture f;
    f.addSample();
    MainWindow& w = f.open();
    DeviceGrid& g = *w.grid();
    g.doubleClickAt(0, 1);
    g.doubleClickAt(2, 0);
    QVERIFY(f.dialogs.opened.isEmpty());
    QCOMPARE(hiddenRows(g), QList<bool>(6, false));
    QVERIFY(g.updatesEnabled());

    g.doubleClickAt(3, 0);
    QCOMPARE(hiddenRows(g), (QList<bool>{false, false, false, true, true, false}));
    g.doubleClickAt(3, 4);
    QCOMPARE(f.dialogs.opened, QStringList{"objects Objects_2"});

    // A real double click on the name of the first device.
    w.grid()->scrollToTop();
    const QRect cell = g.visualRect(g.model()->index(1, 1));
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(f.dialogs.opened.last(), QStringLiteral("objects DS18X20_2"));
}

void DeviceTableTest::rowRefresh() {
    WindowFixture f;
    f.addSample();
    MainWindow& w = f.open();
    DeviceGrid& g = *w.grid();
    f.host.calls.clear();

    f.devices[1].Name.setText(QStringLiteral("Новое имя"));
    g.DS1820_Set(1);
    QCOMPARE(g.cellText(4, 1), QStringLiteral("Воздух"));

    f.devices[1].Enabled = false;
    f.devices[1].TempMax = 30.5f;
    g.setRowRefreshRequested(true);
    g.DS1820_Set(1);
    QVERIFY(!g.rowRefreshRequested());
    QCOMPARE(g.cellText(4, 1), QStringLiteral("Новое имя"));
    QCOMPARE(g.cellText(4, 7), QStringLiteral("30.5"));
    QCOMPARE(g.cellText(4, 5), QStringLiteral("Выкл."));
    QCOMPARE(f.devices[1].Temperature, -500.0f);
    QCOMPARE(g.cellForeground(4, 3), QColor(128, 128, 128));
    QVERIFY(f.host.calls.isEmpty());

    f.devices[3].Enabled = true;
    g.setRowRefreshRequested(true);
    g.DS1820_Set(3);
    QCOMPARE(g.cellForeground(5, 3), QColor(Qt::black));
    QCOMPARE(f.host.calls, QStringList{"deviceAlarms 3"});

    f.objects[2].Name.setText(QStringLiteral("Оранжерея"));
    f.objects[2].SoundAlarm = false;
    g.setRowRefreshRequested(true);
    g.Objects_Set(2);
    QCOMPARE(g.cellText(3, 1), QStringLiteral("Оранжерея"));
    QCOMPARE(g.cellText(3, 11), QStringLiteral("Выкл."));
    QCOMPARE(f.host.calls.last(), QStringLiteral("objectAlarms 2"));
}

void DeviceTableTest::cellBurstToldOnce() {
    WindowFixture f;
    f.addSample();
    MainWindow& w = f.open();
    DeviceGrid& g = *w.grid();
    QCoreApplication::processEvents();
    QSignalSpy told(g.model(), &QAbstractItemModel::dataChanged);
    // A pass: the value cell of every row, as the readings come.
    for (int row = 1; row <= g.rowCount(); ++row)
        w.setCellText(row, 5, QStringLiteral("2%1.5").arg(row));
    w.setCellText(2, 7, QStringLiteral("30"));
    QCOMPARE(g.cellText(3, 5), QStringLiteral("23.5")); // the cells hold their texts at once
    QCOMPARE(told.count(), 0);
    QTRY_COMPARE(told.count(), 1);
    const auto topLeft = told.first().at(0).value<QModelIndex>();
    const auto bottomRight = told.first().at(1).value<QModelIndex>();
    QCOMPARE(topLeft.row(), 0);
    QCOMPARE(bottomRight.row(), g.rowCount() - 1);
    QCOMPARE(topLeft.column(), 5);
    QCOMPARE(bottomRight.column(), 7);
    // The view shows what the model holds.
    QCOMPARE(g.model()->index(2, 5).data().toString(), QStringLiteral("23.5"));
    // A single cell later is told on its own.
    w.setCellText(1, 5, QStringLiteral("1"));
    QTRY_COMPARE(told.count(), 2);
    QCOMPARE(told.last().at(0).value<QModelIndex>(), g.model()->index(0, 5));
    QCOMPARE(told.last().at(1).value<QModelIndex>(), g.model()->index(0, 5));
}

// A pass writes every value cell and the alarms set colours; only what differs from the cell is told to the view.
void DeviceTableTest::onlyChangedCellsTold_data() {
    QTest::addColumn<bool>("colour"); // else a text
    QTest::addColumn<bool>("same");
    QTest::newRow("new text") << false << false;
    QTest::newRow("same text") << false << true;
    QTest::newRow("new colour") << true << false;
    QTest::newRow("same colour") << true << true;
}

void DeviceTableTest::onlyChangedCellsTold() {
    QFETCH(bool, colour);
    QFETCH(bool, same);
    WindowFixture f;
    f.addSample();
    MainWindow& w = f.open();
    DeviceGrid& g = *w.grid();
    const std::int32_t red = EngineColour::AlarmRed;
    const std::int32_t white = EngineColour::White;
    w.setCellText(2, 5, QStringLiteral("21.5"));
    w.setCellBackground(2, 5, red);
    w.setCellBackground(4, 9, white);
    QCoreApplication::processEvents();
    QSignalSpy told(g.model(), &QAbstractItemModel::dataChanged);

    if (colour)
        w.setCellBackground(2, 5, same ? red : white);
    else
        w.setCellText(2, 5, same ? QStringLiteral("21.5") : QStringLiteral("22.0"));
    // Cells elsewhere set to what they hold, as the rest of a pass does: they do not widen the notice.
    w.setCellText(5, 8, g.cellText(5, 8));
    w.setCellText(6, 1, g.cellText(6, 1));
    w.setCellBackground(4, 9, white);
    QCoreApplication::processEvents();

    QCOMPARE(g.cellText(2, 5), !colour && !same ? QStringLiteral("22.0") : QStringLiteral("21.5"));
    QCOMPARE(g.cellBackground(2, 5), DeviceGrid::toQColor(colour && !same ? white : red));
    QCOMPARE(told.count(), same ? 0 : 1);
    if (same)
        return;
    QCOMPARE(told.first().at(0).value<QModelIndex>(), g.model()->index(1, 5));
    QCOMPARE(told.first().at(1).value<QModelIndex>(), g.model()->index(1, 5));
    const auto roles = told.first().at(2).value<QList<int>>();
    QCOMPARE(roles.contains(Qt::BackgroundRole), colour);
    QVERIFY(colour || roles.contains(Qt::DisplayRole));
    // The view draws what the model holds.
    QCOMPARE(g.model()->index(1, 5).data(colour ? Qt::BackgroundRole : Qt::DisplayRole),
             colour ? QVariant(QBrush(DeviceGrid::toQColor(white))) : QVariant(QStringLiteral("22.0")));
}

void DeviceTableTest::columnLayoutRoundTrip() {
    WindowFixture f;
    f.home.store.setValue(QStringLiteral("ColumnsWidth"), QStringLiteral("ColWidth3"), QStringLiteral("1500"));
    f.home.store.setValue(QStringLiteral("ColumnsWidth"), QStringLiteral("ColVisible4"), QStringLiteral("False"));
    f.home.store.setValue(QStringLiteral("ColumnsWidth"), QStringLiteral("ColWidth5"), QStringLiteral("1000"));
    MainWindow& w = f.open();
    DeviceGrid& g = *w.grid();
    QCOMPARE(g.columnWidth(3), 100);
    QVERIFY(g.isColumnHidden(4));
    QCOMPARE(g.columnWidthTwips(4), 0);
    QCOMPARE(g.columnWidthTwips(5), 1000);
    g.setColumnWidth(6, 60); // dragged by the user
    QVERIFY(w.close());
    auto stored = [&](const QString& key) { return f.home.store.value(QStringLiteral("ColumnsWidth"), key); };
    QCOMPARE(stored(QStringLiteral("ColWidth3")), QStringLiteral("1500"));
    QCOMPARE(stored(QStringLiteral("ColWidth5")), QStringLiteral("1000"));
    QCOMPARE(stored(QStringLiteral("ColWidth6")), QStringLiteral("900"));
    // A hidden column keeps the width it had: the default, widened for the font like every default.
    QCOMPARE(stored(QStringLiteral("ColWidth4")), QString::number(g.defaultWidthTwips(4)));
    QCOMPARE(stored(QStringLiteral("ColVisible4")), QStringLiteral("False"));
    QCOMPARE(stored(QStringLiteral("ColVisible0")), QStringLiteral("True"));
    QCOMPARE(stored(QStringLiteral("ColWidth0")), QString::number(g.defaultWidthTwips(0)));
}

void DeviceTableTest::columnMenu() {
    WindowFixture f;
    f.addSample();
    f.home.store.setValue(QStringLiteral("ColumnsWidth"), QStringLiteral("ColWidth7"), QStringLiteral("0"));
    f.home.store.setValue(QStringLiteral("ColumnsWidth"), QStringLiteral("ColVisible7"), QStringLiteral("False"));
    MainWindow& w = f.open();
    DeviceGrid& g = *w.grid();
    QMenu* menu = g.columnMenu();
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), QStringLiteral("mnuPopMain"));
    auto item = [&](int k) { return menu->findChild<QAction*>(QStringLiteral("mnuGrids%1").arg(k)); };
    QVERIFY(!item(0)->isVisible());
    QCOMPARE(item(1)->text(), QStringLiteral("Свернуть/развернуть"));
    QCOMPARE(item(6)->text(), QStringLiteral("t (°C)"));
    QVERIFY(item(6)->isChecked());
    QVERIFY(!item(8)->isChecked());
    QVERIFY(!menu->findChild<QAction*>(QStringLiteral("mnuPopBar0"))->isVisible());

    item(6)->trigger();
    QVERIFY(g.isColumnHidden(5));
    QVERIFY(!item(6)->isChecked());
    item(6)->trigger();
    QCOMPARE(g.columnWidthTwips(5), g.defaultWidthTwips(5));
    // Shown again with a stored width of 0: 300 twips.
    item(8)->trigger();
    QCOMPARE(g.columnWidthTwips(7), 300);
    QVERIFY(item(8)->isChecked());

    // A rebuild reloads the stored layout; the check mark stays as it was.
    item(2)->trigger();
    QVERIFY(g.isColumnHidden(1));
    g.FillTable();
    QVERIFY(!g.isColumnHidden(1));
    QVERIFY(!item(2)->isChecked());

    // A right-button release over the table opens the menu.
    QTest::mouseRelease(g.viewport(), Qt::RightButton, {}, QPoint(20, 20));
    QTRY_VERIFY(menu->isVisible());
    menu->close();
}

void DeviceTableTest::defaultWidthsShowWholeTexts_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("ID") << 2 << QStringLiteral("DS28_004");
    QTest::newRow("object ID") << 2 << QStringLiteral(" OBJ_001");
    QTest::newRow("type") << 3 << QStringLiteral("DS18B20");
    QTest::newRow("serial number") << 4 << QStringLiteral("28 DC 6A 3B 0D 00 00 9C");
    QTest::newRow("four decimals") << 5 << QStringLiteral("25.0625");
    QTest::newRow("four decimals, widest digits") << 5 << QStringLiteral("28.0000");
    QTest::newRow("below zero, four decimals") << 5 << QStringLiteral("-9.0625");
    QTest::newRow("disabled") << 5 << QStringLiteral("Выкл.");
    QTest::newRow("limit") << 6 << QStringLiteral("-55");
    QTest::newRow("humidity") << 8 << QStringLiteral("100.0");
    QTest::newRow("sound switch") << 11 << QStringLiteral("Выкл.");
}

void DeviceTableTest::defaultWidthsShowWholeTexts() {
    QFETCH(int, column);
    QFETCH(QString, text);
    WindowFixture f;
    f.addSample();
    MainWindow& w = f.open();
    DeviceGrid& g = *w.grid();
    // Nothing stored: the defaults, widened for the font in use.
    QVERIFY(g.fontWidthScale() >= 1.0);
    QCOMPARE(g.columnWidthTwips(column), g.defaultWidthTwips(column));
    QVERIFY(g.columnWidthTwips(column) >= ColumnLayout::defaultWidth(column));
    const int row = f.devices[1].GridRow;
    g.setCellText(row, column, text);
    // The item delegate leaves the column less the style's text margin on each side and the grid line.
    const int margin = g.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &g) + 1;
    const int needed = int(std::ceil(QFontMetricsF(g.font()).horizontalAdvance(text))) + 2 * margin + 1;
    QVERIFY2(needed <= g.columnWidth(column),
             qPrintable(QStringLiteral("%1 needs %2 px of %3").arg(text).arg(needed).arg(g.columnWidth(column))));
    QCOMPARE(g.cellToolTip(row, column), QString());
}

void DeviceTableTest::cutTextsShowEllipsisAndTooltip() {
    WindowFixture f;
    f.addSample();
    // A width the user stored is kept as it is.
    f.home.store.setValue(QStringLiteral("ColumnsWidth"), QStringLiteral("ColWidth5"), QStringLiteral("675"));
    MainWindow& w = f.open();
    DeviceGrid& g = *w.grid();
    QCOMPARE(g.columnWidthTwips(5), 675);
    QCOMPARE(g.textElideMode(), Qt::ElideRight);
    const int row = f.devices[1].GridRow;
    g.setCellText(row, 5, QStringLiteral("Sensor Read Error"));
    QCOMPARE(g.cellToolTip(row, 5), QStringLiteral("Sensor Read Error"));
    QCOMPARE(g.cellToolTip(row, 3), QString());

    // Hovering the cell shows the whole text.
    const QRect cellRect = g.visualItemRect(g.item(row - 1, 5));
    QHelpEvent help(QEvent::ToolTip, cellRect.center(), g.viewport()->mapToGlobal(cellRect.center()));
    QApplication::sendEvent(g.viewport(), &help);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Sensor Read Error"));
    QToolTip::hideText();
}
