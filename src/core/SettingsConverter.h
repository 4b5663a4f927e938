#pragma once

#include <QString>
#include <QStringList>

class MessageSink;
class SettingsStore;

// Brings the settings files of earlier program versions up to date. Runs at start, before the options are read
// and before any window exists: an old "devices.dat" (versions 2.11.4, 2.12.4, 2.13.4) is rewritten in the
// current format, a "ds1820.dat"/"objects.dat" pair becomes a current "devices.dat". File names are matched
// without regard to case.
//
// Converted tables start from the defaults of a fresh program (Tables::defaultDevices/defaultObjects). The old
// records replace a table when at least two of them could be read (the objects of an old devices.dat, which have
// the current layout, when at least one could). A converted device starts as an all-zero record and gets only the
// fields its old layout names and the few fixed values every converted device gets.
//
// Nothing that could not be converted is destroyed: a file of the old pair is deleted only after "devices.dat" was
// written from it and only when it was read whole (a record cut short keeps it, and partlyRead names it), and an
// old "devices.dat" with a section that could not be read in full is first copied aside as
// "devices.dat.<version>.bak".
namespace SettingsConverter {

struct Result {
    enum class Source { None, DevicesDat, Ds1820Pair };
    Source source = Source::None;
    QString oldVersion;     // version of an old devices.dat
    bool saved = false;     // devices.dat was written in the current format
    QString backup;         // copy of an old devices.dat kept because part of it could not be read
    QStringList removed;    // old files deleted after the conversion
    QStringList kept;       // old files left in place: not converted, or devices.dat could not be written
    QStringList partlyRead; // old files of the pair kept because part of them could not be read (also in kept)
};

// Deletes the obsolete "Version" value of section "Options" when it holds a text.
void removeObsoleteOptions(SettingsStore& store);

// Converts the settings files in folder; messages of unreadable sections go to messages.
Result convertFiles(const QString& folder, MessageSink& messages);

// The start-time conversion: the obsolete option, then the files.
Result convertOldSettings(const QString& programFolder, SettingsStore& store, MessageSink& messages);

} // namespace SettingsConverter
