#pragma once

#include "TmexDriver.h"

#include <QString>

// The driver calls on the program's 1-Wire facade: its sessions, adapters and simulated lines. Created on any
// thread, used on the bus thread only (a facade session belongs to the thread that started it).
class FacadeTmexDriver : public TmexDriver {
public:
    // With PortType 100 a non-empty portDevice names the simulated line's configuration, installed for the port
    // before the session starts; a file that cannot be used makes the port unavailable.
    std::int32_t TMExtendedStartSession(std::int16_t port, std::int16_t portType, const QString& portDevice) override;
    std::int16_t TMSetup(std::int32_t session) override;
    void TMEndSession(std::int32_t session) override;
    void TMClose(std::int32_t session) override;
    void TMRom(std::int32_t session, std::int32_t state, RomBuffer& rom) override;
    std::int16_t TMAccess(std::int32_t session, std::int32_t state) override;
    std::int16_t TMTouchReset(std::int32_t session) override;
    std::int16_t TMTouchByte(std::int32_t session, std::int16_t byte) override;
    void TMOneWireLevel(std::int32_t session, std::int16_t operation, std::int16_t level, std::int16_t primed) override;
    std::int16_t TMFamilySearchSetup(std::int32_t session, std::int32_t state, std::int16_t family) override;
    std::int16_t TMNext(std::int32_t session, std::int32_t state) override;
    // The facade's own block call: the adapter gets the whole transaction at once.
    bool TMBlock(std::int32_t session, std::int32_t state, Select select, std::vector<std::uint8_t>& bytes,
                 bool strongPullupAfter) override;
    // All blocks in one call of the facade: the DS9097U gets them as one exchange.
    void TMBlocks(std::int32_t session, std::int32_t state, std::vector<Block>& blocks) override;
    std::vector<AdapterEvent> takeAdapterEvents(std::int32_t session) override;

    // Installs the simulated line of a port from a configuration file (the default line when the name is empty).
    // False with the reason when the file cannot be used. Thread-safe.
    static bool prepareSimulatedLine(std::int16_t port, const QString& configFile, QString* error);

private:
    // The configuration installed last, so that the retries of a start do not build the line again.
    QString m_installedLine;
};
