#pragma once

#include <QByteArray>
#include <QString>

// Saturation vapour pressure over liquid water, the content of humid_e.dat.
namespace SaturationPressure {

// hPa at t °C: the IAPWS equation of Wagner and Pruss (1993) from the triple point (0.01 °C) up, the equation of
// Murphy and Koop (2005) for supercooled water below it.
double overWaterHpa(double celsius);
// The two equations on their own, hPa.
double wagnerPrussHpa(double celsius);
double murphyKoopHpa(double celsius);

// The table's range and step: -55.0 °C to 125.0 °C at 0.1 °C, 1801 records of two little-endian float32
// (temperature, pressure in hPa).
constexpr int FirstDeciCelsius = -550;
constexpr int LastDeciCelsius = 1250;
QByteArray humidityTableContent();
// Writes the table to a file, atomically; false with a reason when it cannot.
bool writeHumidityTable(const QString& path, QString* error = nullptr);

} // namespace SaturationPressure
