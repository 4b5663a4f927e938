#pragma once

#include <QLoggingCategory>

// Traces (debug) are off unless asked for: QT_LOGGING_RULES="orvalis.core.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcCore)
