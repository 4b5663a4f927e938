#pragma once

#include <QString>

struct EngineContext;

// What the cycle does after a delivery.
enum class DeliveryOutcome {
    Done,
    // A first 85.0 in sequential mode: CurrentDevice was stepped back; read the device again after a second.
    ReadAgain,
};

// The text the value column shows for a reading code (-501, -502, -503); empty for anything else.
QString readingCodeText(float code);

// Stores a reading (°C or a reading code) for the device CurrentDevice: its cell, last-value file, tray and
// alarms, and PassChanged when the stored value changes. Runs on the UI thread.
DeliveryOutcome DeliverReading(EngineContext& context, float value);

// Seconds the cycle waits before reading a device again after a first 85.0.
constexpr int ReadAgainDelayMs = 1000;
