#pragma once

#include "GraphFeed.h"
#include "GraphLiteWG.h"
#include "Options.h"
#include "ScriptedPrompts.h"
#include "SettingsStore.h"
#include "Tables.h"

#include <QTime>
#include <QtTest>

// A chart with its feed on an in-memory store, scripted prompts and a device table the test fills. The stamp
// time is the fixture's, so labels are exact.
struct ChartFixture {
    Options options = Options::defaults(QStringLiteral("/nonexistent"));
    DeviceTable devices = Tables::defaultDevices(QStringLiteral("/nonexistent"));
    MemorySettingsStore store;
    ScriptedPrompts prompts;
    GraphLiteWG chart;
    GraphFeed feed{chart, devices, options, store};
    QTime now{10, 33, 7};

    ChartFixture() {
        chart.setPrompts(&prompts);
        chart.resize(640, 400);
        feed.setStampClock([this] { return now; });
    }

    DeviceRecord& addDevice(const QString& name, bool shown, float temperature = 20.0f, std::int32_t colour = 255) {
        DeviceRecord d = devices[0];
        d.Name.setText(name);
        d.ShowOnGraph = shown;
        d.Temperature = temperature;
        d.GraphColor = colour;
        d.ObjectIndex = 1;
        devices.push_back(d);
        return devices.back();
    }

    // GraphInit, GraphChange2 and GraphChange as the window's load runs them.
    void load() {
        feed.GraphInit();
        feed.GraphChange2();
        feed.GraphChange();
    }

    void showChart() {
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
    }

    // Column 1..S of the buffer as the texts and numbers it holds.
    QVariantList column(int k) const { return feed.GraphData().value(k); }
};
