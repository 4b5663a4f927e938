// The options as the program reads them at start: the settings file (INI) with whatever a user or another
// program left in it, read through the store, converted by the options table in a locale with a decimal point
// and in one with a decimal comma. What the program writes back must read back as the same options.
#include "FuzzSupport.h"
#include "Options.h"
#include "QSettingsStore.h"
#include "SettingsConverter.h"

#include <QDir>
#include <QLocale>

#include <cmath>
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

void roundTrip(const QString& folder, const Options& read, const QLocale& locale) {
    MemorySettingsStore out;
    read.store(out, locale);
    read.storeViewOptions(out);
    Options again = Options::load(out, folder, locale);
    copyReadOnly(read, again);
    // A float is stored with seven significant digits, so one that needs eight or nine comes back that close.
    for (const OptionKeys::Entry& e : OptionKeys::table()) {
        if (const auto* member = std::get_if<float Options::*>(&e.field)) {
            if (std::abs(double(again.*(*member)) - double(read.*(*member))) > std::abs(double(read.*(*member))) * 1e-6)
                fuzz::fail("a float option written by the program reads back as another value");
            again.*(*member) = read.*(*member);
        }
    }
    if (!(again == read))
        fuzz::fail("options written by the program read back different");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // QSettings keeps the files it has read in a cache by name and reads one again only when its size or time
    // changed. Naming the file by its size and a few hash buckets keeps that cache small (a growing cache makes
    // every run look like a leak and costs a leak check), and a run meets a stale entry only when an earlier,
    // different content of the same size and bucket was written in the same millisecond.
    const QByteArray content = fuzz::bytesOf(data, size);
    fuzz::clearScratchFolder();
    const QString folder = fuzz::scratchFolder();
    const QString path = QDir(folder).filePath(QStringLiteral("Orvalis-%1-%2.conf").arg(size).arg(qHash(content) % 16));
    if (!fuzz::writeFile(path, content))
        fuzz::fail("the scratch folder cannot be written");

    QSettingsStore store(path);
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia)}) {
        const Options options = Options::load(store, folder, locale);
        roundTrip(folder, options, locale);
    }
    SettingsConverter::removeObsoleteOptions(store);
    return 0;
}
