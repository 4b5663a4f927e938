#pragma once

#include <QWidget>

// picDivider: the bar between the table and the chart. It is dragged on its own; the window lays the other
// panes out when the button is released.
class SplitterBar : public QWidget {
    Q_OBJECT
public:
    explicit SplitterBar(QWidget* parent = nullptr);

    // The top in twips of the parent's client area; the window owns the value.
    int topTwips() const { return m_topTwips; }
    void setTopTwips(int top) { m_topTwips = top; }
    bool dragging() const { return m_dragging; }

signals:
    void dragFinished();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_topTwips = 0;
    bool m_dragging = false;
};
