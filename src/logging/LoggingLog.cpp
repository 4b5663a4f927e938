#include "LoggingLog.h"

Q_LOGGING_CATEGORY(lcLogging, "orvalis.logging")
