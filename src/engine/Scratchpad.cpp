#include "Scratchpad.h"

#include "DeviceRecord.h"

#include <algorithm>
#include <cmath>

float DecodeScratchpad(const Scratchpad& buffer, const DeviceRecord& device, bool highRes) {
    double t = 0;
    switch (device.family()) {
    case DeviceRecord::FamilyDS18S20: {
        int raw = buffer[0];
        if (buffer[1] & 1)
            raw -= 256;
        t = raw / 2.0;
        if (highRes && buffer[7] != 0)
            t = std::floor(t) - 0.25 + (double(buffer[7]) - double(buffer[6])) / double(buffer[7]);
        break;
    }
    case DeviceRecord::FamilyDS18B20: {
        int raw = buffer[1] * 256 + buffer[0];
        if (buffer[1] > 7)
            raw -= 65536;
        t = raw / 16.0;
        break;
    }
    default:
        break;
    }
    return static_cast<float>(t + double(device.Correction));
}

bool isDeadScratchpad(const Scratchpad& buffer, std::uint8_t crcByte) {
    return crcByte == 0 && std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 0; });
}
