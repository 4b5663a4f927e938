#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

// The tray's four state pictures, drawn in code at 16 x 16: "DS1820" (monitoring), "DS1820OFF" (idle),
// "SensorError" (no valid value) and "SensorOFF" (the shown device is switched off).
class TrayPictures {
public:
    static QStringList names();
    // A null image for an unknown name.
    static QImage image(const QString& name);
    static QIcon icon(const QString& name);
};
