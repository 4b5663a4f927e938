#include "ChartFixture.h"
#include "tst_chart.h"

void GraphFeedTest::optionsFromStore() {
    // Missing keys take their defaults.
    {
        ChartFixture f;
        f.feed.GraphInit();
        const ChartProperties& p = f.chart.properties();
        QCOMPARE(p.Title, QStringLiteral("Температура"));
        QCOMPARE(p.ChartType, 1);
        QCOMPARE(p.AutoScale, false);
        QCOMPARE(p.BackColor, 16774388);
        QCOMPARE(p.ForeColor, 0);
        QCOMPARE(p.GridColor, 12632256);
        QCOMPARE(p.LowScale, -25.0);
        QCOMPARE(p.HighScale, 25.0);
        QCOMPARE(p.VerticalTickInterval, 5.0);
        QCOMPARE(p.HorizontalTickFrequency, 10.0);
        QVERIFY(p.PlotPoints && p.DisplayLegend && p.VerticalGrid && p.HorisontalGrid);
        QCOMPARE(f.feed.DataPoints(), 100);
        QCOMPARE(f.feed.GraphChangesOnly(), false);
        QCOMPARE(f.feed.GraphTimeFormat(), 1);
    }
    // Stored values win; an unreadable one keeps the default.
    ChartFixture f;
    auto put = [&f](const char* key, const char* value) {
        f.store.setValue(QStringLiteral("GraphOptions"), QLatin1String(key), QString::fromUtf8(value));
    };
    put("AutoScale", "True");
    put("BackColor", "255");
    put("ForeColor", "65280");
    put("GridColor", "banana");
    put("LowScale", "-10.5");
    put("HighScale", "40");
    put("VerticalTickInterval", "2.5");
    put("HorizontalTickFrequency", "20");
    put("PlotPoints", "False");
    put("DisplayLegend", "False");
    put("VerticalGrid", "False");
    put("HorisontalGrid", "false");
    put("DataPoints", "250");
    put("GraphChangesOnly", "True");
    put("GraphTimeFormat", "2");
    f.feed.GraphInit();
    const ChartProperties& p = f.chart.properties();
    QCOMPARE(p.AutoScale, true);
    QCOMPARE(p.BackColor, 255);
    QCOMPARE(p.ForeColor, 65280);
    QCOMPARE(p.GridColor, 12632256);
    QCOMPARE(p.LowScale, -10.5);
    QCOMPARE(p.HighScale, 40.0);
    QCOMPARE(p.VerticalTickInterval, 2.5);
    QCOMPARE(p.HorizontalTickFrequency, 20.0);
    QVERIFY(!p.PlotPoints && !p.DisplayLegend && !p.VerticalGrid && !p.HorisontalGrid);
    QCOMPARE(f.feed.DataPoints(), 250);
    QCOMPARE(f.feed.GraphChangesOnly(), true);
    QCOMPARE(f.feed.GraphTimeFormat(), 2);
}

void GraphFeedTest::rebuildAndShift() {
    ChartFixture f;
    f.store.setValue(QStringLiteral("GraphOptions"), QStringLiteral("DataPoints"), QStringLiteral("10"));
    f.addDevice(QStringLiteral("Улица"), true, -1.5f, 0x0000FF);
    f.addDevice(QStringLiteral("Склад"), false, 5.0f);
    f.addDevice(QStringLiteral("Почва   "), true, 17.0f, 0x00FF00);
    f.load();

    // Right after a rebuild: one label column and a column per shown device, 11 points, nothing to draw yet.
    const GraphTable& data = f.feed.GraphData();
    QCOMPARE(data.size(), 3);
    for (const QVariantList& column : data)
        QCOMPARE(column.size(), 11);
    QVERIFY(std::all_of(data[0].begin(), data[0].end(), [](const QVariant& v) { return v.toString().isEmpty(); }));
    QVERIFY(std::all_of(data[1].begin(), data[1].end(), [](const QVariant& v) { return v.toInt() == -500; }));
    QCOMPARE(f.chart.seriesSlots().legend[0], QStringLiteral("Улица"));
    QCOMPARE(f.chart.seriesSlots().legend[1], QStringLiteral("Почва"));
    QCOMPARE(f.chart.seriesSlots().colour[1], 0x00FF00);
    QCOMPARE(f.chart.data().points(), 0); // the buffer reaches the chart with the first point

    f.feed.UpdateGraphT();
    f.now = QTime(10, 34, 0);
    f.devices[1].Temperature = -2.25f;
    f.devices[3].Temperature = -502; // a read error goes in as its code
    f.feed.UpdateGraphT();

    QCOMPARE(f.column(0).mid(8), (QVariantList{QString(), QStringLiteral("10:33"), QStringLiteral("10:34")}));
    QCOMPARE(f.column(1).mid(8), (QVariantList{-500, QStringLiteral("-1.5"), QStringLiteral("-2.25")}));
    QCOMPARE(f.column(2).mid(8), (QVariantList{-500, QStringLiteral("17"), QStringLiteral("-502")}));
    QCOMPARE(f.chart.data().points(), 11);
    QCOMPARE(f.chart.data().labels.last(), QStringLiteral("10:34"));
    QCOMPARE(f.chart.data().series[1].last(), -502.0);

    // The oldest point falls off the old end once the buffer is full.
    for (int i = 0; i < 9; ++i)
        f.feed.UpdateGraphT();
    QCOMPARE(f.column(0).first(), QVariant(QStringLiteral("10:33")));
    f.feed.UpdateGraphT();
    QCOMPARE(f.column(0).first(), QVariant(QStringLiteral("10:34")));
    QCOMPARE(f.column(0).size(), 11);

    // A rebuild drops every point.
    f.feed.GraphChange2();
    QCOMPARE(f.column(0).last(), QVariant(QString()));
    QCOMPARE(f.column(1).last(), QVariant(-500));
}

void GraphFeedTest::timeFormats_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("title");
    QTest::newRow("0 h:m:s") << 0 << "10:33:07"
                             << "Температура";
    QTest::newRow("1 h:m") << 1 << "10:33"
                           << "Температура";
    QTest::newRow("2 m:s") << 2 << "33:07"
                           << "Температура 10:33";
    QTest::newRow("3 seconds") << 3 << "07"
                               << "Температура 10:33";
    QTest::newRow("other as seconds") << 7 << "07"
                                      << "Температура 10:33";
}

void GraphFeedTest::timeFormats() {
    QFETCH(int, format);
    ChartFixture f;
    f.addDevice(QStringLiteral("Улица"), true);
    f.load();
    f.feed.setGraphTimeFormat(static_cast<std::int16_t>(format));
    f.feed.UpdateGraphT();
    QTEST(f.column(0).last().toString(), "label");
    QTEST(f.chart.properties().Title, "title");
}

void GraphFeedTest::noSeries() {
    ChartFixture f;
    f.addDevice(QStringLiteral("Улица"), false);
    f.showChart();
    f.load();
    QCOMPARE(f.chart.properties().Title, QStringLiteral("Добавьте датчики из меню настройки графика"));
    QCOMPARE(f.chart.data().points(), 101);
    QCOMPARE(f.chart.data().seriesCount(), 0);
    QCOMPARE(f.chart.drawCount(), 1);
    // Passes add nothing.
    f.feed.UpdateGraphT();
    QCOMPARE(f.column(0).last(), QVariant(QString()));
    QCOMPARE(f.chart.drawCount(), 1);
    QCOMPARE(f.chart.properties().Title, QStringLiteral("Добавьте датчики из меню настройки графика"));
}

void GraphFeedTest::changesOnlyReachesListener() {
    ChartFixture f;
    QList<bool> told;
    f.feed.setChangesOnlyListener([&told](bool v) { told << v; });
    f.store.setValue(QStringLiteral("GraphOptions"), QStringLiteral("GraphChangesOnly"), QStringLiteral("True"));
    f.feed.GraphInit();
    f.feed.setGraphChangesOnly(false);
    QCOMPARE(told, (QList<bool>{true, false}));
}

void GraphFeedTest::offWithoutShowGraphT() {
    ChartFixture f;
    f.options.ShowGraphT = false;
    f.addDevice(QStringLiteral("Улица"), true);
    f.store.setValue(QStringLiteral("GraphOptions"), QStringLiteral("BackColor"), QStringLiteral("255"));
    f.showChart();
    f.load();
    f.feed.UpdateGraphT();
    QVERIFY(f.feed.GraphData().isEmpty());
    QCOMPARE(f.chart.properties().BackColor, ChartProperties().BackColor);
    QCOMPARE(f.chart.drawCount(), 0);
}

void GraphFeedTest::marksBeyondBufferDropped() {
    ChartFixture f;
    f.addDevice(QStringLiteral("A"), true, 1.0f);
    f.addDevice(QStringLiteral("B"), false, 2.0f);
    f.load();
    f.devices[2].ShowOnGraph = true; // marked without a rebuild
    f.feed.UpdateGraphT();
    QCOMPARE(f.feed.GraphData().size(), 2);
    QCOMPARE(f.column(1).last(), QVariant(QStringLiteral("1")));
}

void GraphFeedTest::onePaintPerPoint() {
    ChartFixture f;
    for (int i = 0; i < 15; ++i)
        f.addDevice(QStringLiteral("Датчик %1").arg(i), true, 20.0f + i);
    f.store.setValue(QStringLiteral("GraphOptions"), QStringLiteral("DataPoints"), QStringLiteral("1000"));
    f.showChart();
    f.load();
    const int before = f.chart.drawCount();
    for (int pass = 1; pass <= 3; ++pass) {
        f.feed.UpdateGraphT();
        QCOMPARE(f.chart.drawCount(), before + pass);
    }
    QCOMPARE(f.chart.data().seriesCount(), 15);
    QCOMPARE(f.chart.data().points(), 1001);

    // Minimised or hidden, points are only buffered.
    f.chart.hide();
    f.feed.UpdateGraphT();
    QCOMPARE(f.chart.drawCount(), before + 3);
    QCOMPARE(f.column(0).at(998), QVariant(QStringLiteral("10:33")));
}
