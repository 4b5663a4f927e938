#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>

// The host's data table: columns 0..S (0 = category labels, k = values of series k), each with the same number
// of points, oldest first. Values are numbers or numeric text; below -400 is a gap.
using GraphTable = QList<QList<QVariant>>;

// The chart's properties under their own names. Colours are 0x00BBGGRR, or a system colour &H800000nn.
struct ChartProperties {
    static constexpr std::int32_t SystemButtonFace = std::int32_t(0x8000000F);
    static constexpr std::int32_t SystemButtonText = std::int32_t(0x80000012);

    std::int32_t BackColor = SystemButtonFace;
    std::int32_t ForeColor = SystemButtonText;
    QFont Font;
    std::int16_t BackStyle = 1;
    std::int16_t BorderStyle = 0;
    std::int32_t ChartType = 0; // 0 bars, 1 lines
    bool DisplayLegend = false;
    bool PlotPoints = false;
    QString Title;
    double VerticalTickInterval = 1;
    double HorizontalTickFrequency = 1;
    bool VerticalGrid = true;
    bool HorisontalGrid = true;
    std::int32_t GridColor = 12632256;
    bool AutoScale = true;
    QFont TitleFont;
    double HighScale = 0;
    double LowScale = 0;
};

// What the chart keeps of a registered table: the labels as text and the values as numbers (gaps included).
struct ChartData {
    QStringList labels;
    QList<QList<double>> series; // series r-1 holds column r
    int points() const { return static_cast<int>(labels.size()); }
    int seriesCount() const { return static_cast<int>(series.size()); }
};

// The sixteen series slots: a colour (-1 = unset) and a legend text each.
struct SeriesSlots {
    static constexpr int Count = 16;
    std::array<std::int32_t, Count> colour;
    std::array<QString, Count> legend;
    SeriesSlots() { colour.fill(-1); }
};
