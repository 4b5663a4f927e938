#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

// The start-up picture: borderless, centred, above other windows and shown without taking the focus. It closes
// itself two seconds after it is shown, or at once on a click on it or a key press while it has the focus.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int WidthTwips = 4200;
    static constexpr int HeightTwips = 2055;
    static constexpr int LifetimeMs = 2000;

    explicit SplashScreen(QWidget* parent = nullptr);

    // Shows it in the middle of the screen and starts its time.
    void showCentred();
    // Runs from the first showing until the splash closes itself.
    const QTimer& closeTimer() const { return m_timer; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QTimer m_timer;
    bool m_started = false;
};
