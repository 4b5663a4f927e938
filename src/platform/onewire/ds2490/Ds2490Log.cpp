#include "Ds2490Log.h"

Q_LOGGING_CATEGORY(lcOneWireDs2490, "orvalis.onewire.ds2490", QtInfoMsg)
