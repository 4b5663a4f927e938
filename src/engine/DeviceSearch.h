#pragma once

#include "EngineContext.h"
#include "MessageSink.h"
#include "TmexDriver.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class BusThread;

// The search command's bus side: thermometers of families 0x10 and then 0x28 are looked for on the line, counted
// and appended to the device table when they are new. The search runs as one bus job; the table is changed on the
// UI thread when the job is done. Offered only while monitoring is off.
class DeviceSearch : public QObject {
    Q_OBJECT
public:
    struct Result {
        int found = 0; // thermometers of the two families seen on the line
        int added = 0; // new records appended
    };
    // The message box that reports a search.
    struct Report {
        QString caption;
        QString text;
        MessageIcon icon;
    };

    DeviceSearch(EngineContext& context, BusThread& bus, QObject* parent = nullptr);

    // Searches both families; new devices go into the object targetObject. done gets the counts.
    void search(int targetObject, std::function<void(Result)> done);
    static Report report(const Result& result);

    // The UI side of SearchFamily, over the ROMs the bus found after the family's search setup (in search order).
    void SearchFamily(std::int16_t family, const std::vector<TmexDriver::RomBuffer>& roms, int& found, int& added);
    // Appends one record copied from the template: "Sensor n", this ROM, the target object, a random colour.
    void AddFoundDevice(const TmexDriver::RomBuffer& rom);

    static constexpr std::int16_t Families[] = {0x10, 0x28};

private:
    EngineContext& m_c;
    BusThread& m_bus;
    int m_targetObject = -1;
};
