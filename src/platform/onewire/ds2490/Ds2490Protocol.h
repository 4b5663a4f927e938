#pragma once

#include <QByteArray>

#include <cstdint>

// The DS2490 USB to 1-Wire bridge as its datasheet defines it: vendor requests on endpoint 0 (control, mode and
// communication commands), the state registers and result codes on the interrupt endpoint EP1, data to the line
// on the bulk endpoint EP2 and data from the line on the bulk endpoint EP3.
namespace onewire::ds2490 {

constexpr std::uint16_t VendorId = 0x04FA;
constexpr std::uint16_t ProductId = 0x2490;
constexpr int Interface = 0;
constexpr int AlternateSetting = 3; // 64-byte bulk packets, EP1 polled every millisecond

constexpr std::uint8_t StatusEndpoint = 0x81;  // EP1, interrupt in
constexpr std::uint8_t DataOutEndpoint = 0x02; // EP2, bulk out
constexpr std::uint8_t DataInEndpoint = 0x83;  // EP3, bulk in
constexpr int FifoSize = 128;                  // EP2 and EP3 FIFOs
constexpr int CommandFifoSize = 16;

// bmRequestType of every vendor command: host to device, vendor, device.
constexpr std::uint8_t VendorRequestType = 0x40;

// bRequest
enum Request : std::uint8_t {
    ControlCmd = 0x00,
    CommCmd = 0x01,
    ModeCmd = 0x02,
};

// wValue of the control commands.
enum Control : std::uint16_t {
    ResetDevice = 0x0000,
    StartExecution = 0x0001,
    ResumeExecution = 0x0002,
    HaltWhenIdle = 0x0003,
    HaltWhenDone = 0x0004,
    FlushCommands = 0x0007,
    FlushReceiveBuffer = 0x0008,  // EP3
    FlushTransmitBuffer = 0x0009, // EP2
};

// wValue of the mode commands; wIndex carries the value.
enum Mode : std::uint16_t {
    PulseEnable = 0x0000,
    SpeedChangeEnable = 0x0001,
    OneWireSpeed = 0x0002,
    StrongPullupDuration = 0x0003,
    PulldownSlewRate = 0x0004,
    ProgPulseDuration = 0x0005,
    Write1LowTime = 0x0006,
    DataSampleOffset = 0x0007, // data sample offset / write-0 recovery time
};

// PulseEnable's value bits: bit 0 enables the 12 V programming pulse, bit 1 the strong pull-up to 5 V.
constexpr std::uint16_t EnableProgPulse = 0x01;
constexpr std::uint16_t EnableStrongPullup = 0x02;

// Speeds (OneWireSpeed, and the new speed of a 1-Wire reset).
constexpr std::uint16_t SpeedRegular = 0x00;
constexpr std::uint16_t SpeedFlexible = 0x01;
constexpr std::uint16_t SpeedOverdrive = 0x02;

// StrongPullupDuration: multiples of 16 ms, 0 lasts until a halt command ends it, 0xFF is reserved.
constexpr std::uint16_t PullupInfinite = 0x00;
constexpr int PullupUnitMs = 16;

// Communication commands: the command code in wValue's low byte with embedded bits around it.
enum Comm : std::uint16_t {
    CommSetDuration = 0x0012,
    CommBitIo = 0x0020,
    CommPulse = 0x0030,
    CommOneWireReset = 0x0042,
    CommByteIo = 0x0052,
    CommMatchAccess = 0x0064,
    CommBlockIo = 0x0074,
    CommReadStraight = 0x0080,
    CommSearchAccess = 0x00F4,
};
constexpr std::uint16_t CommCodeMask = 0x00F0 | 0x0006; // the code without IM and the bit-3 flag

// Embedded command bits.
constexpr std::uint16_t FlagIm = 0x0001;   // execute at once
constexpr std::uint16_t FlagBit3 = 0x0008; // D (bit value), SE (speed change), SM (search only), TYPE, ...
constexpr std::uint16_t FlagRst = 0x0100;  // 1-Wire reset first
constexpr std::uint16_t FlagIcp = 0x0200;  // part of a macro: no result, no data back
constexpr std::uint16_t FlagNtf = 0x0400;  // always a result, not only on an error
constexpr std::uint16_t FlagF = 0x0800;    // clear the buffers when the command fails
constexpr std::uint16_t FlagSpu = 0x1000;  // strong pull-up after the last bit or byte
constexpr std::uint16_t FlagDt = 0x2000;
constexpr std::uint16_t FlagBit14 = 0x4000; // PST, CIB, RTS (search: return discrepancy information), PS

// Offsets in the state-register packet of EP1; result codes follow the 16 registers.
enum StatusOffset : int {
    EnableFlagsAt = 0x00,
    SpeedAt = 0x01,
    PullupDurationAt = 0x02,
    ProgDurationAt = 0x03,
    SlewRateAt = 0x04,
    Write1LowAt = 0x05,
    SampleOffsetAt = 0x06,
    StatusFlagsAt = 0x08,
    CommandLowAt = 0x09,
    CommandHighAt = 0x0A,
    CommandBufferAt = 0x0B,
    DataOutBufferAt = 0x0C,
    DataInBufferAt = 0x0D,
    RegisterCount = 0x10,
};

// Device status flags.
constexpr std::uint8_t StatusPullupActive = 0x01;
constexpr std::uint8_t StatusPowerMode = 0x08;
constexpr std::uint8_t StatusHalted = 0x10;
constexpr std::uint8_t StatusIdle = 0x20;
constexpr std::uint8_t StatusEp0Full = 0x80;

// Result codes: one byte per finished command that reports; 0xA5 tells that a device came onto the line.
constexpr std::uint8_t ResultDeviceDetect = 0xA5;
constexpr std::uint8_t ResultNoPresence = 0x01;
constexpr std::uint8_t ResultShort = 0x02;
constexpr std::uint8_t ResultAlarmingPresence = 0x04;
constexpr std::uint8_t ResultEndOfSearch = 0x80;

// What one packet of EP1 says.
struct StatusPacket {
    bool valid = false;
    std::uint8_t flags = 0;
    int commandsQueued = 0;
    int dataOut = 0; // bytes waiting in EP2
    int dataIn = 0;  // bytes ready in EP3
    QByteArray results;

    static StatusPacket parse(const QByteArray& packet) {
        StatusPacket s;
        if (packet.size() < RegisterCount)
            return s;
        const auto at = [&](int i) { return static_cast<std::uint8_t>(packet[i]); };
        s.valid = true;
        s.flags = at(StatusFlagsAt);
        s.commandsQueued = at(CommandBufferAt);
        s.dataOut = at(DataOutBufferAt);
        s.dataIn = at(DataInBufferAt);
        s.results = packet.mid(RegisterCount);
        return s;
    }
    bool idle() const { return (flags & StatusIdle) != 0 && commandsQueued == 0; }
    bool pullupActive() const { return (flags & StatusPullupActive) != 0; }
};

} // namespace onewire::ds2490
