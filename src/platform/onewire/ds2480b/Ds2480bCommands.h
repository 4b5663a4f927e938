#pragma once

#include <cstdint>

// Command bytes of the DS2480B serial 1-Wire line driver. In command mode a byte with bit 7 set is a
// communication command (bits 6..5 choose single bit, search accelerator, reset or pulse; bits 3..2 the
// speed), a byte with bit 7 clear a configuration command. In data mode every byte is a 1-Wire byte, except
// 0xE3, which returns to command mode unless it is doubled.
namespace onewire::ds2480b {

constexpr std::uint8_t DataMode = 0xE1;
constexpr std::uint8_t CommandMode = 0xE3;
constexpr std::uint8_t PulseTermination = 0xF1;

constexpr std::uint8_t CommFlag = 0x81; // bit 7 and bit 0 of every communication command
constexpr std::uint8_t FunctionMask = 0x60;
constexpr std::uint8_t FunctionSingleBit = 0x00;
constexpr std::uint8_t FunctionSearch = 0x20;
constexpr std::uint8_t FunctionReset = 0x40;
constexpr std::uint8_t FunctionPulse = 0x60;
constexpr std::uint8_t BitOne = 0x10; // single bit: the bit value; search: accelerator on; pulse: 12 V
constexpr std::uint8_t SpeedMask = 0x0C;
constexpr std::uint8_t SpeedStandard = 0x00;
constexpr std::uint8_t SpeedFlexible = 0x04;
constexpr std::uint8_t SpeedOverdrive = 0x08;
constexpr std::uint8_t SpeedPulse = 0x0C;       // the speed field of a pulse command
constexpr std::uint8_t StrongPullupFlag = 0x02; // single bit: strong pull-up after the slot; pulse: arm

// The first byte after power-up or a break: a reset at standard speed and 9600 baud, which the chip only uses
// to calibrate its timing.
constexpr std::uint8_t TimingByte = CommFlag | FunctionReset | SpeedStandard;     // 0xC1
constexpr std::uint8_t StrongPullupPulse = CommFlag | FunctionPulse | SpeedPulse; // 0xED

// Communication commands at a speed (SpeedStandard, SpeedFlexible, SpeedOverdrive).
constexpr std::uint8_t resetCommand(std::uint8_t speed) {
    return static_cast<std::uint8_t>(CommFlag | FunctionReset | speed);
}
constexpr std::uint8_t searchCommand(bool on, std::uint8_t speed) {
    return static_cast<std::uint8_t>(CommFlag | FunctionSearch | (on ? BitOne : 0) | speed);
}
constexpr std::uint8_t singleBit(bool bit, std::uint8_t speed, bool strongPullupAfter = false) {
    return static_cast<std::uint8_t>(CommFlag | FunctionSingleBit | (bit ? BitOne : 0) | speed |
                                     (strongPullupAfter ? StrongPullupFlag : 0));
}

// Reset response: bits 7..6 set, bit 5 = 12 V present, bits 4..2 chip id, bits 1..0 the line.
constexpr std::uint8_t ResetResponseMarkMask = 0xC0;
constexpr std::uint8_t ChipIdMask = 0x1C;
constexpr std::uint8_t ChipIdDs2480b = 0x0C;
constexpr std::uint8_t ResetResultMask = 0x03;
constexpr std::uint8_t ResetShort = 0x00;
constexpr std::uint8_t ResetPresence = 0x01;
constexpr std::uint8_t ResetAlarmingPresence = 0x02;
constexpr std::uint8_t ResetNoPresence = 0x03;

// Configuration parameters and their value codes.
enum Parameter : std::uint8_t {
    ReadParameter = 0,
    PulldownSlewRate = 1,     // PDSRC
    ProgrammingPulse = 2,     // PPD
    StrongPullupDuration = 3, // SPUD
    Write1LowTime = 4,        // W1LT
    SampleOffset = 5,         // DSO/W0RT
    LoadSensorThreshold = 6,  // LOAD
    BaudRate = 7,             // RBR
};
constexpr std::uint8_t SpudInfinite = 7;
constexpr std::uint8_t SpudForbidden = 6;   // the datasheet warns that this code gives unexpected results
constexpr std::uint8_t RbrInvertedFrom = 4; // codes 4..7 invert the polarity of RXD and TXD

// The flexible-speed timings our adapter sets (value codes): 1.37 V/µs, 10 µs, 8 µs.
constexpr std::uint8_t SlewRate137 = 3;
constexpr std::uint8_t Write1Low10us = 2;
constexpr std::uint8_t SampleOffset8us = 5;

constexpr std::uint8_t configWrite(Parameter parameter, std::uint8_t value) {
    return static_cast<std::uint8_t>((parameter << 4) | ((value & 0x07) << 1) | 0x01);
}
constexpr std::uint8_t configRead(Parameter parameter) {
    return static_cast<std::uint8_t>((parameter << 1) | 0x01);
}

} // namespace onewire::ds2480b
