#include "CoreLog.h"

Q_LOGGING_CATEGORY(lcCore, "orvalis.core", QtInfoMsg)
