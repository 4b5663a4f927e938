#pragma once

#include <QString>

#include <cstdint>

// The operating system's own text for an error code (errno on POSIX systems, GetLastError on Windows), in the
// system's language, without the line break Windows appends; empty when the system has no text for the code.
namespace SystemErrorText {

QString forCode(std::uint32_t code);

} // namespace SystemErrorText
