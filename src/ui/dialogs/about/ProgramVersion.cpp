#include "ProgramVersion.h"

#include <QVersionNumber>

QString ProgramVersion::text() {
    const QVersionNumber v = QVersionNumber::fromString(QStringLiteral(ORVALIS_VERSION));
    return QStringLiteral("%1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
}
