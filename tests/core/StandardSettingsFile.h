#pragma once

#include "SettingsFixtures.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The current settings file most tests of the device settings file start from.
namespace Fixture {

// The references of the standard fixture: devices 1..3 and objects 1..3.
struct References {
    QList<qint16> objectIndex{2, 2, 3};
    QList<qint16> tempSource{-1, 1, 0};
    QList<qint16> humSource{-1, 2, -1};
};

// Three devices in objects "Склад" (a dry/wet pair) and "Улица", every kind of field set, run-time fields holding
// leftovers unless cleared (as loading leaves them).
struct StandardFile {
    QByteArray bytes;
    FileMap map;
};

StandardFile standardFile(const QString& folder, const References& refs = {}, bool runTimeCleared = false,
                          const FileLayout& layout = {});

// bytes with the int16 at offset replaced.
QByteArray patched16(QByteArray bytes, int offset, qint16 v);

} // namespace Fixture
