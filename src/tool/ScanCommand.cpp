// orvalis-tool scan: list every device on a 1-Wire line.

#include "LineOptions.h"
#include "RomCode.h"
#include "Tmex.h"
#include "ToolCommand.h"

using namespace onewire;

namespace {

int runScan(const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Lists the ROM code of every device on the line, with its family's name where the program knows it.\n"
        "Exit status: 0 devices found, 1 none found or the search failed, 2 no session."));
    LineOptions::addTo(parser);
    if (const std::optional<int> exit = parseCommandLine(parser, QStringLiteral("scan"), arguments, out, err))
        return *exit;
    const std::optional<TMHandle> session = LineOptions::openSessionFrom(parser, err);
    if (!session)
        return 2;

    int count = 0;
    Status st;
    while ((st = TMNext(*session, 0)) == Status::Done) {
        std::array<std::int16_t, 9> buffer{};
        TMRom(*session, 0, buffer);
        const RomCode rom = *RomCode::fromInt16(buffer);
        const QString name = familyName(rom.family());
        out << rom.toHex() << ' '
            << (name.isEmpty() ? QStringLiteral("%1").arg(rom.family(), 2, 16, QLatin1Char('0')).toUpper() : name)
            << '\n';
        ++count;
    }
    out.flush();
    TMEndSession(*session);
    if (st != Status::SearchEnded && st != Status::NoPresence) {
        err << "the search stopped: " << statusText(st) << '\n';
        return 1;
    }
    if (count == 0) {
        err << "no devices on the line\n";
        return 1;
    }
    return 0;
}

const ToolCommandRegistration registration({QStringLiteral("scan"),
                                            QStringLiteral("list every device on a 1-Wire line"), runScan});

} // namespace
