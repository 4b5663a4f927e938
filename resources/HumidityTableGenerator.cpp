// Writes humid_e.dat for the build, which bundles it into the programs.
#include "SaturationPressure.h"

#include <QString>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: orvalis-humid-gen FILE\n", stderr);
        return 2;
    }
    QString error;
    if (!SaturationPressure::writeHumidityTable(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "orvalis-humid-gen: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
