#pragma once

#include "EngineContext.h"
#include "EngineState.h"
#include "HumidityTable.h"
#include "ManualClock.h"
#include "Options.h"
#include "RecordingEngineServices.h"
#include "RecordingMessages.h"
#include "RecordingView.h"
#include "Tables.h"

#include <cstdint>

// Tables, options and recording fakes wired into one engine context. Devices get rows 1..n in table order,
// objects the rows after them.
struct EngineFixture {
    EngineFixture()
        : devices(Tables::defaultDevices(QStringLiteral("/tmp")))
        , objects(Tables::defaultObjects(QStringLiteral("/tmp")))
        , options(Options::defaults(QStringLiteral("/tmp"))) {
        options.TrayIconEnabled = false;
    }

    // Appends an enabled thermometer of the family with the given ROM tail; returns its index.
    int addDevice(int family, int object = 1) {
        DeviceRecord d = devices[0];
        d.Rom = {};
        d.Rom[0] = static_cast<std::int16_t>(family);
        d.Rom[1] = static_cast<std::int16_t>(devices.size());
        d.Enabled = true;
        d.Temperature = -500;
        d.Humidity = -500;
        d.ObjectIndex = static_cast<std::int16_t>(object);
        d.GridRow = static_cast<std::int16_t>(devices.size());
        devices.push_back(d);
        return static_cast<int>(devices.size()) - 1;
    }
    int addObject() {
        ObjectRecord o = objects[0];
        objects.push_back(o);
        return static_cast<int>(objects.size()) - 1;
    }
    // Builds the objects' device lists and gives objects rows after the devices.
    void finishTables() {
        Tables::rebuildDeviceLists(devices, objects);
        for (std::size_t i = 1; i < objects.size(); ++i)
            objects[i].GridRow = static_cast<std::int16_t>(100 + i);
    }

    DeviceTable devices;
    ObjectTable objects;
    Options options;
    EngineState state;
    HumidityTable humidity;
    RecordingView view;
    RecordingEngineServices services;
    RecordingMessages messages;
    ManualClock clock;
    EngineContext context{devices, objects, options, state, humidity, view, services, messages, clock};
};
