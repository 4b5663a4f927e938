#include "LineFaultInjector.h"

#include "Ds18x20.h"

#include <QStringList>

namespace onewire {

LineFaultInjector::LineFaultInjector(std::shared_ptr<SimulatedLine> line)
    : m_line(std::move(line)) {}

void LineFaultInjector::applyCrc() {
    for (const RomCode& rom : m_line->roms()) {
        if (m_vanished.contains(rom.toHex()))
            continue;
        m_line->withDevice(rom, [this](SimulatedDevice& d) {
            if (auto* t = dynamic_cast<Ds18x20*>(&d))
                t->setFault(m_crcRate > 0 ? Ds18x20::Fault::Crc : Ds18x20::Fault::None, m_crcRate);
        });
    }
}

bool LineFaultInjector::apply(const QString& command, QString* error) {
    const QStringList words = command.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("fault command \"%1\": %2").arg(command.trimmed(), why);
        return false;
    };
    if (words.size() != 2)
        return fail(QStringLiteral("expected a command and one argument"));
    const QString& verb = words[0];
    const QString& arg = words[1];
    if (verb == QLatin1String("crc")) {
        bool ok = false;
        const double rate = arg.toDouble(&ok);
        if (!ok || rate < 0 || rate > 1)
            return fail(QStringLiteral("the rate must be a number from 0 to 1"));
        m_crcRate = rate;
        applyCrc();
        return true;
    }
    if (verb == QLatin1String("clock")) {
        bool ok = false;
        const qint64 ms = arg.toLongLong(&ok);
        if (!ok || ms < 0)
            return fail(QStringLiteral("the time must be a whole number of milliseconds"));
        // A client on an injected clock skips its waits: the line must see the same time pass, or a conversion
        // the client waited for would still be running when it reads.
        if (const auto manual = std::dynamic_pointer_cast<ManualClock>(m_line->clock())) {
            const std::int64_t behindUs = ms * 1000 - manual->nowUs();
            if (behindUs > 0)
                manual->advanceUs(behindUs);
        }
        return true;
    }
    if (verb == QLatin1String("line")) {
        if (arg == QLatin1String("none"))
            m_line->setLineFault(SimulatedLine::LineFault::None);
        else if (arg == QLatin1String("no_presence"))
            m_line->setLineFault(SimulatedLine::LineFault::NoPresence);
        else if (arg == QLatin1String("short_circuit"))
            m_line->setLineFault(SimulatedLine::LineFault::ShortCircuit);
        else
            return fail(QStringLiteral("the line fault must be none, no_presence or short_circuit"));
        return true;
    }
    if (verb == QLatin1String("vanish") || verb == QLatin1String("return")) {
        const std::optional<RomCode> rom = RomCode::fromHex(arg);
        if (!rom)
            return fail(QStringLiteral("not a ROM code"));
        const bool vanish = verb == QLatin1String("vanish");
        const double rate = m_crcRate;
        const bool found = m_line->withDevice(*rom, [vanish, rate](SimulatedDevice& d) {
            auto* t = dynamic_cast<Ds18x20*>(&d);
            if (!t)
                return;
            if (vanish)
                t->setFault(Ds18x20::Fault::Absent, 1.0);
            else
                t->setFault(rate > 0 ? Ds18x20::Fault::Crc : Ds18x20::Fault::None, rate);
        });
        if (!found)
            return fail(QStringLiteral("no such thermometer on the line"));
        if (vanish)
            m_vanished.insert(rom->toHex());
        else
            m_vanished.remove(rom->toHex());
        return true;
    }
    return fail(QStringLiteral("unknown command"));
}

} // namespace onewire
