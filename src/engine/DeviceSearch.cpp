#include "DeviceSearch.h"

#include "BusThread.h"
#include "SeriesColour.h"

#include <algorithm>

namespace {

// The bus side of one family: every ROM the search yields from the family's start on.
std::vector<TmexDriver::RomBuffer> searchFrom(BusAccess& bus, std::int16_t family) {
    std::vector<TmexDriver::RomBuffer> roms;
    if (bus.driver.TMFamilySearchSetup(bus.session, bus.state, family) != 1)
        return roms;
    // A bound against a driver that never ends the search: more than any real line holds.
    constexpr int MaxDevices = 4096;
    while (bus.driver.TMNext(bus.session, bus.state) == 1 && roms.size() < MaxDevices) {
        TmexDriver::RomBuffer rom{};
        rom[0] = 0;
        bus.driver.TMRom(bus.session, bus.state, rom);
        roms.push_back(rom);
    }
    return roms;
}

} // namespace

DeviceSearch::DeviceSearch(EngineContext& context, BusThread& bus, QObject* parent)
    : QObject(parent)
    , m_c(context)
    , m_bus(bus) {}

void DeviceSearch::search(int targetObject, std::function<void(Result)> done) {
    using Found = std::vector<std::vector<TmexDriver::RomBuffer>>;
    m_bus.run<Found>(
        this,
        [](BusAccess& bus) {
            Found perFamily;
            for (std::int16_t family : Families)
                perFamily.push_back(searchFrom(bus, family));
            return perFamily;
        },
        [this, targetObject, done = std::move(done)](Found& perFamily) {
            m_targetObject = targetObject;
            Result r;
            for (std::size_t i = 0; i < perFamily.size(); ++i)
                SearchFamily(Families[i], perFamily[i], r.found, r.added);
            done(r);
        });
}

DeviceSearch::Report DeviceSearch::report(const Result& r) {
    const QString caption = QStringLiteral("Результаты поиска устройств:");
    if (r.found > 0)
        return {caption, QStringLiteral("Всего найдено: %1\r\nДобавлено: %2").arg(r.found).arg(r.added),
                MessageIcon::Information};
    return {caption, QStringLiteral("Устройства Microlan отсутствуют!\r\nВозможен обрыв или замыкание на линии!"),
            MessageIcon::Error};
}

void DeviceSearch::SearchFamily(std::int16_t family, const std::vector<TmexDriver::RomBuffer>& roms, int& found,
                                int& added) {
    for (const TmexDriver::RomBuffer& rom : roms) {
        // The search runs on past the family; only the family's own devices count.
        if (((rom[0] ^ family) & 0x7F) != 0)
            continue;
        ++found;
        const bool known = std::any_of(m_c.devices.begin() + 1, m_c.devices.end(), [&rom](const DeviceRecord& d) {
            return std::equal(rom.begin(), rom.end(), d.Rom.begin());
        });
        if (known)
            continue;
        AddFoundDevice(rom);
        ++added;
    }
}

void DeviceSearch::AddFoundDevice(const TmexDriver::RomBuffer& rom) {
    const int n = Tables::lastIndex(m_c.devices) + 1;
    DeviceRecord d = m_c.devices[0];
    d.Name.setText(QStringLiteral("Sensor %1").arg(n));
    std::copy(rom.begin(), rom.end(), d.Rom.begin());
    d.ObjectIndex = static_cast<std::int16_t>(m_targetObject);
    d.GraphColor = RandomSeriesColour();
    m_c.devices.push_back(d);
}
