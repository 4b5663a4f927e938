#pragma once

#include <QString>

#include <memory>

// The program's entry in the desktop's list of programs started at log-in: an XDG autostart file on Linux, the
// "Run" value of the registry on Windows. Failures to write or delete are not reported; the entry then simply
// stays as it was. UI thread only.
class StartupEntry {
public:
    virtual ~StartupEntry() = default;
    // True when the entry exists and names a program.
    virtual bool exists() const = 0;
    // Creates or replaces the entry so that the desktop starts executable.
    virtual void write() = 0;
    // Removes the entry alone; nothing else of the list is touched.
    virtual void remove() = 0;

    // The entry of this platform for the executable.
    static std::unique_ptr<StartupEntry> forProgram(const QString& executable);
};
