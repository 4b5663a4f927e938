#include "TableEdits.h"

#include "Options.h"
#include "SeriesColour.h"

namespace TableEdits {

namespace {

bool validDevice(const DeviceTable& devices, int d) {
    return d >= 1 && d <= Tables::lastIndex(devices);
}

bool validObject(const ObjectTable& objects, int o) {
    return o >= 1 && o <= Tables::lastIndex(objects);
}

void freePartner(DeviceTable& devices, int d) {
    const int p = devices[std::size_t(d)].PairDevice;
    if (p != 0 && validDevice(devices, p) && devices[std::size_t(p)].PairDevice == d) {
        devices[std::size_t(p)].PairDevice = 0;
        devices[std::size_t(p)].IsWet = false;
    }
}

void dropSourceRoles(const DeviceTable& devices, ObjectTable& objects, int d) {
    const int o = devices[std::size_t(d)].ObjectIndex;
    if (!validObject(objects, o))
        return;
    ObjectRecord& obj = objects[std::size_t(o)];
    if (obj.TempSource == d)
        obj.TempSource = 0;
    if (obj.HumSource == d)
        obj.HumSource = 0;
}

// The tray names its entry by position: it must follow the entry, not the position.
void renumberTray(Options& options, int type, int removed) {
    if (options.TrayIconObjectType != type)
        return;
    if (options.TrayIconObjectNum == removed)
        options.TrayIconObjectNum = 0;
    else if (options.TrayIconObjectNum > removed)
        --options.TrayIconObjectNum;
}

} // namespace

int AppendObject(ObjectTable& objects, const QString& name) {
    ObjectRecord o = objects[0];
    const int index = static_cast<int>(objects.size());
    o.Name.setText(name);
    o.Number = static_cast<std::int16_t>(index);
    o.GraphColor = RandomSeriesColour();
    objects.push_back(o);
    return index;
}

void removeDevice(DeviceTable& devices, ObjectTable& objects, Options& options, int j) {
    if (!validDevice(devices, j))
        return;
    // Every device that names j as its partner leaves the pair. Besides j's own partner that can be a device
    // left naming j from a one-sided pair of an older file; after the shift below it would name j's successor,
    // or itself. A partner j names that is paired with another device keeps that pair.
    for (std::size_t x = 0; x < devices.size(); ++x) {
        if (int(x) != j && devices[x].PairDevice == j) {
            devices[x].PairDevice = 0;
            devices[x].IsWet = false;
        }
    }
    dropSourceRoles(devices, objects, j);
    devices.erase(devices.begin() + j);
    for (std::size_t o = 0; o < objects.size(); ++o) {
        if (objects[o].TempSource > j)
            --objects[o].TempSource;
        if (objects[o].HumSource > j)
            --objects[o].HumSource;
    }
    for (DeviceRecord& d : devices) {
        if (d.PairDevice > j)
            --d.PairDevice;
    }
    renumberTray(options, 1, j);
}

void removeObject(DeviceTable& devices, ObjectTable& objects, Options& options, int i) {
    // Object 1 holds the stand-alone devices and is never removed.
    if (i < 2 || i > Tables::lastIndex(objects))
        return;
    objects.erase(objects.begin() + i);
    for (std::size_t d = 1; d < devices.size(); ++d) {
        if (devices[d].ObjectIndex > i)
            --devices[d].ObjectIndex;
        else if (devices[d].ObjectIndex == i)
            devices[d].ObjectIndex = 1;
    }
    renumberTray(options, 0, i);
}

void moveDevice(DeviceTable& devices, ObjectTable& objects, int d, int target) {
    if (!validDevice(devices, d) || !validObject(objects, target))
        return;
    // A device left naming d from a one-sided pair would name a thermometer of another object; it leaves too.
    for (std::size_t x = 0; x < devices.size(); ++x) {
        if (int(x) != d && devices[x].PairDevice == d) {
            devices[x].PairDevice = 0;
            devices[x].IsWet = false;
        }
    }
    DeviceRecord& dev = devices[std::size_t(d)];
    if (dev.PairDevice != 0) {
        dev.PairDevice = 0;
        dev.IsWet = false;
    }
    dropSourceRoles(devices, objects, d);
    dev.ObjectIndex = static_cast<std::int16_t>(target);
}

bool isSourceOfItsObject(const DeviceTable& devices, const ObjectTable& objects, int j) {
    if (!validDevice(devices, j))
        return false;
    const int o = devices[std::size_t(j)].ObjectIndex;
    if (!validObject(objects, o))
        return false;
    return objects[std::size_t(o)].TempSource == j || objects[std::size_t(o)].HumSource == j;
}

void storePair(DeviceTable& devices, int d, int q, bool dWet) {
    if (!validDevice(devices, d))
        return;
    freePartner(devices, d);
    DeviceRecord& dev = devices[std::size_t(d)];
    if (q == d || !validDevice(devices, q)) {
        dev.PairDevice = 0;
        dev.IsWet = false;
        return;
    }
    // The new partner leaves whatever pair it was still in, so no third device keeps naming it.
    freePartner(devices, q);
    DeviceRecord& partner = devices[std::size_t(q)];
    dev.PairDevice = static_cast<std::int16_t>(q);
    partner.PairDevice = static_cast<std::int16_t>(d);
    dev.IsWet = dWet;
    partner.IsWet = !dWet;
}

} // namespace TableEdits
