#pragma once

#include <QString>

namespace ProgramVersion {

// major.minor.revision of the running program, from the one version the build defines.
QString text();

} // namespace ProgramVersion
