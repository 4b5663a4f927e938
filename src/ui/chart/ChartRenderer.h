#pragma once

#include "ChartProperties.h"
#include "ChartScale.h"
#include "PixelRaster.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QTransform>

#include <optional>

class LabelCache;
class QPainter;
class QPalette;

// Where a refresh put the plot: its edges in twips, the value axis and the label height.
struct ChartGeometry {
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
    double textHeight = 0;
    ChartScale::Axis axis;
    bool plotted = false; // false when the surface had no room for a plot
};

// The marks of one line series: the top-left corners of the point squares and the segments between centres.
struct LinePlot {
    QList<QPointF> points;
    QList<QLineF> segments;
};

// Draws title, legend and plot onto a surface in twips. The painter works in pixels; twipsPerPixel comes from
// the screen's logical DPI. Refreshing writes back what the chart keeps from a plot: the widened and rounded
// scale and the tick step.
//
// On a painter that draws straight onto a 32-bit image with at most a scale (the device pixel ratio), the plot's
// marks, segments, bars and grid lines of opaque colours are written into the pixels by a PixelRaster, on the
// pixels QPainter would fill for the squares and bars and its straight lines, and within a pixel of its sloping
// ones; everything else, and any other painter, goes through QPainter. With a label cache, texts are laid out
// once and drawn from it.
class ChartRenderer {
public:
    ChartRenderer(QPainter& painter, double twipsPerPixel, const QPalette& palette, LabelCache* labels = nullptr);

    ChartGeometry draw(ChartProperties& props, const SeriesSlots& seriesSlots, const ChartData& data,
                       QSizeF surfaceTwips);

    // The points and segments of one series on a plot of the given geometry and point count.
    static LinePlot linePlot(const QList<double>& values, const ChartGeometry& g);

private:
    void useFont(const QFont& font);
    double textWidth(const QString& text) const;
    double textHeight() const;
    void text(double x, double y, const QString& s, const QColor& colour);
    void line(double x1, double y1, double x2, double y2, const QColor& colour);
    void fill(double x1, double y1, double x2, double y2, const QColor& colour);
    QRectF fillRect(double x1, double y1, double x2, double y2) const;
    // The plot's own filled squares and bars: straight into the pixels where the raster applies.
    void plotFill(double x1, double y1, double x2, double y2, const QColor& colour);
    bool rasterFor(const QColor& colour);
    void rasterFill(const QRectF& pixels);
    QPointF toDevice(double xTwips, double yTwips) const;
    void rasterSeriesLine(const QList<double>& values, const ChartGeometry& g, bool plotPoints);
    void drawSeriesLine(const QList<double>& column, const ChartGeometry& g, bool plotPoints, const QColor& colour);
    QColor colour(std::int32_t stored) const;

    void drawTitle(ChartProperties& props, double width, double& top);
    void drawLegend(const SeriesSlots& seriesSlots, int seriesCount, QSizeF surface, const QColor& fore, double& right);
    ChartGeometry drawPlot(ChartProperties& props, const SeriesSlots& seriesSlots, const ChartData& data,
                           QSizeF surface, double top, double right);

    QPainter& m_p;
    double m_tpp;
    const QPalette& m_palette;
    // Of the painter's font; measuring every label anew costs more than drawing it.
    std::optional<QFontMetricsF> m_metrics;
    LabelCache* m_labels;
    std::optional<PixelRaster> m_raster;
    QTransform m_toDevice; // painter pixels to image pixels, where the raster applies
};
