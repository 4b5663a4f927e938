#pragma once

#include "TmexDriver.h"

#include <QString>

// The driver calls on the program's 1-Wire facade: its sessions, adapters and simulated lines. Created on any
// thread, used on the bus thread only (a facade session belongs to the thread that started it).
class FacadeTmexDriver : public TmexDriver {
public:
    // portDevice: the option "PortDevice", a serial device path that overrides the port number.
    explicit FacadeTmexDriver(QString portDevice = {});

    std::int32_t TMExtendedStartSession(std::int16_t port, std::int16_t portType) override;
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

    // The simulated line (PortType 100) of a port, from the configuration file "PortDevice" names, or the default
    // line when it names none. False with the reason when the file cannot be used.
    static bool prepareSimulatedLine(std::int16_t port, const QString& configFile, QString* error);

private:
    QString m_portDevice;
};
