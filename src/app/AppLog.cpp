#include "AppLog.h"

Q_LOGGING_CATEGORY(lcApp, "orvalis.app", QtInfoMsg)
