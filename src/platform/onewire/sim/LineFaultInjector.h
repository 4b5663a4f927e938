#pragma once

#include "SimulatedLine.h"

#include <QSet>
#include <QString>

#include <memory>

namespace onewire {

// Faults of a simulated line changed while it runs, by commands of one line of text each:
//   crc RATE                     every present thermometer corrupts a scratchpad read at this rate (0: none)
//   vanish ROM / return ROM      the thermometer stops answering anything / answers again
//   line none|no_presence|short_circuit
//   clock MS                     a line on a ManualClock moves on to MS ms of its client's clock (never back); a
//                                line on its own clock ignores it
// Used by the fault soak of orvalis-tool monitor and by linesim's control channel.
class LineFaultInjector {
public:
    explicit LineFaultInjector(std::shared_ptr<SimulatedLine> line);

    void setLine(std::shared_ptr<SimulatedLine> line) { m_line = std::move(line); }
    // false with the reason in error when the command is not understood or names no thermometer of the line.
    bool apply(const QString& command, QString* error);

private:
    void applyCrc();

    std::shared_ptr<SimulatedLine> m_line;
    double m_crcRate = 0.0;
    QSet<QString> m_vanished; // ROMs in hex
};

} // namespace onewire
