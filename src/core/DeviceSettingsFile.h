#pragma once

#include "Tables.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class ByteReader;
class LptRestingStates;
class MessageSink;
struct Options;

// The device settings file "devices.dat" in the program folder: both tables in one binary file. Layout: a
// 42-byte magic, a 30-byte version, then two sections, each introduced by CR LF "|" and a 14-byte header (name,
// last index, record size), and CR LF "End" CR LF.
//
// Reading never trusts the file: every read is bounds-checked, a section never yields more records than the
// bytes left can hold, and a section that announces more records than the file holds yields the complete
// records actually present (element 0 stays, all zero, when not even that one is complete) and counts as damage.
namespace DeviceSettingsFile {

inline constexpr int MagicSize = 42;
inline constexpr int VersionSize = 30;
inline constexpr int SectionNameSize = 10;
inline constexpr int SectionHeaderSize = 14;
// The smallest object record: an empty Devices block is only its 2-byte dimension count.
inline constexpr int MinObjectRecordSize = 1108;

QString fileName();
// devices.dat in the folder, found without regard to case.
QString filePath(const QString& folder);

// The magic padded to 42 bytes and a version padded to 30.
QByteArray magic();
QByteArray versionField(const QString& version);
// The version this program writes (major.minor.revision).
QString currentVersion();

QString deviceSectionMessage();
QString objectSectionMessage();
QString damagedMessage();
QString lptLibraryMessage();

struct SectionHeader {
    bool found = false; // a CR LF "|" preceded it
    QByteArray name;
    int lastIndex = 0;
    int recordSize = 0;
};

// Moves right after the next CR LF "|" found at or after the last byte read so far and reads a section header
// there. Without a separator the reader is left at the end, so the header reads as zeros and no record size
// matches.
SectionHeader nextSection(ByteReader& in);

// How many records of recordSize bytes of the section the reader still holds completely, at most last index + 1;
// 0 for a negative last index.
int fixedRecordsPresent(const ByteReader& in, const SectionHeader& header, int recordSize);

// Reads up to lastIndex + 1 object records in the current layout; stops at the first one the reader does not
// hold completely and sets truncated then.
ObjectTable readObjectRecords(ByteReader& in, int lastIndex, bool& truncated);

// What the sections of a file gave.
struct Contents {
    bool validMagic = false; // false: the tables were left with an all-zero element 0 only
    QString version;         // the version field with end blanks removed
    bool devicesRead = false;
    bool objectsRead = false;
    bool truncated = false; // a section held fewer complete records than it announced
    int deviceRecords = 0;  // records actually read; 0 leaves element 0 all zero
    int objectRecords = 0;

    // Both sections were there and whole: saving the tables loses nothing the file held.
    bool readInFull() const { return validMagic && devicesRead && objectsRead && !truncated; }
};

// Replaces both tables with what the bytes hold: each starts as an all-zero element 0, and a section whose
// record size (or last index) is wrong leaves its table so, after its message has gone to messages.
Contents parse(QByteArrayView data, DeviceTable& devices, ObjectTable& objects, MessageSink& messages);

// What a file that was not read in full leaves missing is taken from the defaults: a device element 0 that was not
// read becomes the template, and an object table without its built-in object gets elements 0 and 1 back.
void fillFromDefaults(DeviceTable& devices, ObjectTable& objects, const Contents& contents,
                      const QString& programFolder);

// Keeps bytes, the content of the settings file at path that could not be read in full, beside it as
// "<name>.damaged", or "<name>.damaged.<n>" when that name holds something else (a copy with the same content is
// used again). Returns the copy's path, empty when it could not be written.
QString keepDamagedCopy(const QString& path, const QByteArray& bytes);
// The event-list line that tells where that copy is.
QString damagedCopyEvent(const QString& copyPath);

// Repairs broken references (an ObjectIndex outside 1..M becomes 1; a TempSource or HumSource that names no
// device of its object becomes 0); returns whether anything was repaired.
bool repairReferences(DeviceTable& devices, ObjectTable& objects);
// Drops a tray choice that names no existing object or device (TrayIcon.ObjectNum becomes 0, in memory).
void checkTrayChoice(Options& options, const DeviceTable& devices, const ObjectTable& objects);
// Clears the values that only mean something while the program runs.
void resetRunTimeFields(DeviceTable& devices, ObjectTable& objects);

// The whole file. The objects are written with their Devices lists rebuilt from the devices' ObjectIndex, so
// the file's lists always agree with the devices (the tables passed in are not changed).
QByteArray encode(const DeviceTable& devices, const ObjectTable& objects);

// Replaces the file at path with bytes through a temporary file renamed over it; a failed or interrupted write
// leaves the previous file whole. Returns false on failure.
bool writeAtomically(const QString& path, const QByteArray& bytes);

} // namespace DeviceSettingsFile

struct DeviceSettingsLoad {
    bool fileValid = false; // false: no valid magic (also a missing or empty file); defaults were built
    bool damaged = false;   // references were repaired or a section was cut short; the damage message was shown
    bool lptFailed = false; // the port driver failed while setting resting states; its message was shown
    bool readInFull = true; // false: a non-empty file that could not be read in full
    QString damagedCopy;    // where such a file was kept before anything overwrites it; empty when not needed
};

// Replaces both tables with the content of devices.dat in programFolder, or with fresh defaults when the file
// has no valid magic; then repairs references, checks the tray choice in options, resets run-time fields and,
// when lpt is given, puts the parallel-port outputs into their resting states. Messages go to messages.
// A non-empty file that cannot be read in full is first copied aside (keepDamagedCopy), since the next save
// replaces it with what could be read.
DeviceSettingsLoad LoadDeviceSettings(const QString& programFolder, DeviceTable& devices, ObjectTable& objects,
                                      Options& options, MessageSink& messages, LptRestingStates* lpt = nullptr);

// Writes devices.dat in programFolder from the tables, atomically. Errors are not shown to the user; the result
// says whether the file was written.
bool SaveDeviceSettings(const QString& programFolder, const DeviceTable& devices, const ObjectTable& objects);
