// orvalis-tool settings: inspect and convert device settings files.

#include "DeviceSettingsFile.h"
#include "SettingsConverter.h"
#include "SettingsJson.h"
#include "StderrMessages.h"
#include "ToolCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

const char* const kSettingsHelp = "Usage: orvalis-tool settings SUBCOMMAND [ARGUMENTS]\n"
                                  "\n"
                                  "Subcommands:\n"
                                  "  dump FILE      print both tables of a device settings file as JSON\n"
                                  "  convert DIR    convert the older settings files in DIR\n"
                                  "\n"
                                  "Each subcommand prints its own help with --help.\n";

const char* const kDumpHelp =
    "Usage: orvalis-tool settings dump FILE\n"
    "\n"
    "Prints the device and object tables of the device settings file FILE (devices.dat) as JSON:\n"
    "{\"devices\": [...], \"objects\": [...]}, element 0 (the template) first, each record keyed by its field\n"
    "names. Texts are UTF-8 without blanks at their ends; flags are true/false; a value that is not a\n"
    "number (NaN) is null. The tables are shown as stored: nothing is repaired or reset.\n"
    "\n"
    "The messages the program would show while loading the file go to stderr.\n"
    "Exit status: 0 when the file was dumped, 2 when it cannot be read or is not a device settings file.\n";

const char* const kConvertHelp =
    "Usage: orvalis-tool settings convert DIR\n"
    "\n"
    "Runs the start-time conversion of older settings files on the folder DIR: an old devices.dat\n"
    "(versions 2.11.4, 2.12.4, 2.13.4) is rewritten in the current format; a ds1820.dat/objects.dat pair\n"
    "becomes devices.dat and is then removed. File names are matched without regard to case. Old files\n"
    "from which nothing could be converted are left in place. The per-user settings store is not touched.\n"
    "\n"
    "The program's messages go to stderr.\n"
    "Exit status: 0 on success or when there is nothing to convert, 1 when devices.dat could not be\n"
    "written, 2 when DIR is not a readable folder.\n";

bool wantsHelp(const QStringList& arguments) {
    return arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"));
}

int usageError(const char* help, const QString& problem) {
    QTextStream err(stderr);
    err << "orvalis-tool settings: " << problem << "\n\n" << help;
    return 2;
}

int dump(const QStringList& arguments) {
    if (wantsHelp(arguments)) {
        QTextStream(stdout) << kDumpHelp;
        return 0;
    }
    if (arguments.size() != 1)
        return usageError(kDumpHelp, QStringLiteral("dump takes exactly one FILE"));

    const QString path = arguments.first();
    QTextStream err(stderr);
    const QFileInfo info(path);
    if (!info.exists()) {
        err << "orvalis-tool settings dump: " << path << ": no such file\n";
        return 2;
    }
    if (!info.isFile()) {
        err << "orvalis-tool settings dump: " << path << ": not a file\n";
        return 2;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "orvalis-tool settings dump: " << path << ": cannot read: " << file.errorString() << '\n';
        return 2;
    }
    const QByteArray data = file.readAll();

    StderrMessages messages;
    DeviceTable devices;
    ObjectTable objects;
    const DeviceSettingsFile::Contents contents = DeviceSettingsFile::parse(data, devices, objects, messages);
    if (!contents.validMagic) {
        err << "orvalis-tool settings dump: " << path << ": not an Orvalis device settings file\n";
        return 2;
    }
    // Tell what loading would repair, but show the file as it is.
    DeviceTable checkedDevices = devices;
    ObjectTable checkedObjects = objects;
    if (DeviceSettingsFile::repairReferences(checkedDevices, checkedObjects) || contents.truncated)
        messages.showMessage(DeviceSettingsFile::damagedMessage(), MessageIcon::Error);

    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    out.write(SettingsJson::tablesToJson(devices, objects));
    return 0;
}

int convert(const QStringList& arguments) {
    if (wantsHelp(arguments)) {
        QTextStream(stdout) << kConvertHelp;
        return 0;
    }
    if (arguments.size() != 1)
        return usageError(kConvertHelp, QStringLiteral("convert takes exactly one DIR"));

    const QString dir = arguments.first();
    QTextStream err(stderr);
    const QFileInfo info(dir);
    if (!info.isDir() || !info.isReadable()) {
        err << "orvalis-tool settings convert: " << dir << ": not a readable folder\n";
        return 2;
    }

    StderrMessages messages;
    const SettingsConverter::Result result = SettingsConverter::convertFiles(info.absoluteFilePath(), messages);
    QTextStream out(stdout);
    using Source = SettingsConverter::Result::Source;
    if (result.source == Source::None) {
        if (result.kept.isEmpty())
            out << "nothing to convert\n";
        else
            out << "nothing converted; left in place: " << result.kept.join(QStringLiteral(", ")) << '\n';
        return 0;
    }
    if (!result.saved) {
        err << "orvalis-tool settings convert: could not write "
            << DeviceSettingsFile::filePath(info.absoluteFilePath()) << "; the old files are left as they were\n";
        return 1;
    }
    if (result.source == Source::DevicesDat)
        out << "converted " << DeviceSettingsFile::fileName() << " from version " << result.oldVersion << " to "
            << DeviceSettingsFile::currentVersion() << '\n';
    else
        out << "converted ds1820.dat and objects.dat into " << DeviceSettingsFile::fileName() << '\n';
    if (!result.backup.isEmpty())
        out << "part of the old file could not be read; it is kept as " << result.backup << '\n';
    for (const QString& partly : result.partlyRead)
        out << "part of " << partly << " could not be read; it is kept\n";
    for (const QString& removed : result.removed)
        out << "removed " << removed << '\n';
    return 0;
}

int settings(const QStringList& arguments) {
    if (arguments.isEmpty())
        return usageError(kSettingsHelp, QStringLiteral("missing subcommand"));
    const QString sub = arguments.first();
    if (sub == QLatin1String("--help") || sub == QLatin1String("-h")) {
        QTextStream(stdout) << kSettingsHelp;
        return 0;
    }
    if (sub == QLatin1String("dump"))
        return dump(arguments.mid(1));
    if (sub == QLatin1String("convert"))
        return convert(arguments.mid(1));
    return usageError(kSettingsHelp, QStringLiteral("unknown subcommand '%1'").arg(sub));
}

const ToolCommandRegistration registration({QStringLiteral("settings"),
                                            QStringLiteral("dump or convert device settings files"), settings});

} // namespace
