#include "UiLog.h"

Q_LOGGING_CATEGORY(lcUi, "orvalis.ui", QtInfoMsg)
