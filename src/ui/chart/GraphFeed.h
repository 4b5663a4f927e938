#pragma once

#include "ChartProperties.h"
#include "Tables.h"

#include <QTime>

#include <cstdint>
#include <functional>

class GraphLiteWG;
class SettingsStore;
struct Options;

// The main window's side of the chart: loads the chart options of section "GraphOptions" into the control, keeps
// the data buffer (column 0 time labels, one column per device shown, DataPoints + 1 points, newest last), adds
// a point after each pass and hands the control its series names and colours. Nothing is loaded or fed while
// "ShowGraphT" is off. A point costs one shift of the buffer and one refresh, whatever the number of readings.
// UI thread only.
class GraphFeed {
public:
    static QString section() { return QStringLiteral("GraphOptions"); }
    static QString title() { return QStringLiteral("Температура"); }
    static QString noSeriesTitle() { return QStringLiteral("Добавьте датчики из меню настройки графика"); }
    // A cell of a value column before its first reading.
    static constexpr int NoValue = -500;

    GraphFeed(GraphLiteWG& chart, const DeviceTable& devices, const Options& options, const SettingsStore& store);

    // The end of the last pass (StampTime); the time of the labels.
    void setStampClock(std::function<QTime()> clock) { m_clock = std::move(clock); }
    // Told whenever "GraphChangesOnly" is loaded or changed, so the cycle skips points of unchanged passes.
    void setChangesOnlyListener(std::function<void(bool)> listener);

    void GraphInit();
    // Rebuilds the buffer for the devices marked ShowOnGraph; every earlier point is dropped.
    void GraphChange2();
    // Hands the control the legend text and colour of every device shown, in table order; no redraw.
    void GraphChange();
    // Adds the current temperatures as the newest point and redraws.
    void UpdateGraphT();

    GraphLiteWG& chart() { return m_chart; }
    const GraphTable& GraphData() const { return m_data; }
    int seriesCount() const { return m_data.isEmpty() ? 0 : static_cast<int>(m_data.size()) - 1; }

    std::int16_t DataPoints() const { return m_dataPoints; }
    void setDataPoints(std::int16_t points) { m_dataPoints = points; }
    bool GraphChangesOnly() const { return m_changesOnly; }
    void setGraphChangesOnly(bool changesOnly);
    std::int16_t GraphTimeFormat() const { return m_timeFormat; }
    void setGraphTimeFormat(std::int16_t format) { m_timeFormat = format; }

    // The label of a new point and the chart title for a time format (0 h:m:s, 1 h:m, 2 m:s, else seconds).
    static QString timeLabel(QTime t, int format);
    static QString timeTitle(QTime t, int format);

private:
    GraphLiteWG& m_chart;
    const DeviceTable& m_devices;
    const Options& m_options;
    const SettingsStore& m_store;
    std::function<QTime()> m_clock;
    std::function<void(bool)> m_changesOnlyListener;
    GraphTable m_data;
    std::int16_t m_dataPoints = 100;
    bool m_changesOnly = false;
    std::int16_t m_timeFormat = 1;
};
