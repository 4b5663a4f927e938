#include "SaturationPressure.h"

#include "AtomicFile.h"
#include "ByteWriter.h"

#include <cmath>

namespace SaturationPressure {

namespace {
constexpr double KelvinOffset = 273.15;
constexpr double TriplePointCelsius = 0.01;
} // namespace

double wagnerPrussHpa(double celsius) {
    // Critical point of water and the coefficients of the saturation-pressure equation.
    constexpr double Tc = 647.096;     // K
    constexpr double pcHpa = 220640.0; // 22.064 MPa
    constexpr double a1 = -7.85951783, a2 = 1.84408259, a3 = -11.7866497, a4 = 22.6807411, a5 = -15.9618719,
                     a6 = 1.80122502;
    const double T = celsius + KelvinOffset;
    const double th = 1.0 - T / Tc;
    const double sum = a1 * th + a2 * std::pow(th, 1.5) + a3 * std::pow(th, 3) + a4 * std::pow(th, 3.5) +
                       a5 * std::pow(th, 4) + a6 * std::pow(th, 7.5);
    return pcHpa * std::exp(Tc / T * sum);
}

double murphyKoopHpa(double celsius) {
    const double T = celsius + KelvinOffset;
    const double lnPa = 54.842763 - 6763.22 / T - 4.210 * std::log(T) + 0.000367 * T +
                        std::tanh(0.0415 * (T - 218.8)) * (53.878 - 1331.22 / T - 9.44523 * std::log(T) + 0.014025 * T);
    return std::exp(lnPa) / 100.0;
}

double overWaterHpa(double celsius) {
    return celsius >= TriplePointCelsius ? wagnerPrussHpa(celsius) : murphyKoopHpa(celsius);
}

QByteArray humidityTableContent() {
    ByteWriter out;
    for (int d = FirstDeciCelsius; d <= LastDeciCelsius; ++d) {
        const double t = d / 10.0;
        out.float32(static_cast<float>(t));
        out.float32(static_cast<float>(overWaterHpa(t)));
    }
    return out.take();
}

bool writeHumidityTable(const QString& path, QString* error) {
    return AtomicFile::write(path, humidityTableContent(), error);
}

} // namespace SaturationPressure
