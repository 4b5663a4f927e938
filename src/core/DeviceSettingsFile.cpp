#include "DeviceSettingsFile.h"

#include "AtomicFile.h"
#include "ByteReader.h"
#include "ByteWriter.h"
#include "CoreLog.h"
#include "FixedText.h"
#include "LptRestingStates.h"
#include "MessageSink.h"
#include "Options.h"
#include "ProgramFolder.h"
#include "ReadingCode.h"

#include <QDir>
#include <QFile>

namespace DeviceSettingsFile {

namespace {

const QByteArray kSeparator = QByteArrayLiteral("\r\n|");

QByteArray padded(const QByteArray& text, int size) {
    return text.leftJustified(size, ' ', true);
}

void writeSectionHeader(ByteWriter& out, const char* name, int lastIndex, int recordSize) {
    out.bytes(padded(QByteArray(name), SectionNameSize));
    out.int16(static_cast<std::int16_t>(lastIndex));
    out.int16(static_cast<std::int16_t>(recordSize));
}

} // namespace

QString fileName() {
    return QStringLiteral("devices.dat");
}

QString filePath(const QString& folder) {
    return ProgramFolder::findFile(folder, fileName());
}

QByteArray magic() {
    return padded(QByteArrayLiteral("Orvalis device setting file. Version"), MagicSize);
}

QByteArray versionField(const QString& version) {
    return padded(version.toLatin1(), VersionSize);
}

QString currentVersion() {
    return QStringLiteral(ORVALIS_VERSION);
}

QString deviceSectionMessage() {
    return QStringLiteral(
        "Файл настроек устройств поврежден или имеет другой формат. Чтение данных об устройствах невозможно");
}

QString objectSectionMessage() {
    return QStringLiteral(
        "Файл настроек устройств поврежден или имеет другой формат. Чтение данных об объектах невозможно");
}

QString damagedMessage() {
    return QStringLiteral("Файл настройки устройств и объектов поврежден!");
}

QString lptLibraryMessage() {
    return QStringLiteral("Библиотека dlportio.dll повреждена или отсутствует. Функция управления устройствами "
                          "через LPT порт будет недоступна.");
}

SectionHeader nextSection(ByteReader& in) {
    // The search starts at the last byte already read, not after it.
    const qsizetype from = in.pos() > 0 ? in.pos() - 1 : 0;
    const qsizetype at = in.indexOf(kSeparator, from);
    SectionHeader header;
    if (at < 0) {
        in.seek(in.size());
    } else {
        in.seek(at + kSeparator.size());
        header.found = true;
    }
    header.name = in.bytes(SectionNameSize);
    header.lastIndex = in.int16();
    header.recordSize = in.int16();
    return header;
}

int fixedRecordsPresent(const ByteReader& in, const SectionHeader& header, int recordSize) {
    if (header.lastIndex < 0 || recordSize <= 0)
        return 0;
    return static_cast<int>(qMin<qsizetype>(qsizetype(header.lastIndex) + 1, in.remaining() / recordSize));
}

ObjectTable readObjectRecords(ByteReader& in, int lastIndex, bool& truncated) {
    ObjectTable table;
    const qsizetype wanted = qsizetype(lastIndex) + 1;
    if (wanted <= 0)
        return table;
    table.reserve(static_cast<std::size_t>(qMin(wanted, in.remaining() / MinObjectRecordSize + 1)));
    for (qsizetype i = 0; i < wanted; ++i) {
        // Read on a copy so that a record the file holds only in part is dropped, not zero-filled.
        ByteReader probe = in;
        ObjectRecord record;
        record.read(probe);
        if (probe.pos() > probe.size()) {
            truncated = true;
            break;
        }
        in = probe;
        table.push_back(std::move(record));
    }
    return table;
}

Contents parse(QByteArrayView data, DeviceTable& devices, ObjectTable& objects, MessageSink& messages) {
    devices.assign(1, DeviceRecord{});
    objects.assign(1, ObjectRecord{});
    Contents contents;
    ByteReader in(data);
    if (in.bytes(MagicSize) != magic())
        return contents;
    contents.validMagic = true;
    contents.version = QString::fromLatin1(in.bytes(VersionSize)).trimmed();

    const SectionHeader deviceHeader = nextSection(in);
    if (deviceHeader.recordSize == DeviceRecord::StoredSize && deviceHeader.lastIndex >= 0) {
        const int present = fixedRecordsPresent(in, deviceHeader, DeviceRecord::StoredSize);
        contents.truncated = present < deviceHeader.lastIndex + 1;
        devices.assign(static_cast<std::size_t>(qMax(present, 1)), DeviceRecord{});
        for (int i = 0; i < present; ++i)
            devices[static_cast<std::size_t>(i)].read(in);
        contents.devicesRead = true;
        contents.deviceRecords = present;
    } else {
        messages.showMessage(deviceSectionMessage(), MessageIcon::None);
    }

    const SectionHeader objectHeader = nextSection(in);
    if (objectHeader.recordSize == ObjectRecord::AnnouncedSize && objectHeader.lastIndex >= 0) {
        bool truncated = false;
        ObjectTable read = readObjectRecords(in, objectHeader.lastIndex, truncated);
        contents.objectRecords = static_cast<int>(read.size());
        if (!read.empty())
            objects = std::move(read);
        contents.truncated = contents.truncated || truncated;
        contents.objectsRead = true;
    } else {
        messages.showMessage(objectSectionMessage(), MessageIcon::None);
    }
    // The section names and the end mark carry nothing the program needs.
    return contents;
}

void fillFromDefaults(DeviceTable& devices, ObjectTable& objects, const Contents& contents,
                      const QString& programFolder) {
    // An all-zero template would make every device found later disabled, with limits 0..0.
    if (contents.deviceRecords == 0)
        devices.assign(1, DeviceRecord::makeTemplate(programFolder));
    if (contents.objectRecords == 0)
        objects = Tables::defaultObjects(programFolder);
    else
        Tables::completeObjects(objects, programFolder);
}

QString keepDamagedCopy(const QString& path, const QByteArray& bytes) {
    const QString base = path + QStringLiteral(".damaged");
    constexpr int MaxCopies = 1000;
    for (int n = 0; n < MaxCopies; ++n) {
        const QString target = n == 0 ? base : base + QStringLiteral(".%1").arg(n);
        QFile existing(target);
        if (existing.exists()) {
            // A start that never saved leaves the copy of the same file: one copy is enough.
            if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
                return target;
            continue;
        }
        if (!AtomicFile::write(target, bytes))
            break;
        return target;
    }
    qCWarning(lcCore) << "no copy could be kept of the damaged" << path;
    return QString();
}

QString damagedCopyEvent(const QString& copyPath) {
    return QStringLiteral(" - Файл настроек устройств поврежден, его копия сохранена: ") +
           QDir::toNativeSeparators(copyPath);
}

bool repairReferences(DeviceTable& devices, ObjectTable& objects) {
    bool repaired = false;
    const int n = Tables::lastIndex(devices);
    const int m = Tables::lastIndex(objects);
    for (int d = 1; d <= n; ++d) {
        DeviceRecord& device = devices[static_cast<std::size_t>(d)];
        // Below 1 names the template or nothing at all; it would index outside the table just as well.
        if (device.ObjectIndex > m || device.ObjectIndex < 1) {
            device.ObjectIndex = 1;
            repaired = true;
        }
    }
    for (int o = 1; o <= m; ++o) {
        ObjectRecord& object = objects[static_cast<std::size_t>(o)];
        for (std::int16_t* source : {&object.HumSource, &object.TempSource}) {
            const int v = *source;
            if (v == 0 || v == -1)
                continue;
            if (v < -1 || v > n || devices[static_cast<std::size_t>(v)].ObjectIndex != o) {
                *source = 0;
                repaired = true;
            }
        }
    }
    return repaired;
}

void checkTrayChoice(Options& options, const DeviceTable& devices, const ObjectTable& objects) {
    const int num = options.TrayIconObjectNum;
    if ((options.TrayIconObjectType == 0 && num > Tables::lastIndex(objects)) ||
        (options.TrayIconObjectType == 1 && num > Tables::lastIndex(devices)) || num < 0)
        options.TrayIconObjectNum = 0;
}

void resetRunTimeFields(DeviceTable& devices, ObjectTable& objects) {
    for (std::size_t d = 1; d < devices.size(); ++d) {
        DeviceRecord& device = devices[d];
        device.Temperature = ReadingCode::NoValue;
        device.Humidity = ReadingCode::NoValue;
        device.TempAlarmOn = false;
        device.HumAlarmOn = false;
        device.SpareFlag = 0;
    }
    for (std::size_t o = 1; o < objects.size(); ++o) {
        ObjectRecord& object = objects[o];
        object.Temperature = ReadingCode::NoValue;
        object.Humidity = ReadingCode::NoValue;
        object.TempAlarmOn = false;
        object.HumAlarmOn = false;
    }
}

QByteArray encode(const DeviceTable& devices, const ObjectTable& objects) {
    ObjectTable built = objects;
    Tables::rebuildDeviceLists(devices, built);

    ByteWriter out;
    out.bytes(magic());
    out.bytes(versionField(currentVersion()));
    out.bytes(kSeparator);
    writeSectionHeader(out, "DS1820", Tables::lastIndex(devices), DeviceRecord::StoredSize);
    for (const DeviceRecord& device : devices)
        device.write(out);
    out.bytes(kSeparator);
    writeSectionHeader(out, "Objects", Tables::lastIndex(built), ObjectRecord::AnnouncedSize);
    for (const ObjectRecord& object : built)
        object.write(out);
    out.bytes(QByteArrayLiteral("\r\nEnd\r\n"));
    return out.take();
}

bool writeAtomically(const QString& path, const QByteArray& bytes) {
    return AtomicFile::write(path, bytes);
}

} // namespace DeviceSettingsFile

DeviceSettingsLoad LoadDeviceSettings(const QString& programFolder, DeviceTable& devices, ObjectTable& objects,
                                      Options& options, MessageSink& messages, LptRestingStates* lpt) {
    namespace F = DeviceSettingsFile;
    if (lpt)
        lpt->resetCache();

    QByteArray data;
    QFile file(F::filePath(programFolder));
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll(); // a missing or unreadable file counts as an empty one
    file.close();

    DeviceSettingsLoad result;
    const F::Contents contents = F::parse(data, devices, objects, messages);
    result.fileValid = contents.validMagic;
    // A missing or empty file holds nothing to lose; anything else the next save would replace by what was read.
    result.readInFull = data.isEmpty() || contents.readInFull();
    if (!result.readInFull)
        result.damagedCopy = F::keepDamagedCopy(file.fileName(), data);
    F::fillFromDefaults(devices, objects, contents, programFolder);

    const bool repaired = F::repairReferences(devices, objects);
    result.damaged = repaired || contents.truncated;
    if (result.damaged) {
        qCDebug(lcCore) << "damaged settings file" << file.fileName() << "repaired:" << repaired
                        << "cut short:" << contents.truncated;
        messages.showMessage(F::damagedMessage(), MessageIcon::Error);
    }

    F::checkTrayChoice(options, devices, objects);
    F::resetRunTimeFields(devices, objects);

    if (lpt && !lpt->applyRestingStates(devices)) {
        result.lptFailed = true;
        messages.showMessage(F::lptLibraryMessage(), MessageIcon::Warning);
    }
    return result;
}

bool SaveDeviceSettings(const QString& programFolder, const DeviceTable& devices, const ObjectTable& objects) {
    return DeviceSettingsFile::writeAtomically(DeviceSettingsFile::filePath(programFolder),
                                               DeviceSettingsFile::encode(devices, objects));
}
