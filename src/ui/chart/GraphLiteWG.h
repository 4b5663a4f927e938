#pragma once

#include "ChartProperties.h"
#include "ChartRenderer.h"
#include "LabelCache.h"

#include <QFrame>
#include <QImage>

class Prompts;

// The program's chart control: up to 16 series over a shared row of category labels, as lines or grouped bars,
// with title, legend, grids and an automatic or fixed value scale, drawn in twips. The host sets properties, the
// series options and the data, and nothing shows until it calls Refresh. A refresh while the control cannot be
// seen (hidden, minimised, no size) only marks the picture stale; it is drawn when the control shows again, so a
// hidden chart costs nothing. UI thread only.
class GraphLiteWG : public QFrame {
    Q_OBJECT
public:
    explicit GraphLiteWG(QWidget* parent = nullptr);

    // Where the series-limit message goes; without prompts the call is refused silently.
    void setPrompts(Prompts* prompts) { m_prompts = prompts; }

    // Properties take effect at the next Refresh; reading returns the value last set or written back by a plot.
    ChartProperties& properties() { return m_props; }
    const ChartProperties& properties() const { return m_props; }
    // BorderStyle 1 draws a single sunken border round the surface.
    void setBorderStyle(std::int16_t style);

    // Legend text and colour of series index (0..15); an empty legend or a colour of -1 leaves that part as it
    // was. Index 16 or more is refused with a message.
    void SetSeriesOptions(int index, std::int32_t colour, const QString& legend);
    // Copies the table as the data to draw; every slot 0..S without a colour takes the palette colour of its number.
    void RegisterData(const GraphTable& table);
    // Clears the surface and draws title, legend and plot.
    void Refresh();

    const SeriesSlots& seriesSlots() const { return m_slots; }
    // The registered table as the plot reads it; converted on first use after each RegisterData.
    const ChartData& data() const;
    // The geometry of the last drawn plot, in twips.
    const ChartGeometry& plotGeometry() const { return m_geometry; }
    // How many times the picture was drawn; each costs a pass over the whole data.
    int drawCount() const { return m_drawCount; }

    static QString tooManySeriesMessage();

signals:
    // The surface's own events, for the host. shift: 1 Shift, 2 Ctrl, 4 Alt; button: 1 left, 2 right, 4 middle;
    // x and y in twips.
    void Click();
    void DblClick();
    void KeyDown(int keyCode, int shift);
    void KeyPress(int key);
    void KeyUp(int keyCode, int shift);
    void MouseDown(int button, int shift, double x, double y);
    void MouseMove(int button, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool canDraw() const;
    void render();
    double twipsPerPixel() const;
    void mouseEvent(QMouseEvent* event, void (GraphLiteWG::*signal)(int, int, double, double));

    ChartProperties m_props;
    SeriesSlots m_slots;
    // The table as registered (a shared copy) and its numbers, converted only when a plot needs them.
    GraphTable m_table;
    mutable ChartData m_data;
    mutable bool m_converted = true;
    // m_table is the converted table moved on by one point: only its newest point needs converting.
    mutable bool m_movedOn = false;
    ChartGeometry m_geometry;
    Prompts* m_prompts = nullptr;
    // An image rather than a pixmap: the renderer writes the plot's marks and lines straight into its pixels.
    QImage m_picture;
    LabelCache m_labels;
    bool m_refreshed = false; // Refresh was called at least once
    bool m_stale = false;     // a refresh came while the control could not be seen
    int m_drawCount = 0;
};
