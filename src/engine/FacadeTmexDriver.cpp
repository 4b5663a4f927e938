#include "FacadeTmexDriver.h"

#include "EngineLog.h"
#include "PortType.h"
#include "Tmex.h"
#include "sim/LineConfig.h"
#include "sim/SimulatedLineRegistry.h"

#include <span>

using onewire::Status;

std::int32_t FacadeTmexDriver::TMExtendedStartSession(std::int16_t port, std::int16_t portType,
                                                      const QString& portDevice) {
    TMSessionOptions options;
    if (portType == onewire::PortType::Simulated) {
        // For the simulated line "PortDevice" names its configuration, not a serial device.
        const QString key = QStringLiteral("%1:%2").arg(port).arg(portDevice);
        if (!portDevice.isEmpty() && key != m_installedLine) {
            QString error;
            if (!prepareSimulatedLine(port, portDevice, &error)) {
                qCWarning(lcEngine) << "simulated line" << portDevice << "not usable:" << error;
                return TmexResult::PortNotAvailable;
            }
            m_installedLine = key;
        }
    } else {
        options.portDevice = portDevice;
    }
    return ::TMExtendedStartSession(port, portType, options).code();
}

std::int16_t FacadeTmexDriver::TMSetup(std::int32_t session) {
    return static_cast<std::int16_t>(::TMSetup(session));
}

void FacadeTmexDriver::TMEndSession(std::int32_t session) {
    ::TMEndSession(session);
}

void FacadeTmexDriver::TMClose(std::int32_t session) {
    ::TMClose(session);
}

void FacadeTmexDriver::TMRom(std::int32_t session, std::int32_t state, RomBuffer& rom) {
    ::TMRom(session, state, std::span<std::int16_t>(rom.data(), rom.size()));
}

std::int16_t FacadeTmexDriver::TMAccess(std::int32_t session, std::int32_t state) {
    return ::TMAccess(session, state) == Status::Done ? 1 : 0;
}

std::int16_t FacadeTmexDriver::TMTouchReset(std::int32_t session) {
    return ::TMTouchReset(session) == Status::Done ? 1 : 0;
}

std::int16_t FacadeTmexDriver::TMTouchByte(std::int32_t session, std::int16_t byte) {
    // A failed exchange reads as a line held low: never as a released line or as data.
    const TMByteResult r = ::TMTouchByte(session, byte);
    return r.ok() ? r.value : 0;
}

void FacadeTmexDriver::TMOneWireLevel(std::int32_t session, std::int16_t operation, std::int16_t level,
                                      std::int16_t primed) {
    ::TMOneWireLevel(session, operation, level, primed);
}

std::int16_t FacadeTmexDriver::TMFamilySearchSetup(std::int32_t session, std::int32_t state, std::int16_t family) {
    return ::TMFamilySearchSetup(session, state, family) == Status::Done ? 1 : 0;
}

std::int16_t FacadeTmexDriver::TMNext(std::int32_t session, std::int32_t state) {
    return ::TMNext(session, state) == Status::Done ? 1 : 0;
}

namespace {

onewire::Select selectOf(TmexDriver::Select select) {
    switch (select) {
    case TmexDriver::Select::Match:
        return onewire::Select::Match;
    case TmexDriver::Select::Skip:
        return onewire::Select::Skip;
    case TmexDriver::Select::None:
        break;
    }
    return onewire::Select::None;
}

QByteArray bytesOf(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Puts the bytes read back in place; false unless the block was done and every byte came back.
bool takeReceived(const TMBlockResult& r, std::vector<std::uint8_t>& bytes) {
    if (!r.ok() || r.received.size() != static_cast<qsizetype>(bytes.size()))
        return false;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(r.received[static_cast<qsizetype>(i)]);
    return true;
}

} // namespace

bool FacadeTmexDriver::TMBlock(std::int32_t session, std::int32_t, Select select, std::vector<std::uint8_t>& bytes,
                               bool strongPullupAfter) {
    return takeReceived(::TMBlock(session, selectOf(select), bytesOf(bytes), strongPullupAfter), bytes);
}

void FacadeTmexDriver::TMBlocks(std::int32_t session, std::int32_t, std::vector<Block>& blocks) {
    std::vector<TMBlockRequest> requests;
    std::vector<std::size_t> sent; // the block of each request: a ROM the driver cannot take is not sent
    requests.reserve(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        Block& b = blocks[i];
        b.done = false;
        TMBlockRequest request;
        request.select = selectOf(b.select);
        if (b.select == Select::Match) {
            const std::optional<onewire::RomCode> rom =
                onewire::RomCode::fromInt16(std::span<const std::int16_t>(b.rom.data(), b.rom.size()));
            if (!rom)
                continue;
            request.rom = *rom;
        }
        request.send = bytesOf(b.bytes);
        request.strongPullupAfter = b.strongPullupAfter;
        requests.push_back(std::move(request));
        sent.push_back(i);
    }
    const std::vector<TMBlockResult> results = ::TMBlocks(session, requests);
    for (std::size_t r = 0; r < results.size() && r < sent.size(); ++r)
        blocks[sent[r]].done = takeReceived(results[r], blocks[sent[r]].bytes);
}

std::vector<TmexDriver::AdapterEvent> FacadeTmexDriver::takeAdapterEvents(std::int32_t session) {
    std::vector<AdapterEvent> events;
    for (const TMAdapterEvent e : ::TMTakeAdapterEvents(session))
        events.push_back(e == TMAdapterEvent::Lost ? AdapterEvent::Lost : AdapterEvent::Back);
    return events;
}

bool FacadeTmexDriver::prepareSimulatedLine(std::int16_t port, const QString& configFile, QString* error) {
    if (configFile.isEmpty())
        return true; // the registry builds the default line on first use
    const std::optional<onewire::LineConfig> config = onewire::LineConfig::load(configFile, error);
    if (!config)
        return false;
    onewire::SimulatedLineRegistry::install(port, config->build(std::make_shared<onewire::SteadyClock>()));
    return true;
}
