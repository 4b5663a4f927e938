#include "StartupEntry.h"

#ifdef Q_OS_WIN
#include "RegistryStartupEntry.h"
#else
#include "XdgAutostartEntry.h"
#endif

std::unique_ptr<StartupEntry> StartupEntry::forProgram(const QString& executable) {
#ifdef Q_OS_WIN
    return std::make_unique<RegistryStartupEntry>(executable);
#else
    return std::make_unique<XdgAutostartEntry>(XdgAutostartEntry::defaultFolder(), executable);
#endif
}
