#pragma once

#include <QRgb>
#include <QtGlobal>

#include <cstdint>

class QImage;
class QRectF;

// Writes one opaque colour straight into the pixels of a 32-bit image, without antialiasing and clipped to the
// image: filled rectangles, one-pixel lines and straight runs. Coordinates are device pixels. Going through
// QPainter costs hundreds of instructions for each two-by-two square or one-pixel step, which a chart of many
// thousand marks cannot afford. The image must outlive the raster and not be resized or detached while in use.
class PixelRaster {
public:
    // The formats whose pixels are one 32-bit word in which an opaque colour is 0xffRRGGBB.
    static bool suits(const QImage& image);

    explicit PixelRaster(QImage& image);

    void setColour(QRgb colour) { m_colour = colour | 0xff000000u; }

    // Fills the columns x0 .. x1 - 1 of the rows y0 .. y1 - 1; nothing when either range is empty.
    void fillRect(int x0, int y0, int x1, int y1);
    // The pixels QPainter's fillRect covers of a rectangle in device pixels without antialiasing: each edge moves
    // to the nearest pixel edge, halves rounded up.
    void fillArea(const QRectF& r);
    // Row y from column x0 to column x1, both included, in either order.
    void horizontalLine(int x0, int x1, int y);
    // Column x from row y0 to row y1, both included, in either order.
    void verticalLine(int x, int y0, int y1);
    // A line one pixel wide from (x0, y0) to (x1, y1), both ends set, one pixel per step along its longer axis.
    // The same pixels whichever end it starts from.
    void line(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);

    // A device coordinate as the whole pixel it falls in, held where the arithmetic cannot overflow however far
    // off the image a value lies.
    static std::int64_t pixelOf(double v);

private:
    quint32* row(int y) const { return reinterpret_cast<quint32*>(m_bits + qsizetype(y) * m_stride); }

    uchar* m_bits = nullptr;
    qsizetype m_stride = 0;
    int m_width = 0;
    int m_height = 0;
    quint32 m_colour = 0xff000000u;
};
