#pragma once

#include <QWidget>

// GraphLiteWG1's place in the layout until the chart control takes it: an empty plot area with its grid.
class ChartPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit ChartPlaceholder(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
