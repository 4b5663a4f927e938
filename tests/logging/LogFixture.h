#pragma once

#include "DataLog.h"
#include "EventList.h"
#include "LastValueFiles.h"
#include "ManualRetryScheduler.h"
#include "Options.h"
#include "ProgramLog.h"
#include "Tables.h"
#include "TempHome.h"

#include <QDateTime>
#include <QLocale>

#include <memory>

// A program folder with empty tables, the data log on with one decimal (W = 9), a fixed clock at 14.12.25 10:33:00
// (also the stamp) and retries run by hand.
class LogFixture {
public:
    // programFolder: the temporary folder unless given.
    explicit LogFixture(const QLocale& locale = QLocale::c(), const QString& programFolder = QString());

    // Appends a device to object 1 (or the given object) and rebuilds the device lists; returns its index.
    int addDevice(int family, float temperature, bool logTemperature = true, int object = 1);
    // Appends an object; returns its index.
    int addObject();
    void rebuildLists() { Tables::rebuildDeviceLists(devices, objects); }
    // The beginning of an event-list line for the current stamp in the C locale: "14.12.25; 10:33:00".
    QString eventPrefix() const;

    QString dataLogPath() const { return log->dataLog().filePath(); }
    QByteArray dataLogBytes() const;
    QByteArray errorLogBytes() const { return home.read(QStringLiteral("Orvalis.log")); }
    QStringList events() const { return log->eventList().lines(); }

    TempHome home;
    DeviceTable devices;
    ObjectTable objects;
    Options options;
    QDateTime clock;
    ManualRetryScheduler* scheduler = nullptr;
    std::unique_ptr<ProgramLog> log;
};
