#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <array>

struct Options;
class QPainter;

// StatusBar1: the owner-drawn strip at the bottom of the main window. Panels 1..7 from left to right; panel 7
// holds the status lamp. Lives on the UI thread.
class StatusStrip : public QWidget {
    Q_OBJECT
public:
    struct Panel {
        int width = 0;
        QString text;
        int left = 0;
        bool on = true;
    };
    static constexpr int PanelCount = 7;

    explicit StatusStrip(QWidget* parent = nullptr);

    // Texts and widths from the options; the lamp goes out when monitoring is off.
    void UpdateStatusBar(const Options& options, bool monitoringOn);
    void PaintStatusBar();
    // "Green", "Red"; anything else puts the lamp out.
    void SetLamp(const QString& colour);
    QString lampColour() const { return m_lampColour; }

    // Panel 1: what the program is busy with (the retries of the adapter's start); empty clears it.
    void setActivityText(const QString& text);
    QString activityText() const { return m_panels[0].text; }
    // Panel 1 while it shows no activity: the MQTT connection's state; empty when MQTT is off.
    void setConnectionText(const QString& text);
    QString connectionText() const { return m_connectionText; }

    // The text of panel 2 for the options' adapter; previous is kept for a type without a name.
    static QString adapterText(const Options& options, const QString& previous = QString());

    // The size grip is drawn only while the window is in its normal state.
    void setWindowNormal(bool normal);
    bool sizeGripShown() const { return m_windowNormal; }

    const Panel& panel(int i) const { return m_panels.at(i - 1); }
    void setAllPanelsOn();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void layoutPanels();
    QRect lampRect() const;
    void drawLamp(QPainter& p);
    QRect gripRect() const;
    void updateAccessibleTexts();

    std::array<Panel, PanelCount> m_panels{};
    QString m_lampColour;
    // The lamp's pictures by state, drawn once.
    std::array<QPixmap, 3> m_lamps;
    QString m_connectionText;
    bool m_windowNormal = true;
    // PictLamp: an unpainted child over panel 7 that gives the lamp's state to assistive technology.
    QWidget* m_lampProxy = nullptr;
    // A drag of the size grip where the window system cannot resize the window itself.
    bool m_gripDragging = false;
    QPoint m_gripStart;
    QSize m_sizeAtGripStart;
};
