#include "FakeHost.h"
#include "GraphFeed.h"
#include "GraphLiteWG.h"
#include "MainWindow.h"
#include "WindowFixture.h"
#include "tst_chart.h"

#include <QtTest>

namespace {

// The host's side of the chart: the stamp of the last pass and the cycle's "GraphChangesOnly".
class ChartHost : public FakeHost {
public:
    using FakeHost::FakeHost;
    QTime stamp{9, 5, 30};
    QList<bool> changesOnly;
    QTime stampTime() const override { return stamp; }
    void setGraphChangesOnly(bool v) override { changesOnly << v; }
};

// The window with the chart's settings and three devices, the middle one kept off the chart.
struct WindowChart : BasicWindowFixture<ChartHost> {
    WindowChart() {
        home.store.setValue(GraphFeed::section(), QStringLiteral("GraphChangesOnly"), QStringLiteral("True"));
        home.store.setValue(GraphFeed::section(), QStringLiteral("DataPoints"), QStringLiteral("10"));
        const QStringList names = {QStringLiteral("Улица"), QStringLiteral("Склад"), QStringLiteral("Почва")};
        for (int i = 0; i < names.size(); ++i) {
            DeviceRecord d = host.prepared[0];
            d.Name.setText(names[i]);
            d.ObjectIndex = 1;
            d.Enabled = true;
            d.ShowOnGraph = i != 1;
            d.Temperature = 10.0f + float(i);
            host.prepared.push_back(d);
        }
    }
};

} // namespace

void WindowFeedTest::loadFeedsChart() {
    WindowChart f;
    MainWindow& w = f.open();
    QCOMPARE(f.host.changesOnly, QList<bool>{true});
    GraphLiteWG* chart = w.graphChart();
    QCOMPARE(chart, w.chart());
    QCOMPARE(chart->properties().Title, QStringLiteral("Температура"));
    QCOMPARE(chart->seriesSlots().legend[0], QStringLiteral("Улица"));
    QCOMPARE(chart->seriesSlots().legend[1], QStringLiteral("Почва"));
    QCOMPARE(w.graphFeed().GraphData().size(), 3);
    QCOMPARE(w.graphFeed().GraphData().first().size(), 11);

    // The end of a pass, as the cycle reports it through the view.
    f.host.view->updateGraphT();
    QCOMPARE(chart->data().labels.last(), QStringLiteral("09:05"));
    QCOMPARE(chart->data().series[0].last(), 10.0);
    QCOMPARE(chart->data().series[1].last(), 12.0);

    // A device deleted in the object manager: the buffer is rebuilt for what is left.
    f.devices[1].ShowOnGraph = false;
    w.GraphChange2();
    w.GraphChange();
    QCOMPARE(w.graphFeed().GraphData().size(), 2);
}

void WindowFeedTest::offWithoutShowGraphT() {
    WindowChart f;
    f.options.ShowGraphT = false;
    MainWindow& w = f.open();
    QVERIFY(f.host.changesOnly.isEmpty());
    f.host.view->updateGraphT();
    QVERIFY(w.graphFeed().GraphData().isEmpty());
    QCOMPARE(w.graphChart()->data().points(), 0);
}
