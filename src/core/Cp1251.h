#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Windows-1251, the one-byte code page of every text the program stores or logs.
namespace Cp1251 {

QString decode(QByteArrayView bytes);
// Characters without a Windows-1251 byte become '?'.
QByteArray encode(QStringView text);
char encodeChar(QChar c);

} // namespace Cp1251
