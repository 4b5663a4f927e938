// The options as the program reads them at start: the settings file (INI) with whatever a user or another
// program left in it, read through the store, converted by the options table in a locale with a decimal point
// and in one with a decimal comma. What the program writes back must read back as the same options.
#include "FuzzSupport.h"
#include "Options.h"
#include "QSettingsStore.h"
#include "SettingsConverter.h"

#include <QDir>
#include <QLocale>

#include <cstddef>
#include <cstdint>
#include <variant>

namespace {

// Keys nobody writes back keep what was read.
void copyReadOnly(const Options& from, Options& to) {
    for (const OptionKeys::Entry& e : OptionKeys::table()) {
        if (e.owner == OptionKeys::Owner::ReadOnly)
            std::visit([&](auto member) { to.*member = from.*member; }, e.field);
    }
}

void roundTrip(const QString& folder, const Options& read, const QLocale& locale, int run) {
    const QString path = QDir(folder).filePath(QStringLiteral("again-%1.conf").arg(run));
    {
        QSettingsStore out(path);
        read.store(out, locale);
        read.storeViewOptions(out);
    }
    const QSettingsStore in(path);
    Options again = Options::load(in, folder, locale);
    copyReadOnly(read, again);
    if (!(again == read))
        fuzz::fail("options written by the program read back different");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // QSettings keeps files it has read in a cache keyed by name; a fresh name per run keeps runs apart.
    static int run = 0;
    ++run;
    fuzz::clearScratchFolder();
    const QString folder = fuzz::scratchFolder();
    const QString path = QDir(folder).filePath(QStringLiteral("Orvalis-%1.conf").arg(run));
    if (!fuzz::writeFile(path, fuzz::bytesOf(data, size)))
        fuzz::fail("the scratch folder cannot be written");

    QSettingsStore store(path);
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia)}) {
        const Options options = Options::load(store, folder, locale);
        roundTrip(folder, options, locale, run);
    }
    SettingsConverter::removeObsoleteOptions(store);
    return 0;
}
