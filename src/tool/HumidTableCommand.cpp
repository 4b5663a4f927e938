// orvalis-tool humid-table FILE: writes the saturation vapour pressure table the psychrometer reads.
#include "SaturationPressure.h"
#include "ToolCommand.h"

#include <QTextStream>

namespace {

int run(const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
        out << "Usage: orvalis-tool humid-table FILE\n\n"
               "Writes humid_e.dat: saturation vapour pressure over liquid water in hPa from -55.0 to 125.0 \u00b0C\n"
               "in 0.1 \u00b0C steps (IAPWS, Wagner and Pruss 1993, from 0.01 \u00b0C up; Murphy and Koop 2005 "
               "below),\n"
               "each record two little-endian float32: temperature, pressure.\n";
        return 0;
    }
    if (arguments.size() != 1) {
        err << "orvalis-tool humid-table: expected one FILE (see --help)\n";
        return 2;
    }
    QString error;
    if (!SaturationPressure::writeHumidityTable(arguments.first(), &error)) {
        err << "orvalis-tool humid-table: cannot write " << arguments.first() << ": " << error << '\n';
        return 1;
    }
    return 0;
}

const ToolCommandRegistration registration({QStringLiteral("humid-table"),
                                            QStringLiteral("write the humidity table humid_e.dat"), run});

} // namespace
