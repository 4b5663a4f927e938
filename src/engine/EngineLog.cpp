#include "EngineLog.h"

Q_LOGGING_CATEGORY(lcEngine, "orvalis.engine")
