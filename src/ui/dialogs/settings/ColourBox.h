#pragma once

#include <QAbstractButton>
#include <QColor>

// One of the sixteen colour boxes of the tray settings: a left click (or Space) picks it for the digits, any
// other button (or Shift+Space, or the menu key) for the background. A button, so the keyboard and assistive
// tools reach it like any other. Disabled, it shows the dialog's background instead of its colour.
class ColourBox : public QAbstractButton {
    Q_OBJECT
public:
    ColourBox(const QColor& colour, int index, QWidget* parent = nullptr);

    QColor colour() const { return m_colour; }
    // The colour as the options keep it: red in the low byte (0x00BBGGRR).
    std::int32_t storedColour() const;

    // The sixteen colours, left to right.
    static const QList<QColor>& colours();

signals:
    void foreChosen(std::int32_t colour);
    void backChosen(std::int32_t colour);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};
