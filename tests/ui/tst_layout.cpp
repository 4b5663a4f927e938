#include "DeviceGrid.h"
#include "FormLayout.h"
#include "SplitterBar.h"
#include "StatusStrip.h"
#include "Twips.h"
#include "WindowFixture.h"
#include "tst_ui.h"

#include <QComboBox>
#include <QToolBar>
#include <QtTest>

namespace {

FormLayout::Input sampleInput(bool table, bool log) {
    FormLayout::Input in;
    in.clientWidth = 9000;
    in.clientHeight = 6000;
    in.toolBarHeight = 450;
    in.statusBarHeight = 330;
    in.statusBarOwnHeight = 330;
    in.eventListHeight = 300;
    in.dividerTop = 2000;
    in.showTable = table;
    in.showLog = log;
    return in;
}

using OptRect = std::optional<QRect>;

} // namespace

void LayoutTest::panes_data() {
    QTest::addColumn<bool>("table");
    QTest::addColumn<bool>("log");
    QTest::addColumn<OptRect>("tableRect");
    QTest::addColumn<QRect>("chartRect");
    QTest::addColumn<OptRect>("listRect");

    // The chart starts one twip below the splitter's top while the event list shows, below the splitter without.
    QTest::newRow("table and log") << true << true << OptRect(QRect(0, 450, 9000, 1550)) << QRect(0, 2001, 9000, 3369)
                                   << OptRect(QRect(0, 5370, 9020, 300));
    QTest::newRow("table only") << true << false << OptRect(QRect(0, 450, 9000, 1550)) << QRect(0, 2050, 9000, 3620)
                                << OptRect();
    QTest::newRow("log only") << false << true << OptRect() << QRect(0, 450, 9000, 4920)
                              << OptRect(QRect(0, 5370, 9000, 300));
    QTest::newRow("chart only") << false << false << OptRect() << QRect(0, 450, 9000, 5220) << OptRect();
}

void LayoutTest::panes() {
    QFETCH(bool, table);
    QFETCH(bool, log);
    const FormLayout::Result r = FormLayout::compute(sampleInput(table, log));
    QCOMPARE(r.tableVisible, table);
    QCOMPARE(r.splitterVisible, table);
    QCOMPARE(r.eventListVisible, log);
    QTEST(r.table, "tableRect");
    QCOMPARE(r.chart.value(), [] {
        QFETCH(QRect, chartRect);
        return chartRect;
    }());
    QTEST(r.eventList, "listRect");
    QCOMPARE(r.splitter.value(), QRect(0, 2000, 9000, 50));
    QCOMPARE(r.statusBar.value(), QRect(0, 5670, 9000, 330));
}

void LayoutTest::negativeHeightIsSkipped() {
    FormLayout::Input in = sampleInput(true, true);
    in.dividerTop = 300; // above the tool bar's bottom
    in.clientHeight = 500;
    const FormLayout::Result r = FormLayout::compute(in);
    QVERIFY(!r.table);
    QVERIFY(!r.chart);
    // The other steps still run.
    QCOMPARE(r.eventList.value(), QRect(0, -130, 9020, 300));
    QCOMPARE(r.statusBar.value(), QRect(0, 170, 9000, 330));
}

void LayoutTest::splitterLimits_data() {
    QTest::addColumn<int>("pointer");
    QTest::addColumn<int>("clientHeight");
    QTest::addColumn<int>("top");

    QTest::newRow("middle") << 3025 << 6000 << 3000;
    QTest::newRow("above 1000") << 600 << 6000 << 1000;
    QTest::newRow("bottom") << 5900 << 6000 << 4000;
    QTest::newRow("exactly the limit") << 4025 << 6000 << 4000;
    QTest::newRow("small window, pointer high") << 800 << 2500 << 1000;
    QTest::newRow("small window, pointer low") << 1200 << 2500 << 500;
}

void LayoutTest::splitterLimits() {
    QFETCH(int, pointer);
    QFETCH(int, clientHeight);
    QTEST(FormLayout::dragTop(pointer, clientHeight), "top");
}

void LayoutTest::windowFollowsLayout() {
    WindowFixture f;
    MainWindow& w = f.open();
    const Twips tw(96);
    const int d = w.dividerTop();
    QCOMPARE(d, 2000);
    const int toolBottom = w.toolBar()->geometry().bottom() + 1;
    QCOMPARE(w.grid()->geometry().top(), toolBottom);
    QCOMPARE(w.grid()->geometry().bottom() + 1, tw.toPixels(d));
    QCOMPARE(w.chart()->geometry().top(), tw.toPixels(d + 1));
    QCOMPARE(w.eventList()->geometry().bottom() + 1, w.statusStrip()->geometry().top());
    QCOMPARE(w.statusStrip()->geometry().bottom() + 1, w.clientArea()->height());

    // Hiding the table gives its room to the chart; showing it puts the splitter back.
    w.toggleTable();
    QVERIFY(!w.splitter()->isVisibleTo(&w));
    QCOMPARE(w.chart()->geometry().top(), toolBottom);
    w.toggleTable();
    QVERIFY(w.splitter()->isVisibleTo(&w));
    QCOMPARE(w.splitter()->geometry().top(), tw.toPixels(d));

    w.toggleLog();
    QCOMPARE(w.chart()->geometry().top(), tw.toPixels(d + 50));
    QCOMPARE(w.chart()->geometry().bottom() + 1, w.statusStrip()->geometry().top());

    w.toggleStatusBar();
    w.toggleToolBar();
    QCOMPARE(w.grid()->geometry().top(), 0);
    QCOMPARE(w.chart()->geometry().bottom() + 1, w.clientArea()->height());
}

void LayoutTest::splitterDrag() {
    WindowFixture f;
    MainWindow& w = f.open();
    SplitterBar* bar = w.splitter();
    const int clientTwips = Twips(96).toTwips(w.clientArea()->height());

    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 1));
    QVERIFY(bar->dragging());
    // Up to the top of the client area: stops at 1000 twips.
    QTest::mouseMove(bar, bar->mapFromParent(QPoint(10, 5)));
    QCOMPARE(bar->topTwips(), 1000);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFromParent(QPoint(10, 5)));
    QVERIFY(!bar->dragging());
    QCOMPARE(w.dividerTop(), 1000);
    QCOMPARE(w.grid()->geometry().bottom() + 1, Twips(96).toPixels(1000));

    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 1));
    QTest::mouseMove(bar, bar->mapFromParent(QPoint(10, w.clientArea()->height() - 2)));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFromParent(QPoint(10, w.clientArea()->height() - 2)));
    QCOMPARE(w.dividerTop(), clientTwips - 2000);
    QVERIFY(w.close());
    QCOMPARE(f.home.store.value(QStringLiteral("Settings"), QStringLiteral("PicDivider")),
             QString::number(clientTwips - 2000));
}

void LayoutTest::statusTexts_data() {
    QTest::addColumn<int>("portType");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("adapter");

    QTest::newRow("DS9097E") << 1 << 2 << QStringLiteral("DS9097E на Com 2");
    QTest::newRow("DS9097U") << 5 << 3 << QStringLiteral("DS9097U на Com 3");
    QTest::newRow("DS9490") << 6 << 1 << QStringLiteral("DS9490 на USB");
    QTest::newRow("unknown type leaves it empty") << 3 << 1 << QString();
}

void LayoutTest::statusTexts() {
    QFETCH(int, portType);
    QFETCH(int, port);
    WindowFixture f;
    f.options.PortType = static_cast<std::int16_t>(portType);
    f.options.Port = static_cast<std::int16_t>(port);
    f.options.UpdateInterval = 2.5f;
    f.options.ConvertTime = 375;
    MainWindow& w = f.open();
    const StatusStrip& s = *w.statusStrip();
    QTEST(s.panel(2).text, "adapter");
    QCOMPARE(s.panel(3).text, QStringLiteral("Время конвертирования: 375 uS."));
    QCOMPARE(s.panel(4).text, QStringLiteral("Интервал опроса: 2.5 сек."));
    QCOMPARE(s.panel(5).text, QStringLiteral("Высокое разрешение"));
    QCOMPARE(s.panel(6).text, QStringLiteral("Звук"));
    const QFontMetricsF fm(s.font());
    for (int i = 2; i <= 6; ++i)
        QCOMPARE(s.panel(i).width, int(std::lround(fm.horizontalAdvance(s.panel(i).text))) + 10);
    QCOMPARE(s.panel(7).width, 17);
    QCOMPARE(s.panel(7).left, s.width() - 35);
    QCOMPARE(s.panel(6).left, s.panel(7).left - s.panel(6).width - 3);
    QCOMPARE(s.panel(1).left, 0);
    QCOMPARE(s.panel(1).width, s.panel(2).left - 3);

    // Another type later keeps the text it had.
    f.options.PortType = 42;
    w.UpdateStatusBar();
    QTEST(s.panel(2).text, "adapter");
}

void LayoutTest::statusGreyPanels() {
    WindowFixture f;
    f.options.HighRes = false;
    f.options.SndEnabled = false;
    MainWindow& w = f.open();
    const StatusStrip& s = *w.statusStrip();
    QVERIFY(!s.panel(5).on);
    QVERIFY(!s.panel(6).on);
    for (int i : {1, 2, 3, 4, 7})
        QVERIFY(s.panel(i).on);
    f.options.HighRes = true;
    f.options.SndEnabled = true;
    // The settings dialog's close refreshes the panels.
    w.openSettings();
    QVERIFY(s.panel(5).on);
    QVERIFY(s.panel(6).on);
}

void LayoutTest::lampAndGrip() {
    WindowFixture f;
    f.addDevice(0x28, QStringLiteral("A"), 1);
    MainWindow& w = f.open();
    StatusStrip& s = *w.statusStrip();
    QVERIFY(s.sizeGripShown());
    QCOMPARE(s.objectName(), QStringLiteral("StatusBar1"));
    w.startMonitoring();
    w.setLamp(LampColour::Red);
    // The lamp survives a refresh of the texts while monitoring runs.
    w.UpdateStatusBar();
    QCOMPARE(s.lampColour(), QStringLiteral("Red"));
    w.stopMonitoring();
    QCOMPARE(s.lampColour(), QString());
    QImage image = s.grab().toImage();
    QVERIFY(!image.isNull());

    w.showMaximized();
    QVERIFY(!s.sizeGripShown());
    w.showNormal();
    QVERIFY(s.sizeGripShown());
}

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

} // namespace

void LayoutTest::lampRepaintsOnChange() {
    WindowFixture f;
    f.addDevice(0x28, QStringLiteral("A"), 1);
    MainWindow& w = f.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    StatusStrip& s = *w.statusStrip();
    PaintCounter counter;
    s.installEventFilter(&counter);
    const QPoint lampCentre(s.width() - 26, 11);
    const struct {
        LampColour colour;
        QColor shade; // the colour that leads at the lamp's centre
    } steps[] = {{LampColour::Green, Qt::green}, {LampColour::Red, Qt::red}, {LampColour::Green, Qt::green}};
    for (const auto& step : steps) {
        w.setLamp(step.colour);
        QTRY_VERIFY(counter.paints > 0);
        const QColor centre = s.grab().toImage().pixelColor(lampCentre);
        const bool greenLeads = centre.green() > centre.red();
        QCOMPARE(greenLeads, step.shade == Qt::green);
        // The lamp's square painted on its own, as its repaint comes, is what the whole strip shows there.
        const QRect lamp(s.width() - 32, 5, 13, 13);
        QImage alone(s.size(), QImage::Format_RGB32);
        alone.fill(Qt::magenta);
        s.render(&alone, lamp.topLeft(), QRegion(lamp));
        QCOMPARE(alone.copy(lamp), s.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(lamp));
        // Set again for each thermometer of a pass: nothing to repaint.
        QCoreApplication::sendPostedEvents();
        counter.paints = 0;
        for (int i = 0; i < 50; ++i)
            w.setLamp(step.colour);
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, 0);
    }
}

void LayoutTest::splitterClampedOnResize() {
    WindowFixture f;
    // Stored low in a large window.
    f.home.store.setValue(QStringLiteral("Settings"), QStringLiteral("PicDivider"), QStringLiteral("7000"));
    f.setPlacement(0, 15000, 12000);
    MainWindow& w = f.open();
    const Twips tw(96);
    QCOMPARE(w.splitter()->geometry().top(), tw.toPixels(7000));

    // The window becomes small: the splitter stays 2000 twips above the client bottom, the table above the event
    // list.
    w.resize(MainWindow::MinimumWidth, MainWindow::MinimumHeight);
    const int clientTwips = tw.toTwips(w.clientArea()->height());
    QVERIFY(clientTwips - 2000 < 7000);
    QCOMPARE(w.splitter()->geometry().top(), tw.toPixels(clientTwips - 2000));
    QVERIFY(w.splitter()->geometry().bottom() < w.eventList()->geometry().top());
    QVERIFY(w.grid()->geometry().bottom() < w.eventList()->geometry().top());
    QCOMPARE(w.grid()->geometry().bottom() + 1, w.splitter()->geometry().top());

    // Large again: the splitter goes back where the user left it, which is also what is stored.
    w.resize(1000, 800);
    QCOMPARE(w.splitter()->geometry().top(), tw.toPixels(7000));
    QVERIFY(w.close());
    QCOMPARE(f.home.store.value(QStringLiteral("Settings"), QStringLiteral("PicDivider")), QStringLiteral("7000"));
}

void LayoutTest::sizeGripResizesWindow() {
    WindowFixture f;
    MainWindow& w = f.open();
    StatusStrip& s = *w.statusStrip();
    QVERIFY(s.sizeGripShown());
    const QSize before = w.size();
    const QPoint grip(s.width() - 4, s.height() - 4);
    QTest::mousePress(&s, Qt::LeftButton, {}, grip);
    QTest::mouseMove(&s, grip + QPoint(60, 40));
    QTest::mouseRelease(&s, Qt::LeftButton, {}, grip + QPoint(60, 40));
    QTRY_COMPARE(w.size(), before + QSize(60, 40));

    // Elsewhere on the strip a drag changes nothing.
    const QSize after = w.size();
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseMove(&s, QPoint(80, 30));
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(80, 30));
    QCOMPARE(w.size(), after);
}
