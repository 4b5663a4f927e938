#include "ChartColours.h"
#include "ChartRenderer.h"
#include "LabelCache.h"
#include "PixelRaster.h"
#include "tst_chart.h"

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr QRgb White = 0xffffffffu;
constexpr QRgb Ink = 0xff102030u;
constexpr int Border = 4;

// An image of w x h pixels that shares its rows with a larger one, so a write outside it shows in the border.
struct GuardedImage {
    QImage outer;
    QImage inner;
    GuardedImage(int w, int h)
        : outer(w + 2 * Border, h + 2 * Border, QImage::Format_RGB32) {
        outer.fill(White);
        inner = QImage(outer.bits() + Border * outer.bytesPerLine() + Border * 4, w, h, outer.bytesPerLine(),
                       QImage::Format_RGB32);
    }
    bool borderUntouched() const {
        for (int y = 0; y < outer.height(); ++y)
            for (int x = 0; x < outer.width(); ++x) {
                const bool inside =
                    x >= Border && y >= Border && x < outer.width() - Border && y < outer.height() - Border;
                if (!inside && outer.pixel(x, y) != White)
                    return false;
            }
        return true;
    }
};

std::vector<QPoint> pixelsOf(const QImage& image, QRgb colour) {
    std::vector<QPoint> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                found.emplace_back(x, y);
    return found;
}

bool hasNear(const QImage& image, QPoint at, QRgb colour) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (image.rect().contains(p) && image.pixel(p) == colour)
                return true;
        }
    return false;
}

// Every pixel of colour in a lies within one pixel of a pixel of that colour in b; the names say where it failed.
QString firstFar(const QImage& a, const QImage& b, QRgb colour) {
    for (const QPoint& p : pixelsOf(a, colour))
        if (!hasNear(b, p, colour))
            return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
    return {};
}

// A chart of three series with gaps, a title, a legend and both grids. The series lie apart, so none covers
// another's pixels.
struct ChartCase {
    ChartProperties props;
    ChartData data;
    SeriesSlots seriesSlots;

    explicit ChartCase(int points, int firstLabel = 0) {
        props.ChartType = 1;
        props.PlotPoints = true;
        props.AutoScale = true;
        props.BackColor = 16774388;
        props.ForeColor = 0;
        props.GridColor = ChartColours::paletteColour(8);
        props.HorisontalGrid = true;
        props.VerticalGrid = true;
        props.Title = QStringLiteral("Температура");
        props.DisplayLegend = true;
        props.HorizontalTickFrequency = 10;
        for (int j = 0; j < points; ++j)
            data.labels << QStringLiteral("10:%1").arg(firstLabel + j, 4, 10, QLatin1Char('0'));
        for (int r = 0; r < 3; ++r) {
            QList<double> values;
            for (int j = 0; j < points; ++j)
                values << ((j + 7 * r) % 23 == 0 ? -500.0 : 20.0 + 12 * r + 4.0 * std::sin(j * 0.37 + r));
            data.series << values;
            seriesSlots.colour[std::size_t(r)] = ChartColours::paletteColour(9 + r);
            seriesSlots.legend[std::size_t(r)] = QStringLiteral("Sensor %1").arg(r + 1);
        }
    }

    // Drawn on a 32-bit image of the given device pixel ratio; the hook may set up the painter first.
    QImage draw(double ratio, LabelCache* labels = nullptr, const std::function<void(QPainter&)>& setUp = {},
                const QPalette& palette = QPalette()) const {
        const QSize size(560, 380);
        QImage image(size * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        QPainter p(&image);
        if (setUp)
            setUp(p);
        ChartProperties copy = props;
        ChartRenderer(p, 15.0, palette, labels)
            .draw(copy, seriesSlots, data, QSizeF(size.width() * 15.0, size.height() * 15.0));
        return image;
    }
};

// A clip as large as the image changes no pixel but takes the painter off the fast path.
void clipWhole(QPainter& p) {
    p.setClipRect(QRect(0, 0, 10000, 10000));
}

} // namespace

void ChartRasterTest::segments_data() {
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::newRow("horizontal") << QPointF(3.2, 10.7) << QPointF(30.4, 10.7);
    QTest::newRow("vertical") << QPointF(12.5, 2.1) << QPointF(12.5, 27.9);
    QTest::newRow("shallow") << QPointF(2.3, 4.6) << QPointF(33.8, 14.2);
    QTest::newRow("shallow falling") << QPointF(2.3, 24.6) << QPointF(33.8, 14.2);
    QTest::newRow("steep") << QPointF(10.1, 1.5) << QPointF(16.9, 28.4);
    QTest::newRow("steep falling") << QPointF(20.1, 28.5) << QPointF(13.9, 1.4);
    QTest::newRow("diagonal") << QPointF(4.5, 4.5) << QPointF(24.5, 24.5);
    QTest::newRow("short") << QPointF(7.2, 7.9) << QPointF(8.6, 8.1);
    QTest::newRow("single point") << QPointF(9.4, 9.6) << QPointF(9.4, 9.6);
    QTest::newRow("through the left edge") << QPointF(-20.5, 3.5) << QPointF(15.5, 20.5);
    QTest::newRow("across the whole image") << QPointF(-3000.5, -100.2) << QPointF(3000.5, 130.7);
    QTest::newRow("steep past top and bottom") << QPointF(14.3, -5000.0) << QPointF(19.7, 5000.0);
    QTest::newRow("wholly outside") << QPointF(-50.0, 5.0) << QPointF(-10.0, 25.0);
}

// Lines land within a pixel of QPainter's own one-pixel lines, end points set, the same pixels either way round,
// nothing written outside the image.
void ChartRasterTest::segments() {
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    const int w = 36;
    const int h = 30;
    const auto rasterLine = [&](QPointF a, QPointF b) {
        auto guarded = std::make_unique<GuardedImage>(w, h);
        PixelRaster raster(guarded->inner);
        raster.setColour(Ink);
        raster.line(PixelRaster::pixelOf(a.x()), PixelRaster::pixelOf(a.y()), PixelRaster::pixelOf(b.x()),
                    PixelRaster::pixelOf(b.y()));
        return guarded;
    };
    const auto forward = rasterLine(from, to);
    const auto backward = rasterLine(to, from);
    QVERIFY(forward->borderUntouched());
    QVERIFY(backward->borderUntouched());
    QVERIFY(forward->inner == backward->inner);

    const QPoint a(int(std::floor(from.x())), int(std::floor(from.y())));
    const QPoint b(int(std::floor(to.x())), int(std::floor(to.y())));
    for (const QPoint& end : {a, b})
        if (forward->inner.rect().contains(end))
            QCOMPARE(forward->inner.pixel(end), Ink);
    // One pixel per step along the longer axis: no gap, no doubled step.
    if (forward->inner.rect().contains(a) && forward->inner.rect().contains(b))
        QCOMPARE(pixelsOf(forward->inner, Ink).size(),
                 std::size_t(std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())) + 1));

    QImage painted(w, h, QImage::Format_RGB32);
    painted.fill(White);
    {
        QPainter p(&painted);
        p.setPen(QPen(QColor(Ink), 0));
        p.drawLine(from, to);
    }
    QCOMPARE(firstFar(forward->inner, painted, Ink), QString());
    QCOMPARE(firstFar(painted, forward->inner, Ink), QString());
}

void ChartRasterTest::straightRuns() {
    GuardedImage g(20, 10);
    PixelRaster raster(g.inner);
    raster.setColour(Ink);
    raster.horizontalLine(15, -3, 2);
    raster.verticalLine(4, 30, 6);
    raster.horizontalLine(-5, 40, -1); // above the image
    raster.verticalLine(20, 0, 9);     // right of it
    QVERIFY(g.borderUntouched());
    for (int x = 0; x < 20; ++x)
        QCOMPARE(g.inner.pixel(x, 2) == Ink, x <= 15);
    for (int y = 0; y < 10; ++y)
        QCOMPARE(g.inner.pixel(4, y) == Ink, y >= 6 || y == 2);
    QCOMPARE(pixelsOf(g.inner, Ink).size(), std::size_t(16 + 4));
}

void ChartRasterTest::marks_data() {
    QTest::addColumn<QRectF>("rect"); // in the painter's pixels
    QTest::addColumn<double>("ratio");
    // A mark is 2 px at 15 twips per pixel; its corner falls on any fifteenth of a pixel.
    for (double ratio : {1.0, 2.0}) {
        const QByteArray r = ratio == 1.0 ? " 1x" : " 2x";
        QTest::newRow("whole pixels" + r) << QRectF(5, 6, 2, 2) << ratio;
        QTest::newRow("thirds" + r) << QRectF(5 + 1.0 / 3, 6 + 2.0 / 3, 2, 2) << ratio;
        QTest::newRow("just under a half" + r) << QRectF(5 + 7.0 / 15, 6 + 7.0 / 15, 2, 2) << ratio;
        QTest::newRow("exactly a half" + r) << QRectF(5.5, 6.5, 2, 2) << ratio;
        QTest::newRow("just over a half" + r) << QRectF(5 + 8.0 / 15, 6 + 8.0 / 15, 2, 2) << ratio;
        QTest::newRow("three pixels at 10 twips" + r) << QRectF(7.3, 2.9, 3, 3) << ratio;
        QTest::newRow("bar" + r) << QRectF(3.4, 4.6, 4.2, 12.49) << ratio;
        QTest::newRow("over the top-left corner" + r) << QRectF(-1.2, -0.6, 2, 2) << ratio;
        QTest::newRow("over the bottom-right corner" + r) << QRectF(19.4, 15.5, 2, 2) << ratio;
        QTest::newRow("outside" + r) << QRectF(-4, 8, 2, 2) << ratio;
        QTest::newRow("far outside" + r) << QRectF(-1e12, 1e12, 2, 2) << ratio;
    }
}

// Squares and bars cover exactly the pixels QPainter's fillRect covers, scaled with the device pixel ratio.
void ChartRasterTest::marks() {
    QFETCH(QRectF, rect);
    QFETCH(double, ratio);
    const QSize size(20, 16);
    GuardedImage g(size.width() * int(ratio), size.height() * int(ratio));
    PixelRaster raster(g.inner);
    raster.setColour(Ink);
    raster.fillArea(QRectF(rect.topLeft() * ratio, rect.size() * ratio));
    QVERIFY(g.borderUntouched());

    QImage painted(size * ratio, QImage::Format_RGB32);
    painted.setDevicePixelRatio(ratio);
    painted.fill(White);
    {
        QPainter p(&painted);
        p.fillRect(rect, QColor(Ink));
    }
    painted.setDevicePixelRatio(1);
    QVERIFY(g.inner.copy() == painted);
}

void ChartRasterTest::wholeChart_data() {
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("chartType");
    QTest::addColumn<bool>("isolated"); // every other value a gap: squares without segments
    QTest::newRow("lines 1x") << 1.0 << 1 << false;
    QTest::newRow("lines 2x") << 2.0 << 1 << false;
    QTest::newRow("squares only 1x") << 1.0 << 1 << true;
    QTest::newRow("squares only 2x") << 2.0 << 1 << true;
    QTest::newRow("bars 1x") << 1.0 << 0 << false;
}

// The fast path draws the chart QPainter draws: the same picture but for pixels along the segments, each within a
// pixel of one of its colour in the other picture.
void ChartRasterTest::wholeChart() {
    QFETCH(double, ratio);
    QFETCH(int, chartType);
    QFETCH(bool, isolated);
    ChartCase c(120);
    c.props.ChartType = std::int16_t(chartType);
    if (isolated)
        for (QList<double>& values : c.data.series)
            for (qsizetype j = 1; j < values.size(); j += 2)
                values[j] = -500.0;
    const QImage fast = c.draw(ratio);
    const QImage painted = c.draw(ratio, nullptr, clipWhole);
    const QPalette palette;
    std::vector<QRgb> seriesColours;
    for (int r = 0; r < 3; ++r)
        seriesColours.push_back(ChartColours::toQColor(c.seriesSlots.colour[std::size_t(r)], palette).rgb());
    const auto isSeries = [&](QRgb v) {
        return std::find(seriesColours.begin(), seriesColours.end(), v) != seriesColours.end();
    };
    int differing = 0;
    for (int y = 0; y < fast.height(); ++y)
        for (int x = 0; x < fast.width(); ++x) {
            const QRgb a = fast.pixel(x, y);
            const QRgb b = painted.pixel(x, y);
            if (a == b)
                continue;
            ++differing;
            const QString where = QStringLiteral("(%1, %2)").arg(x).arg(y);
            QVERIFY2(isSeries(a) || isSeries(b), qPrintable(where));
            if (isSeries(a))
                QVERIFY2(hasNear(painted, QPoint(x, y), a), qPrintable(where));
            if (isSeries(b))
                QVERIFY2(hasNear(fast, QPoint(x, y), b), qPrintable(where));
        }
    // Both drew a plot: the series' own colours are there.
    for (QRgb colour : seriesColours)
        QVERIFY(!pixelsOf(fast, colour).empty());
    // Squares and bars fill exactly what QPainter fills.
    if (chartType == 0 || isolated)
        QCOMPARE(differing, 0);
}

// A colour that is not opaque needs blending: the chart then draws through QPainter, pixel for pixel.
void ChartRasterTest::translucentColourFallsBack() {
    ChartCase c(60);
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(200, 0, 0, 128));
    for (int r = 0; r < 3; ++r)
        c.seriesSlots.colour[std::size_t(r)] = std::int32_t(0x80000005u); // the palette's base colour
    c.props.GridColor = std::int32_t(0x80000005u);
    const QImage fast = c.draw(1.0, nullptr, {}, palette);
    const QImage painted = c.draw(1.0, nullptr, clipWhole, palette);
    QVERIFY(fast == painted);
    // Written straight, the colour would show unblended.
    QVERIFY(pixelsOf(fast, QColor(200, 0, 0).rgb()).empty());
}

// Labels drawn from the cache land on the pixels drawing them fresh covers, on the first pass and on later ones,
// and the cache stays within its capacity while time labels move on.
void ChartRasterTest::labelCache() {
    LabelCache cache(64);
    for (int pass = 0; pass < 40; ++pass) {
        ChartCase c(90, pass); // every label moves on by one point per pass
        // The same text in a larger font: its own layout and width, centred by that width.
        c.props.Title = QStringLiteral("10:0040");
        c.props.TitleFont.setPointSize(c.props.Font.pointSize() + 6);
        const QImage cached = c.draw(1.0, &cache);
        QVERIFY(cache.size() <= cache.capacity());
        if (pass == 0 || pass == 1 || pass == 39) {
            const QImage fresh = c.draw(1.0);
            QVERIFY2(cached == fresh, qPrintable(QStringLiteral("pass %1").arg(pass)));
        }
    }
}
