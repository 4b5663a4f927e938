#pragma once

#include <QLoggingCategory>

// orvalis.onewire.ds2490: the DS9490 adapter, its USB transport and its emulator. Protocol faults that the
// emulator finds are warnings.
Q_DECLARE_LOGGING_CATEGORY(lcOneWireDs2490)
