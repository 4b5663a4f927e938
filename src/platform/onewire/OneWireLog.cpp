#include "OneWireLog.h"

Q_LOGGING_CATEGORY(lcOneWire, "orvalis.onewire", QtInfoMsg)
Q_LOGGING_CATEGORY(lcOneWireSerial, "orvalis.onewire.serial", QtInfoMsg)
Q_LOGGING_CATEGORY(lcOneWireDs2480b, "orvalis.onewire.ds2480b", QtInfoMsg)
Q_LOGGING_CATEGORY(lcOneWireDs9097e, "orvalis.onewire.ds9097e", QtInfoMsg)
Q_LOGGING_CATEGORY(lcOneWireSim, "orvalis.onewire.sim", QtInfoMsg)
