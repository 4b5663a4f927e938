#pragma once

#include "RecordingTrayBackend.h"
#include "TrayController.h"
#include "WindowFixture.h"

#include <QImage>
#include <QStringList>

// A main window with the tray form on a recording notification area, created in the program's order: the tray
// before the window's load.
struct TrayFixture : WindowFixture {
    RecordingTrayBackend* backend = nullptr;
    std::unique_ptr<TrayController> tray;

    MainWindow& openWithTray(bool trayAvailable = true) {
        auto recording = std::make_unique<RecordingTrayBackend>();
        backend = recording.get();
        backend->available = trayAvailable;
        return openWithBackend(std::move(recording));
    }

    MainWindow& openWithBackend(std::unique_ptr<TrayBackend> trayBackend) {
        window =
            std::make_unique<MainWindow>(MainWindow::Context{options, devices, objects, home.store, host, dialogs});
        tray = std::make_unique<TrayController>(
            TrayController::Context{options, devices, objects, host, *window, false}, std::move(trayBackend));
        window->load();
        return *window;
    }

    ~TrayFixture() { tray.reset(); }
};

// An expected 16 x 16 picture: "#" the foreground colour, "." the background.
inline QImage artImage(const QStringList& rows, QRgb fore, QRgb back) {
    QImage image(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, rows.at(y).at(x) == QLatin1Char('#') ? fore : back);
    return image;
}

// The first pixel where two pictures differ, for a readable failure.
inline QString firstDifference(const QImage& actual, const QImage& expected) {
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != e.size())
        return QStringLiteral("size %1x%2").arg(a.width()).arg(a.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != e.pixel(x, y))
                return QStringLiteral("pixel (%1, %2): %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(e.pixel(x, y), 8, 16);
    return QString();
}
