#pragma once

#include "EngineContext.h"
#include "ReadingDelivery.h"
#include "TmexDriver.h"

#include <QObject>

#include <cstdint>
#include <memory>

class BusThread;
class CycleTimer;
namespace ThermometerJobs {
struct ConversionRead;
}

// The polling cycle: passes over the device table in sequential or fast mode, driven by three timers, with the
// bus work done as jobs on the bus thread and every result applied here, on the UI thread, in the cycle's order.
class MeasurementCycle : public QObject {
    Q_OBJECT
public:
    MeasurementCycle(EngineContext& context, BusThread& bus, QObject* parent = nullptr);
    ~MeasurementCycle() override;

    // The Start command's part in the cycle: MonitoringOn and the first pass.
    void startMonitoring();
    // The Stop command's part: no next pass; a pending conversion is then dropped when its timer fires.
    void stopMonitoring();

    void StartPass();
    void ReadNextDevice();
    void StartFastConversion(bool start);
    void FinishPass();
    // Waits UpdateInterval seconds from now, then starts the next pass. Also called by the settings dialog when
    // it saves a new interval while the wait runs.
    void StartWaiting();
    bool isWaiting() const;

    // The chart option "GraphChangesOnly": a pass without a changed reading adds no chart point.
    void setGraphChangesOnly(bool changesOnly) { m_graphChangesOnly = changesOnly; }

    // The text a disabled device's value cell gets in every pass.
    static QString disabledText();
    // The event-list line of a bus failure, added once until the next success.
    static QString busErrorLine();
    // Whether the driver can select the device by its stored ROM. A family byte of 0 asks the driver for the ROM
    // of the last search instead, and a byte outside 0..255 is refused: either way the selection made before would
    // stay, and the device would show another device's reading.
    static bool hasSelectableRom(const DeviceRecord& device);

signals:
    // A pass ended (FinishPass ran); the host may count passes.
    void passFinished();
    // A reading (°C or a reading code) was handed to the delivery for a device, changed or not.
    void readingDelivered(int device, float value);

private:
    void onReadyTimer();
    void onFastReadyTimer();
    void onWatchdog();
    void onReadAgainTimer();
    void selectionFailed();
    // The code of a device whose ROM the driver cannot select; see hasSelectableRom.
    float unselectable();
    void logBusErrorOnce();
    float valueOf(const ThermometerJobs::ConversionRead& read, float notReleased);
    DeliveryOutcome deliver(float value);
    TmexDriver::RomBuffer romOf(int index);
    // A job's result that comes back after Stop, or after a new pass began, belongs to an abandoned pass: it must
    // not deliver, light the lamp or finish the pass.
    bool stale(std::uint64_t pass) const;

    EngineContext& m_c;
    BusThread& m_bus;
    std::unique_ptr<CycleTimer> m_watchdog;
    std::unique_ptr<CycleTimer> m_ready;
    std::unique_ptr<CycleTimer> m_fastReady;
    std::unique_ptr<CycleTimer> m_readAgain;
    // The device whose conversion runs in sequential mode: the read selects it again by this ROM.
    TmexDriver::RomBuffer m_convertingRom{};
    std::uint32_t m_waitStart = 0;
    bool m_graphChangesOnly = false;
    // Counts passes and stops; a job's result that comes back after either is dropped.
    std::uint64_t m_pass = 0;
};
