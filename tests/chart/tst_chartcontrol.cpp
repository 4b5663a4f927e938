#include "ChartColours.h"
#include "ChartFixture.h"
#include "ChartScale.h"
#include "tst_chart.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

// A table of one label column and the given series, with labels "0", "1", ...
GraphTable table(const QList<QList<double>>& series) {
    GraphTable t;
    const qsizetype n = series.isEmpty() ? 0 : series.first().size();
    QVariantList labels;
    for (qsizetype j = 0; j < n; ++j)
        labels << QString::number(j);
    t << labels;
    for (const auto& s : series) {
        QVariantList column;
        for (double v : s)
            column << v;
        t << column;
    }
    return t;
}

} // namespace

void ChartControlTest::scale_data() {
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<bool>("autoScale");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("axisStart"); // after outward rounding
    QTest::addColumn<double>("axisHigh");

    QTest::newRow("all 20, auto") << QList<double>{20, 20, 20} << true << 19.5 << 20.5 << 18.0 << 21.0;
    QTest::newRow("all -20, auto") << QList<double>{-20, -20} << true << -20.5 << -19.5 << -21.0 << -18.0;
    QTest::newRow("auto ignores codes") << QList<double>{-500, 20, -502} << true << 19.5 << 20.5 << 18.0 << 21.0;
    QTest::newRow("auto spans values") << QList<double>{10, 14.25} << true << 9.5 << 14.75 << 8.0 << 15.0;
    // Without automatic scale the host's -25..25 only widens.
    QTest::newRow("fixed keeps host range") << QList<double>{20, 21} << false << -25.0 << 25.0 << -25.0 << 25.0;
    QTest::newRow("fixed widens up") << QList<double>{30} << false << -25.0 << 30.5 << -25.0 << 31.0;
    QTest::newRow("fixed widens down") << QList<double>{-30.25} << false << -30.75 << 25.0 << -31.0 << 25.0;
}

void ChartControlTest::scale() {
    QFETCH(QList<double>, values);
    QFETCH(bool, autoScale);
    ChartFixture f;
    ChartProperties& p = f.chart.properties();
    p.AutoScale = autoScale;
    p.LowScale = -25;
    p.HighScale = 25;
    p.ChartType = 1;
    f.chart.RegisterData(table({values}));
    f.showChart();
    f.chart.Refresh();
    QTEST(p.LowScale, "low");
    QTEST(p.HighScale, "axisHigh"); // the rounded top is kept
    QTEST(f.chart.plotGeometry().axis.start, "axisStart");

    // The same through the arithmetic alone, before rounding.
    const ChartScale::Range r =
        ChartScale::fitValues({std::vector<double>(values.begin(), values.end())}, autoScale, {-25, 25});
    QTEST(r.low, "low");
    QTEST(r.high, "high");
}

void ChartControlTest::scaleWithoutValuesStays() {
    ChartFixture f;
    ChartProperties& p = f.chart.properties();
    p.AutoScale = true;
    f.showChart();
    f.chart.RegisterData(table({{20, 20}}));
    f.chart.Refresh();
    QCOMPARE(p.LowScale, 19.5);
    QCOMPARE(p.HighScale, 21.0);
    f.chart.RegisterData(table({{-500, -502}, {-503, -500}}));
    f.chart.Refresh();
    QCOMPARE(p.LowScale, 19.5);
    QCOMPARE(p.HighScale, 21.0);
    QCOMPARE(f.chart.plotGeometry().axis.start, 18.0);
}

void ChartControlTest::axis_data() {
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("rows");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("tick");
    QTest::addColumn<QList<double>>("ticks");

    QTest::newRow("narrow range gives half steps")
        << 19.5 << 20.5 << 10.0 << 18.0 << 21.0 << 0.5 << QList<double>{18, 18.5, 19, 19.5, 20, 20.5, 21};
    QTest::newRow("even step kept") << -25.0 << 25.0 << 5.0 << -25.0 << 25.0 << 10.0
                                    << QList<double>{-25, -15, -5, 5, 15, 25};
    QTest::newRow("odd step made even") << -25.0 << 25.0 << 7.0 << -25.0 << 25.0 << 6.0
                                        << QList<double>{-25, -19, -13, -7, -1, 5, 11, 17, 23};
    QTest::newRow("step of one stays") << 0.0 << 3.0 << 2.0 << 0.0 << 3.0 << 1.0 << QList<double>{0, 1, 2, 3};
    QTest::newRow("negative fractions truncate toward zero")
        << -20.5 << -19.5 << 3.0 << -21.0 << -18.0 << 1.0 << QList<double>{-21, -20, -19, -18};
    QTest::newRow("no room for a row") << 0.0 << 4.0 << 0.0 << 0.0 << 4.0 << 4.0 << QList<double>{0, 4};
}

void ChartControlTest::axis() {
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, rows);
    const ChartScale::Axis a = ChartScale::axisFor({low, high}, rows);
    QTEST(a.start, "start");
    QTEST(a.high, "top");
    QTEST(a.tick, "tick");
    const std::vector<double> ticks = ChartScale::tickValues(a);
    QTEST(QList<double>(ticks.begin(), ticks.end()), "ticks");
}

void ChartControlTest::lines_data() {
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QList<int>>("pointIndexes"); // the points drawn, by their index
    QTest::addColumn<QList<int>>("segmentEnds");  // each segment by the index of its later point

    QTest::newRow("all values") << QList<double>{1, 2, 3} << QList<int>{0, 1, 2} << QList<int>{1, 2};
    QTest::newRow("gaps only") << QList<double>{-500, -502, -503} << QList<int>{} << QList<int>{};
    QTest::newRow("single value between gaps") << QList<double>{-500, 2, -502} << QList<int>{1} << QList<int>{};
    QTest::newRow("gap starts a new line")
        << QList<double>{1, 2, -502, 3, 4} << QList<int>{0, 1, 3, 4} << QList<int>{1, 4};
    QTest::newRow("-400 is a gap, just above is not")
        << QList<double>{-400, -399.5, -399} << QList<int>{1, 2} << QList<int>{2};
}

void ChartControlTest::lines() {
    QFETCH(QList<double>, values);
    QFETCH(QList<int>, pointIndexes);
    QFETCH(QList<int>, segmentEnds);
    ChartGeometry g;
    g.left = 600;
    g.right = 6600;
    g.top = 300;
    g.bottom = 3300;
    g.axis = {5, -405, 1};
    const LinePlot plot = ChartRenderer::linePlot(values, g);
    const int n = static_cast<int>(values.size());
    auto corner = [&](int j) {
        return QPointF(ChartScale::roundEven(ChartScale::pointX(g.left, g.right, n, j) - 15),
                       ChartScale::valueY(g.top, g.bottom, g.axis, values[j]) - 15);
    };
    QList<QPointF> expectedPoints;
    for (int j : pointIndexes)
        expectedPoints << corner(j);
    QCOMPARE(plot.points, expectedPoints);
    QCOMPARE(plot.segments.size(), segmentEnds.size());
    for (qsizetype s = 0; s < segmentEnds.size(); ++s)
        QCOMPARE(plot.segments[s].p2(), corner(segmentEnds[s]) + QPointF(15, 15));
}

void ChartControlTest::marksLandAsDrawnOneByOne_data() {
    QTest::addColumn<double>("twipsPerPixel");
    QTest::addColumn<int>("points");
    QTest::newRow("96 dpi, sparse") << 15.0 << 40;
    QTest::newRow("96 dpi, dense") << 15.0 << 1000;
    QTest::newRow("144 dpi") << 10.0 << 300;
}

// The squares and segments of every series land on the pixels drawing each of them alone would cover: the
// picture equals the same chart with the series in the background colour and the marks drawn one by one over it.
// This holds for the chart's QPainter drawing; the direct pixel path is held against it elsewhere.
void ChartControlTest::marksLandAsDrawnOneByOne() {
    QFETCH(double, twipsPerPixel);
    QFETCH(int, points);
    ChartProperties props;
    props.ChartType = 1;
    props.PlotPoints = true;
    props.AutoScale = true;
    props.BackColor = 16774388;
    props.ForeColor = 0;
    props.Title = QStringLiteral("Температура");
    props.DisplayLegend = false; // its boxes take the series colours
    props.HorizontalTickFrequency = 10;
    ChartData data;
    SeriesSlots colours;
    SeriesSlots hidden;
    for (int j = 0; j < points; ++j)
        data.labels << QString::number(j);
    for (int r = 0; r < 3; ++r) {
        QList<double> values;
        for (int j = 0; j < points; ++j)
            values << ((j + 7 * r) % 23 == 0 ? -500.0 : 20.0 + r + 3.0 * std::sin(j * 0.37 + r));
        data.series << values;
        colours.colour[std::size_t(r)] = ChartColours::paletteColour(r);
        colours.legend[std::size_t(r)] = hidden.legend[std::size_t(r)] = QStringLiteral("Sensor %1").arg(r + 1);
        hidden.colour[std::size_t(r)] = props.BackColor;
    }
    const QSize size(640, 420);
    const QSizeF surface(size.width() * twipsPerPixel, size.height() * twipsPerPixel);
    const QPalette palette;
    const auto render = [&](const SeriesSlots& seriesSlots, ChartGeometry& g) {
        QImage image(size, QImage::Format_RGB32);
        QPainter p(&image);
        // QPainter's own batched drawing: the clip keeps the chart off the direct pixel path.
        p.setClipRect(image.rect());
        ChartProperties copy = props;
        g = ChartRenderer(p, twipsPerPixel, palette).draw(copy, seriesSlots, data, surface);
        return image;
    };
    ChartGeometry g;
    const QImage drawn = render(colours, g);
    QImage expected = render(hidden, g);
    QVERIFY(g.plotted);
    QPainter p(&expected);
    for (int r = 0; r < 3; ++r) {
        const QColor c = ChartColours::toQColor(colours.colour[std::size_t(r)], palette);
        const LinePlot plot = ChartRenderer::linePlot(data.series[r], g);
        for (const QPointF& corner : plot.points) {
            const QRectF square(corner / twipsPerPixel, QSizeF(30, 30) / twipsPerPixel);
            p.fillRect(QRectF(square.topLeft(), square.size().expandedTo(QSizeF(1, 1))), c);
        }
        p.setPen(QPen(c, 0));
        for (const QLineF& s : plot.segments)
            p.drawLine(QLineF(s.p1() / twipsPerPixel, s.p2() / twipsPerPixel));
    }
    p.end();
    QVERIFY(drawn == expected);
}

void ChartControlTest::singlePointAtLeftEdge() {
    ChartFixture f;
    ChartProperties& p = f.chart.properties();
    p.ChartType = 1;
    p.PlotPoints = true;
    p.AutoScale = true;
    f.showChart();
    f.chart.RegisterData(table({{20}}));
    f.chart.Refresh();
    const ChartGeometry& g = f.chart.plotGeometry();
    QVERIFY(g.plotted);
    const LinePlot plot = ChartRenderer::linePlot({20}, g);
    QCOMPARE(plot.points.size(), 1);
    QCOMPARE(plot.points[0].x(), double(ChartScale::roundEven(g.left - 15)));
    QVERIFY(std::isfinite(plot.points[0].y()));
    QVERIFY(plot.segments.isEmpty());

    // Bars of a single point are drawn too.
    p.ChartType = 0;
    f.chart.Refresh();
    QVERIFY(f.chart.plotGeometry().plotted);
}

void ChartControlTest::seriesOptions() {
    ChartFixture f;
    f.chart.SetSeriesOptions(0, 0x0000FF, QStringLiteral("Улица"));
    // An empty legend and a colour of -1 leave what was there.
    f.chart.SetSeriesOptions(0, -1, QString());
    QCOMPARE(f.chart.seriesSlots().legend[0], QStringLiteral("Улица"));
    QCOMPARE(f.chart.seriesSlots().colour[0], 0x0000FF);
    f.chart.SetSeriesOptions(0, 0x00FF00, QString());
    QCOMPARE(f.chart.seriesSlots().legend[0], QStringLiteral("Улица"));
    QCOMPARE(f.chart.seriesSlots().colour[0], 0x00FF00);
    f.chart.SetSeriesOptions(0, -1, QStringLiteral("Почва"));
    QCOMPARE(f.chart.seriesSlots().legend[0], QStringLiteral("Почва"));
    QCOMPARE(f.chart.seriesSlots().colour[0], 0x00FF00);
    QVERIFY(f.prompts.messages.isEmpty());
}

void ChartControlTest::seriesLimit() {
    ChartFixture f;
    f.chart.SetSeriesOptions(15, 0x123456, QStringLiteral("last"));
    QVERIFY(f.prompts.messages.isEmpty());
    QCOMPARE(f.chart.seriesSlots().legend[15], QStringLiteral("last"));

    const SeriesSlots before = f.chart.seriesSlots();
    f.chart.SetSeriesOptions(16, 0x654321, QStringLiteral("too many"));
    QCOMPARE(f.prompts.texts(), QStringList{QStringLiteral("Too many data series -- limit is 15")});
    QCOMPARE(f.prompts.messages[0].buttons, Prompts::Buttons::Ok);
    QVERIFY(f.chart.seriesSlots().legend == before.legend);
    QVERIFY(f.chart.seriesSlots().colour == before.colour);
}

void ChartControlTest::paletteForUnsetSeries() {
    ChartFixture f;
    f.chart.SetSeriesOptions(0, 0x00C0FF, QStringLiteral("set"));
    f.chart.RegisterData(table({{1}, {2}}));
    const SeriesSlots& s = f.chart.seriesSlots();
    QCOMPARE(s.colour[0], 0x00C0FF);
    QCOMPARE(s.colour[1], ChartColours::paletteColour(1));
    QCOMPARE(s.colour[2], ChartColours::paletteColour(2)); // slots up to the column count take a colour
    QCOMPARE(s.colour[3], -1);
    QCOMPARE(ChartColours::toQColor(ChartColours::paletteColour(1), QPalette()), QColor(0, 0, 128));
    QCOMPARE(ChartColours::toQColor(ChartColours::paletteColour(12), QPalette()), QColor(255, 0, 0));
    QCOMPARE(ChartColours::toQColor(ChartColours::paletteColour(15), QPalette()), QColor(255, 255, 255));
}

void ChartControlTest::hiddenChartDrawsNothing() {
    ChartFixture f;
    f.chart.RegisterData(table({{20, 21}}));
    f.chart.Refresh();
    f.chart.Refresh();
    QCOMPARE(f.chart.drawCount(), 0);
    f.showChart();
    QTRY_COMPARE(f.chart.drawCount(), 1);
    // Painting again shows the same picture without drawing it anew.
    f.chart.repaint();
    QCOMPARE(f.chart.drawCount(), 1);
    f.chart.Refresh();
    QCOMPARE(f.chart.drawCount(), 2);
    f.chart.hide();
    f.chart.Refresh();
    QCOMPARE(f.chart.drawCount(), 2);
}

void ChartControlTest::legendNarrowsPlot() {
    ChartFixture f;
    ChartProperties& p = f.chart.properties();
    p.ChartType = 1;
    f.showChart();
    f.chart.SetSeriesOptions(0, 255, QStringLiteral("Влажный термометр"));
    f.chart.RegisterData(table({{20, 21}}));
    p.DisplayLegend = false;
    f.chart.Refresh();
    const double wide = f.chart.plotGeometry().right;
    const double tpp = 1440.0 / f.chart.screen()->logicalDotsPerInchY();
    QCOMPARE(wide, f.chart.contentsRect().width() * tpp - 120);
    p.DisplayLegend = true;
    f.chart.Refresh();
    const double narrow = f.chart.plotGeometry().right;
    const double legendWidth = QFontMetricsF(p.Font).horizontalAdvance(QStringLiteral("Влажный термометр")) * tpp;
    QCOMPARE(narrow, f.chart.contentsRect().width() * tpp - (legendWidth + 180) - 180);
}

namespace {

// A feed-like table: text labels and readings as text, the empty cells as the number -500.
GraphTable textTable() {
    return {{QStringLiteral("10:01"), QStringLiteral("10:02"), QStringLiteral("10:03"), QStringLiteral("10:04")},
            {-500, QStringLiteral("20.5"), QStringLiteral("21"), QStringLiteral("21.25")},
            {QStringLiteral("-3"), QStringLiteral("-3.5"), -500, QStringLiteral("-4")}};
}

GraphTable movedOn(GraphTable t, const QVariantList& newest) {
    for (qsizetype c = 0; c < t.size(); ++c) {
        t[c].removeFirst();
        t[c].append(newest[c]);
    }
    return t;
}

} // namespace

void ChartControlTest::dataFollowsEachTable_data() {
    QTest::addColumn<GraphTable>("next");
    const GraphTable first = textTable();
    QTest::newRow("moved on by one") << movedOn(first, {QStringLiteral("10:05"), QStringLiteral("22"), -500});
    QTest::newRow("moved on, text that is no number")
        << movedOn(first, {QStringLiteral("10:05"), QStringLiteral("Busy"), QStringLiteral("-5")});
    GraphTable changedInside = movedOn(first, {QStringLiteral("10:05"), QStringLiteral("22"), -500});
    changedInside[1][1] = QStringLiteral("30");
    QTest::newRow("moved on, an older cell changed") << changedInside;
    GraphTable newestOnly = first;
    newestOnly[2][3] = QStringLiteral("9");
    QTest::newRow("only the newest cell changed") << newestOnly;
    GraphTable moreSeries = movedOn(first, {QStringLiteral("10:05"), QStringLiteral("22"), -500});
    moreSeries.append(QVariantList{1, 2, 3, 4});
    QTest::newRow("a series more") << moreSeries;
    GraphTable fewerPoints = first;
    for (QVariantList& column : fewerPoints)
        column.removeFirst();
    QTest::newRow("a point fewer") << fewerPoints;
}

// The chart keeps what it read of the last table when the new one is that table moved on by one point; its
// data must be what reading the new table afresh gives, whatever the change.
void ChartControlTest::dataFollowsEachTable() {
    QFETCH(GraphTable, next);
    GraphLiteWG chart;
    chart.RegisterData(textTable());
    QCOMPARE(chart.data().points(), 4);
    chart.RegisterData(next);
    GraphLiteWG fresh;
    fresh.RegisterData(next);
    QCOMPARE(chart.data().labels, fresh.data().labels);
    QCOMPARE(chart.data().series, fresh.data().series);
    // And once more moved on from it, a newest point in every column.
    const GraphTable after = movedOn(next, QVariantList(next.size(), QStringLiteral("7")));
    chart.RegisterData(after);
    fresh.RegisterData(after);
    QCOMPARE(chart.data().labels, fresh.data().labels);
    QCOMPARE(chart.data().series, fresh.data().series);
}
