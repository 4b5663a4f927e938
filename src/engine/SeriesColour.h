#pragma once

#include <cstdint>

class QRandomGenerator;

// A random light colour for a new chart series, 0x00BBGGRR: red 50..199, green and blue 100..249.
std::int32_t RandomSeriesColour();
std::int32_t RandomSeriesColour(QRandomGenerator& random);
