#pragma once

#include "DeviceRecord.h"
#include "ObjectRecord.h"
#include "SettingsFixtures.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Settings files of earlier program versions, built byte by byte at the offsets of their layouts, with the
// records the conversion must make of them.
namespace OldFixture {

// The values an old device record holds; element 0 is the old template.
struct OldDevice {
    qint16 serial;
    QString name;
    float tempMin, tempMax, humMin, humMax;
    qint32 color;
    float correction;
    bool isWet;
    qint16 pair;
    qint16 object;
    bool logHumidity;
};

OldDevice oldDevice(int i);

inline const QString kOldWav = QStringLiteral("C:\\Orvalis\\Sounds\\Alarm0.Wav");
inline const QByteArray kSpare = QByteArray("old spare\0x\x05", 12);

// The fields every layout names, with the values every converted device gets.
DeviceRecord namedFields(const OldDevice& d);

// devices.dat 2.12.4/2.13.4 (2698 bytes): the current layout up to LogHumidity, with every field the conversion
// must not take over holding something.
QByteArray device2698(const OldDevice& d);
DeviceRecord expected2698(const OldDevice& d);
// devices.dat 2.11.4 (1150 bytes); the ignored fields hold something.
QByteArray device1150(const OldDevice& d);
DeviceRecord expected1150(const OldDevice& d);
// ds1820.dat (1120 bytes): limits in whole degrees. namedFields() is what it converts to.
QByteArray device1120(const OldDevice& d);

// The values of an old object record; the lists agree with the devices of oldDevice().
struct OldObject {
    QString name;
    qint16 tempMin, tempMax, humMin, humMax;
    qint16 tempSource, humSource;
    QList<qint16> devices;
    Fixture::ObjectTail tail;
};

OldObject oldObject(int i);
// objects.dat (1102 bytes with the list counted as 4).
QByteArray object1102(int i);
ObjectRecord expected1102(int i);

// Current-layout objects for an old devices.dat: objects 0..3, devices 1, 2 in object 2 and 3 in object 3.
QList<QByteArray> currentObjects(const QString& folder);
// An old devices.dat with devices 0..deviceCount in the layout of version.
QByteArray oldDevicesDat(const QString& folder, const QString& version, int deviceCount,
                         Fixture::FileLayout layout = {});
QByteArray ds1820Dat(int records);
QByteArray objectsDat(int records);

} // namespace OldFixture
