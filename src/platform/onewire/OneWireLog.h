#pragma once

#include <QLoggingCategory>

// Bus traffic is logged at debug level: QT_LOGGING_RULES="orvalis.onewire*.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcOneWire)        // orvalis.onewire: sessions and the facade
Q_DECLARE_LOGGING_CATEGORY(lcOneWireSerial)  // orvalis.onewire.serial: serial ports
Q_DECLARE_LOGGING_CATEGORY(lcOneWireDs2480b) // orvalis.onewire.ds2480b: the DS9097U adapter
Q_DECLARE_LOGGING_CATEGORY(lcOneWireDs9097e) // orvalis.onewire.ds9097e: the DS9097E adapter
Q_DECLARE_LOGGING_CATEGORY(lcOneWireSim)     // orvalis.onewire.sim: the simulated line and its emulators
