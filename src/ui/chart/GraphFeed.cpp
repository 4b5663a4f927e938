#include "GraphFeed.h"

#include "GraphLiteWG.h"
#include "NumberFormat.h"
#include "Options.h"
#include "SettingsStore.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Readers of the store's text forms; a missing or unreadable value leaves the default in place.
class OptionReader {
public:
    explicit OptionReader(const SettingsStore& store)
        : m_store(store) {}

    void flag(const char* key, bool& out) const {
        const QString t = text(key);
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            out = true;
        else if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            out = false;
        else if (double v = 0; number(t, v))
            out = v != 0;
    }
    void real(const char* key, double& out) const {
        if (double v = 0; number(text(key), v))
            out = v;
    }
    template <typename Int>
    void integer(const char* key, Int& out) const {
        double v = 0;
        if (!number(text(key), v))
            return;
        v = std::nearbyint(v);
        if (v >= double(std::numeric_limits<Int>::min()) && v <= double(std::numeric_limits<Int>::max()))
            out = static_cast<Int>(v);
    }

private:
    QString text(const char* key) const {
        return m_store.value(GraphFeed::section(), QLatin1String(key)).value_or(QString()).trimmed();
    }
    static bool number(const QString& t, double& out) { return Numbers::parseDouble(t, QLocale(), out); }

    const SettingsStore& m_store;
};

} // namespace

GraphFeed::GraphFeed(GraphLiteWG& chart, const DeviceTable& devices, const Options& options, const SettingsStore& store)
    : m_chart(chart)
    , m_devices(devices)
    , m_options(options)
    , m_store(store)
    , m_clock([] { return QTime::currentTime(); }) {}

void GraphFeed::setChangesOnlyListener(std::function<void(bool)> listener) {
    m_changesOnlyListener = std::move(listener);
}

void GraphFeed::setGraphChangesOnly(bool changesOnly) {
    m_changesOnly = changesOnly;
    if (m_changesOnlyListener)
        m_changesOnlyListener(changesOnly);
}

void GraphFeed::GraphInit() {
    if (!m_options.ShowGraphT)
        return;
    ChartProperties& p = m_chart.properties();
    p.Title = title();
    p.ChartType = 1;
    const OptionReader r(m_store);
    p.AutoScale = false;
    r.flag("AutoScale", p.AutoScale);
    p.BackColor = 16774388;
    r.integer("BackColor", p.BackColor);
    p.ForeColor = 0;
    r.integer("ForeColor", p.ForeColor);
    p.GridColor = 12632256;
    r.integer("GridColor", p.GridColor);
    p.LowScale = -25;
    r.real("LowScale", p.LowScale);
    p.HighScale = 25;
    r.real("HighScale", p.HighScale);
    // Both are single precision in the store's type.
    double tick = 5;
    r.real("VerticalTickInterval", tick);
    p.VerticalTickInterval = static_cast<float>(tick);
    double frequency = 10;
    r.real("HorizontalTickFrequency", frequency);
    p.HorizontalTickFrequency = static_cast<float>(frequency);
    p.PlotPoints = true;
    r.flag("PlotPoints", p.PlotPoints);
    p.DisplayLegend = true;
    r.flag("DisplayLegend", p.DisplayLegend);
    p.VerticalGrid = true;
    r.flag("VerticalGrid", p.VerticalGrid);
    p.HorisontalGrid = true;
    r.flag("HorisontalGrid", p.HorisontalGrid);

    std::int16_t points = 100;
    r.integer("DataPoints", points);
    // A negative count cannot make a buffer; it is read as the default.
    m_dataPoints = points < 0 ? std::int16_t(100) : points;
    bool changesOnly = false;
    r.flag("GraphChangesOnly", changesOnly);
    setGraphChangesOnly(changesOnly);
    m_timeFormat = 1;
    r.integer("GraphTimeFormat", m_timeFormat);
}

void GraphFeed::GraphChange2() {
    if (!m_options.ShowGraphT)
        return;
    int shown = 0;
    for (int i = 1; i <= Tables::lastIndex(m_devices); ++i)
        shown += m_devices[std::size_t(i)].ShowOnGraph ? 1 : 0;
    const qsizetype points = qsizetype(std::max<int>(m_dataPoints, 0)) + 1;
    m_data = GraphTable();
    m_data.reserve(shown + 1);
    m_data.append(QList<QVariant>(points, QVariant(QString())));
    for (int k = 0; k < shown; ++k)
        m_data.append(QList<QVariant>(points, QVariant(NoValue)));
    if (shown > 0) {
        m_chart.properties().Title = title();
        return; // the buffer reaches the control with the next point
    }
    m_chart.properties().Title = noSeriesTitle();
    m_chart.RegisterData(m_data);
    m_chart.Refresh();
}

void GraphFeed::GraphChange() {
    if (!m_options.ShowGraphT)
        return;
    int k = 0;
    for (int i = 1; i <= Tables::lastIndex(m_devices); ++i) {
        const DeviceRecord& d = m_devices[std::size_t(i)];
        if (!d.ShowOnGraph)
            continue;
        m_chart.SetSeriesOptions(k, d.GraphColor, d.Name.text());
        ++k;
    }
}

void GraphFeed::UpdateGraphT() {
    const int shown = seriesCount();
    if (!m_options.ShowGraphT || shown == 0)
        return;
    for (QList<QVariant>& column : m_data) {
        std::rotate(column.begin(), column.begin() + 1, column.end());
    }
    const QTime t = m_clock();
    const qsizetype newest = m_data.first().size() - 1;
    m_data.first()[newest] = timeLabel(t, m_timeFormat);
    m_chart.properties().Title = timeTitle(t, m_timeFormat);
    int k = 0;
    for (int i = 1; i <= Tables::lastIndex(m_devices) && k < shown; ++i) {
        const DeviceRecord& d = m_devices[std::size_t(i)];
        if (!d.ShowOnGraph)
            continue;
        ++k;
        m_data[k][newest] = Numbers::floatText(d.Temperature);
    }
    m_chart.RegisterData(m_data);
    m_chart.Refresh();
}

QString GraphFeed::timeLabel(QTime t, int format) {
    const QString full = t.toString(QStringLiteral("hh:mm:ss"));
    switch (format) {
    case 0:
        return full;
    case 1:
        return t.toString(QStringLiteral("hh:mm"));
    case 2:
        return full.right(5);
    default:
        return full.right(2);
    }
}

QString GraphFeed::timeTitle(QTime t, int format) {
    if (format == 0 || format == 1)
        return title();
    return title() + QLatin1Char(' ') + t.toString(QStringLiteral("hh:mm:ss")).left(5);
}
