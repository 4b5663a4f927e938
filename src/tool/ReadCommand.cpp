// orvalis-tool read: search a line for thermometers and read each of them once.

#include "Crc8.h"
#include "LineOptions.h"
#include "ReadingCode.h"
#include "RomCode.h"
#include "Tmex.h"
#include "ToolCommand.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cmath>

using namespace onewire;

namespace {

constexpr std::uint8_t ConvertT = 0x44;
constexpr std::uint8_t RecallE2 = 0xB8;
constexpr std::uint8_t ReadPowerSupply = 0xB4;
// The fixed wait for devices that cannot be polled; BusyAfterMs limits the polling of the others.
constexpr int LongestConversionMs = 750;
constexpr int PollIntervalMs = 10;
constexpr int BusyAfterMs = 1000;

struct Sensor {
    RomCode rom;
    float value = ReadingCode::NoValue;
};

// Runs one search per family and collects each ROM once. If a search breaks off, the devices found
// so far are kept and the error is printed.
QList<RomCode> findThermometers(TMHandle h, QTextStream& err) {
    QList<RomCode> found;
    for (std::uint8_t family : {Family::DS18S20, Family::DS18B20}) {
        if (TMFamilySearchSetup(h, 0, family) != Status::Done)
            continue;
        Status st;
        while ((st = TMNext(h, 0)) == Status::Done) {
            std::array<std::int16_t, 9> buffer{};
            // The zeroed buffer asks TMRom for the ROM just found; select() passes a filled one to
            // set it instead.
            TMRom(h, 0, buffer);
            const RomCode rom = *RomCode::fromInt16(buffer);
            // A family search runs on into other families after its own, so strangers are dropped.
            // The comparison ignores the top bit: 0x90 passes for 0x10, while 0x28 does not.
            if (((rom.family() ^ family) & 0x7F) == 0 && !found.contains(rom))
                found.append(rom);
        }
        if (st != Status::SearchEnded && st != Status::NoPresence)
            err << "search of family " << familyName(family) << " stopped: " << statusText(st) << '\n';
    }
    return found;
}

// Makes rom the session's current device, the one that later TMBlock calls with Select::Match
// address.
bool select(TMHandle h, const RomCode& rom) {
    std::array<std::int16_t, 9> elements{};
    rom.toInt16(elements);
    return TMRom(h, 0, elements) == Status::Done;
}

// Expects the nine scratchpad bytes, already checked by CRC. The first two are a signed number,
// low byte first. DS18B20 counts sixteenths: 0x0191 is 401, so 25.0625 °C.
double decode(const RomCode& rom, const QByteArray& pad) {
    const auto byte = [&](int i) { return static_cast<std::uint8_t>(pad[i]); };
    const auto raw = static_cast<std::int16_t>(byte(0) | (byte(1) << 8));
    if (rom.family() == Family::DS18B20)
        return raw / 16.0;
    // DS18S20, with the extended resolution its COUNT_REMAIN gives.
    const double t = raw / 2.0;
    // Byte 7 is the divisor below, so at 0 the half-degree value is returned. Otherwise, raw 51
    // (25.5), byte 6 = 4 and byte 7 = 16 give 25 - 0.25 + 12/16 = 25.5. floor() also rounds the
    // right way below zero: -0.5 becomes -1.
    if (byte(7) == 0)
        return t;
    return std::floor(t) - 0.25 + (byte(7) - byte(6)) / static_cast<double>(byte(7));
}

float readScratchpad(TMHandle h, const RomCode& rom) {
    if (!select(h, rom))
        return ReadingCode::NoDevice;
    // 0xBE is Read Scratchpad; the FF bytes after it are read slots for the device's answer. The
    // reply starts with the echoed command, which mid(1) removes.
    const TMBlockResult r = TMBlock(h, Select::Match, QByteArray::fromHex("BEFFFFFFFFFFFFFFFFFF"));
    if (!r.ok())
        return ReadingCode::NoDevice;
    const QByteArray pad = r.received.mid(1);
    // A CRC taken over the data and its own CRC byte comes to 0 when the bytes arrived intact.
    if (crc8(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(pad.constData()), 9)) != 0)
        return ReadingCode::ReadError;
    return static_cast<float>(decode(rom, pad));
}

// Waits for the end of a conversion: externally powered devices tell it in their read slots, parasite
// ones only by the time it takes.
bool waitForConversion(TMHandle h, bool parasite) {
    if (parasite) {
        QThread::msleep(LongestConversionMs);
        TMOneWireLevel(h, 1, 0, 0);
        return true;
    }
    QDeadlineTimer deadline(BusyAfterMs);
    // The slot is always looked at once more after the deadline: a tool held off the processor past it must not
    // call a finished conversion busy.
    for (;;) {
        const bool last = deadline.hasExpired();
        const TMByteResult slot = TMTouchByte(h, 0x01);
        if (!slot.ok())
            return false;
        // A device holds the slot low while it converts, so a 1 in the lowest bit means it has
        // finished.
        if (slot.value & 0x01)
            return true;
        if (last)
            return false;
        QThread::msleep(PollIntervalMs);
    }
}

// Any failure counts as parasite power, because that answer leads to the fixed wait, which does
// not depend on the device reporting its state.
bool isParasite(TMHandle h, const RomCode& rom) {
    if (!select(h, rom))
        return true;
    // The read slot after Read Power Supply: a parasite device pulls it low.
    QByteArray request(1, static_cast<char>(ReadPowerSupply));
    request.append('\x01');
    const TMBlockResult r = TMBlock(h, Select::Match, request);
    return !r.ok() || (static_cast<std::uint8_t>(r.received[1]) & 0x01) == 0;
}

// One select() serves both the recall and the conversion; readScratchpad() selects again. A failed
// transfer gives NoDevice, and a conversion whose end was not seen gives Busy.
float readSequential(TMHandle h, const RomCode& rom) {
    const bool parasite = isParasite(h, rom);
    if (!select(h, rom) || !TMBlock(h, Select::Match, QByteArray(1, static_cast<char>(RecallE2))).ok())
        return ReadingCode::NoDevice;
    if (!TMBlock(h, Select::Match, QByteArray(1, static_cast<char>(ConvertT)), parasite).ok())
        return ReadingCode::NoDevice;
    if (!waitForConversion(h, parasite))
        return ReadingCode::Busy;
    return readScratchpad(h, rom);
}

// Comparing floats with == works here because codes are assigned as constants and not calculated.
QString valueText(float value) {
    if (value == ReadingCode::Busy)
        return QStringLiteral("-501 (Busy)");
    if (value == ReadingCode::ReadError)
        return QStringLiteral("-502 (Sensor Read Error)");
    if (value == ReadingCode::NoDevice)
        return QStringLiteral("-503 (Error Init)");
    return QString::number(static_cast<double>(value), 'f', 4);
}

int runRead(const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Searches the line for DS18S20 and DS18B20 thermometers and reads each once: the ROM code, the family "
        "and the temperature in °C, or the reading code.\nExit status: 0 all read, 1 some failed, 2 no session."));
    LineOptions::addTo(parser);
    parser.addOption({QStringLiteral("fast"), QStringLiteral("Convert all at once after Skip ROM, then read each.")});
    if (const std::optional<int> exit = parseCommandLine(parser, QStringLiteral("read"), arguments, out, err))
        return *exit;
    const std::optional<TMHandle> session = LineOptions::openSessionFrom(parser, err);
    if (!session)
        return 2;
    // The session is open from here on, so each return below has to end it first.
    const TMHandle h = *session;

    QList<Sensor> sensors;
    for (const RomCode& rom : findThermometers(h, err))
        sensors.append({rom});
    if (sensors.isEmpty()) {
        err << "no thermometers found on the line\n";
        TMEndSession(h);
        return 1;
    }

    if (parser.isSet(QStringLiteral("fast"))) {
        // Skip ROM addresses all devices at once, so one wait serves the whole line: eight sensors
        // take 750 ms, not eight times that. Power supply is not asked for; the flag
        // readSequential() sets for parasite devices is always on.
        const bool converting = TMBlock(h, Select::Skip, QByteArray(1, static_cast<char>(ConvertT)), true).ok();
        if (converting) {
            QThread::msleep(LongestConversionMs);
            TMOneWireLevel(h, 1, 0, 0);
        }
        // If the common start failed, every sensor gets NoDevice. A slot still reading 0 gives
        // ReadError, not Busy, and that sensor's scratchpad is not fetched.
        for (Sensor& s : sensors) {
            if (!converting)
                s.value = ReadingCode::NoDevice;
            else if (!select(h, s.rom) || (TMTouchByte(h, 0x01).value & 0x01) == 0)
                s.value = ReadingCode::ReadError;
            else
                s.value = readScratchpad(h, s.rom);
        }
    } else {
        for (Sensor& s : sensors)
            s.value = readSequential(h, s.rom);
    }

    bool allRead = true;
    for (const Sensor& s : sensors) {
        out << s.rom.toHex() << ' ' << familyName(s.rom.family()) << ' ' << valueText(s.value) << '\n';
        // One code is enough for exit status 1, but the remaining sensors are still printed.
        allRead = allRead && !ReadingCode::isCode(s.value);
    }
    out.flush();
    TMEndSession(h);
    return allRead ? 0 : 1;
}

const ToolCommandRegistration registration({QStringLiteral("read"),
                                            QStringLiteral("read every thermometer on a 1-Wire line once"), runRead});

} // namespace
