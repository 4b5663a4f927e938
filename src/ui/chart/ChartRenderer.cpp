#include "ChartRenderer.h"

#include "ChartColours.h"
#include "LabelCache.h"
#include "NumberFormat.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

using ChartScale::roundEven;

namespace {

// Half the side of a point square, the gap under the lowest value and the length of a tick, in twips.
constexpr double PointHalf = 15;
constexpr double TickLength = 60;
constexpr double Margin = 120;

// Whether the raster may write to the painter's pixels: a 32-bit image, no clip, plain opaque painting and at most
// a scale between the painter's coordinates and the image's.
bool rasterApplies(QPainter& p) {
    QPaintDevice* device = p.device();
    if (!device || device->devType() != QInternal::Image || !PixelRaster::suits(*static_cast<QImage*>(device)))
        return false;
    return p.deviceTransform().type() <= QTransform::TxScale && !p.hasClipping() && p.opacity() == 1.0 &&
           p.compositionMode() == QPainter::CompositionMode_SourceOver && !p.testRenderHint(QPainter::Antialiasing);
}

// Calls visit(x, y, joined) for every point of a series that is not a gap, with the top-left corner of its
// square in twips; joined tells that the point before it was drawn too, so a segment leads to this one.
template <typename Visit>
void forEachPoint(const QList<double>& values, const ChartGeometry& g, Visit visit) {
    const int n = static_cast<int>(values.size());
    bool joined = false;
    for (int j = 0; j < n; ++j) {
        const double v = values[j];
        if (ChartScale::isGap(v)) {
            joined = false;
            continue;
        }
        const double x = roundEven(ChartScale::pointX(g.left, g.right, n, j) - PointHalf);
        const double y = ChartScale::valueY(g.top, g.bottom, g.axis, v) - PointHalf;
        visit(x, y, joined);
        joined = true;
    }
}

} // namespace

ChartRenderer::ChartRenderer(QPainter& painter, double twipsPerPixel, const QPalette& palette, LabelCache* labels)
    : m_p(painter)
    , m_tpp(twipsPerPixel > 0 ? twipsPerPixel : 15.0)
    , m_palette(palette)
    , m_labels(labels) {
    if (rasterApplies(painter)) {
        m_raster.emplace(*static_cast<QImage*>(painter.device()));
        m_toDevice = painter.deviceTransform();
    }
}

void ChartRenderer::useFont(const QFont& font) {
    m_p.setFont(font);
    m_metrics.emplace(m_p.font());
    if (m_labels)
        m_labels->setFont(m_p.font());
}

double ChartRenderer::textWidth(const QString& s) const {
    if (m_labels)
        return m_labels->label(s).width * m_tpp;
    return m_metrics->horizontalAdvance(s) * m_tpp;
}

double ChartRenderer::textHeight() const {
    return m_metrics->height() * m_tpp;
}

void ChartRenderer::text(double x, double y, const QString& s, const QColor& c) {
    m_p.setPen(c);
    const QPointF at(x / m_tpp, y / m_tpp);
    if (m_labels) {
        m_p.drawStaticText(at, m_labels->label(s).text);
        return;
    }
    m_p.drawText(QRectF(at, QSizeF(textWidth(s) / m_tpp + 2, textHeight() / m_tpp + 2)),
                 Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, s);
}

QPointF ChartRenderer::toDevice(double xTwips, double yTwips) const {
    return m_toDevice.map(QPointF(xTwips / m_tpp, yTwips / m_tpp));
}

bool ChartRenderer::rasterFor(const QColor& c) {
    if (!m_raster || c.alpha() != 255)
        return false;
    m_raster->setColour(c.rgb());
    return true;
}

void ChartRenderer::rasterFill(const QRectF& pixels) {
    m_raster->fillArea(m_toDevice.mapRect(pixels));
}

void ChartRenderer::plotFill(double x1, double y1, double x2, double y2, const QColor& c) {
    if (rasterFor(c))
        rasterFill(fillRect(x1, y1, x2, y2));
    else
        fill(x1, y1, x2, y2, c);
}

// A straight line takes the column or row of its pixel and runs from the pixel of one end to that of the other,
// as QPainter's one-pixel pen does.
void ChartRenderer::line(double x1, double y1, double x2, double y2, const QColor& c) {
    if (rasterFor(c)) {
        const QPointF a = toDevice(x1, y1);
        const QPointF b = toDevice(x2, y2);
        if (a.x() == b.x())
            m_raster->verticalLine(int(PixelRaster::pixelOf(a.x())), int(PixelRaster::pixelOf(a.y())),
                                   int(PixelRaster::pixelOf(b.y())));
        else if (a.y() == b.y())
            m_raster->horizontalLine(int(PixelRaster::pixelOf(a.x())), int(PixelRaster::pixelOf(b.x())),
                                     int(PixelRaster::pixelOf(a.y())));
        else
            m_raster->line(PixelRaster::pixelOf(a.x()), PixelRaster::pixelOf(a.y()), PixelRaster::pixelOf(b.x()),
                           PixelRaster::pixelOf(b.y()));
        return;
    }
    m_p.setPen(QPen(c, 0));
    m_p.drawLine(QPointF(x1 / m_tpp, y1 / m_tpp), QPointF(x2 / m_tpp, y2 / m_tpp));
}

QRectF ChartRenderer::fillRect(double x1, double y1, double x2, double y2) const {
    const QRectF r = QRectF(QPointF(x1 / m_tpp, y1 / m_tpp), QPointF(x2 / m_tpp, y2 / m_tpp)).normalized();
    // At least one pixel, so small marks stay visible on a coarse screen.
    return QRectF(r.topLeft(), r.size().expandedTo(QSizeF(1, 1)));
}

void ChartRenderer::fill(double x1, double y1, double x2, double y2, const QColor& c) {
    m_p.fillRect(fillRect(x1, y1, x2, y2), c);
}

// A series' squares and segments, each kind handed to the painter in one call: a thousand calls of each per
// series cost more than the drawing itself.
void ChartRenderer::drawSeriesLine(const QList<double>& column, const ChartGeometry& g, bool plotPoints,
                                   const QColor& c) {
    if (rasterFor(c)) {
        rasterSeriesLine(column, g, plotPoints);
        return;
    }
    const LinePlot plot = linePlot(column, g);
    if (plotPoints) {
        QList<QRectF> squares;
        squares.reserve(plot.points.size());
        for (const QPointF& p : plot.points)
            squares.append(fillRect(p.x(), p.y(), p.x() + 2 * PointHalf, p.y() + 2 * PointHalf));
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(c);
        m_p.drawRects(squares.constData(), static_cast<int>(squares.size()));
        m_p.setBrush(Qt::NoBrush);
    }
    QList<QLineF> segments;
    segments.reserve(plot.segments.size());
    for (const QLineF& s : plot.segments)
        segments.append(QLineF(s.x1() / m_tpp, s.y1() / m_tpp, s.x2() / m_tpp, s.y2() / m_tpp));
    m_p.setPen(QPen(c, 0));
    m_p.drawLines(segments.constData(), static_cast<int>(segments.size()));
}

// The squares and segments linePlot gives, to the same pixels as going through its lists, without building them:
// fifteen thousand points a pass make the lists and the general rectangle mapping cost more than the writes.
void ChartRenderer::rasterSeriesLine(const QList<double>& values, const ChartGeometry& g, bool plotPoints) {
    const double sx = m_toDevice.m11();
    const double sy = m_toDevice.m22();
    const double dx = m_toDevice.dx();
    const double dy = m_toDevice.dy();
    std::int64_t previousX = 0;
    std::int64_t previousY = 0;
    forEachPoint(values, g, [&](double x, double y, bool joined) {
        if (plotPoints) {
            // As fillRect and the painter's mapping of it: at least a pixel, then scaled.
            const double left = x / m_tpp;
            const double top = y / m_tpp;
            const double width = std::max((x + 2 * PointHalf) / m_tpp - left, 1.0) * sx;
            const double height = std::max((y + 2 * PointHalf) / m_tpp - top, 1.0) * sy;
            const double deviceLeft = left * sx + dx;
            const double deviceTop = top * sy + dy;
            m_raster->fillRect(int(PixelRaster::pixelOf(deviceLeft + 0.5)), int(PixelRaster::pixelOf(deviceTop + 0.5)),
                               int(PixelRaster::pixelOf(deviceLeft + width + 0.5)),
                               int(PixelRaster::pixelOf(deviceTop + height + 0.5)));
        }
        const std::int64_t centreX = PixelRaster::pixelOf((x + PointHalf) / m_tpp * sx + dx);
        const std::int64_t centreY = PixelRaster::pixelOf((y + PointHalf) / m_tpp * sy + dy);
        if (joined)
            m_raster->line(previousX, previousY, centreX, centreY);
        previousX = centreX;
        previousY = centreY;
    });
}

QColor ChartRenderer::colour(std::int32_t stored) const {
    return ChartColours::toQColor(stored, m_palette);
}

ChartGeometry ChartRenderer::draw(ChartProperties& props, const SeriesSlots& seriesSlots, const ChartData& data,
                                  QSizeF surface) {
    m_p.fillRect(QRectF(QPointF(0, 0), surface / m_tpp), colour(props.BackColor));
    if (m_labels)
        m_labels->beginPass();
    useFont(props.Font);
    double right = surface.width() - Margin;
    double top = 0;
    if (!props.Title.isEmpty())
        drawTitle(props, surface.width(), top);
    const int seriesCount = std::min<int>(data.seriesCount(), SeriesSlots::Count);
    if (props.DisplayLegend)
        drawLegend(seriesSlots, seriesCount, surface, colour(props.ForeColor), right);
    return drawPlot(props, seriesSlots, data, surface, top, right);
}

void ChartRenderer::drawTitle(ChartProperties& props, double width, double& top) {
    useFont(props.TitleFont);
    text((width - textWidth(props.Title)) / 2, 0, props.Title, colour(props.ForeColor));
    top = textHeight();
    useFont(props.Font);
}

void ChartRenderer::drawLegend(const SeriesSlots& seriesSlots, int seriesCount, QSizeF surface, const QColor& fore,
                               double& right) {
    double widest = 0;
    for (int s = 0; s < seriesCount; ++s)
        widest = std::max(widest, textWidth(seriesSlots.legend[s]) + 180);
    const double a = surface.width() - widest;
    right = a - 180;
    const double h = textHeight();
    double y = (surface.height() - (seriesCount + 2) * (h + 120)) / 2;
    for (int s = 0; s < seriesCount; ++s) {
        y += h;
        const double middle = y + h / 2;
        fill(a, middle - 30, a + 60, middle + 30, colour(seriesSlots.colour[s]));
        text(a + 120, y, seriesSlots.legend[s], fore);
        y += h;
    }
}

ChartGeometry ChartRenderer::drawPlot(ChartProperties& props, const SeriesSlots& seriesSlots, const ChartData& data,
                                      QSizeF surface, double top, double right) {
    ChartGeometry g;
    const int n = data.points();
    if (n == 0)
        return g; // nothing registered yet
    const int seriesCount = std::min<int>(data.seriesCount(), SeriesSlots::Count);

    std::vector<std::vector<double>> values;
    values.reserve(std::size_t(seriesCount));
    for (int r = 0; r < seriesCount; ++r)
        values.emplace_back(data.series[r].begin(), data.series[r].end());
    const ChartScale::Range range =
        ChartScale::fitValues(values, props.AutoScale, ChartScale::Range{props.LowScale, props.HighScale});
    props.LowScale = range.low;
    props.HighScale = range.high;

    const double h = textHeight();
    g.textHeight = h;
    g.top = top;
    g.right = right;
    g.left = Margin;
    g.bottom = std::round(surface.height() - 2 * h);
    const double rows = (g.bottom - g.top) / (2 * h);
    g.axis = ChartScale::axisFor(range, rows);
    props.HighScale = g.axis.high;
    props.VerticalTickInterval = g.axis.tick;
    if (g.bottom <= g.top || g.right <= g.left)
        return g; // no room to plot

    const std::vector<double> ticks = ChartScale::tickValues(g.axis);
    for (double v : ticks)
        g.left = std::max(g.left, textWidth(Numbers::doubleText(v)) + Margin);
    g.left = std::max(g.left, textWidth(data.labels.value(0)) / 2 + 60);
    g.plotted = true;

    const QColor fore = colour(props.ForeColor);
    const QColor grid = colour(props.GridColor);
    for (double v : ticks) {
        const double y = roundEven(ChartScale::valueY(g.top, g.bottom, g.axis, v));
        if (props.HorisontalGrid)
            line(g.left, y, g.right, y, grid);
        else
            line(g.left, y, g.left + TickLength, y, fore);
        const QString label = Numbers::doubleText(v);
        text(g.left - 60 - textWidth(label), y - h / 2, label, fore);
    }

    const int step = std::max(1, roundEven(props.HorizontalTickFrequency));
    for (int j = 0; j < n; j += step) {
        const double x = roundEven(ChartScale::pointX(g.left, g.right, n, j));
        if (props.VerticalGrid)
            line(x, g.top, x, g.bottom, grid);
        else
            line(x, g.bottom, x, g.bottom - TickLength, fore);
        const QString& label = data.labels[j];
        text(x - textWidth(label) / 2, g.bottom + h / 2, label, fore);
    }

    m_p.setPen(QPen(fore, 0));
    m_p.setBrush(Qt::NoBrush);
    m_p.drawRect(QRectF(QPointF(g.left / m_tpp, g.top / m_tpp), QPointF(g.right / m_tpp, g.bottom / m_tpp)));

    for (int r = 0; r < seriesCount; ++r) {
        const QColor c = colour(seriesSlots.colour[r]);
        const QList<double>& column = data.series[r];
        if (props.ChartType == 1) {
            drawSeriesLine(column, g, props.PlotPoints, c);
        } else {
            double w = roundEven((g.right - g.left - 60) / (double(seriesCount) * n) - 30);
            if (w <= 15)
                w = 30;
            for (int j = 0; j < n && j < column.size(); ++j) {
                if (ChartScale::isGap(column[j]))
                    continue;
                const double y = ChartScale::valueY(g.top, g.bottom, g.axis, column[j]) - PointHalf;
                const double x = roundEven(g.left + (g.right - g.left) / n * j - PointHalf) + r * (w + 30) + 30;
                plotFill(x, y, x + w, g.bottom - PointHalf, c);
            }
        }
    }
    return g;
}

LinePlot ChartRenderer::linePlot(const QList<double>& values, const ChartGeometry& g) {
    LinePlot plot;
    QPointF previous;
    forEachPoint(values, g, [&](double x, double y, bool joined) {
        plot.points.append(QPointF(x, y));
        const QPointF centre(x + PointHalf, y + PointHalf);
        if (joined)
            plot.segments.append(QLineF(previous, centre));
        previous = centre;
    });
    return plot;
}
