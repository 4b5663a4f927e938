#include "SystemLog.h"

Q_LOGGING_CATEGORY(lcSystem, "orvalis.platform.system")
