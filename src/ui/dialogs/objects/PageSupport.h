#pragma once

#include <QString>

class QLineEdit;
class QWidget;
struct DialogContext;

// What the object and device pages share: numbers in the user's locale, and the file and sound buttons.
namespace PageSupport {

// A limit as the page shows it: as many digits as the value needs, the locale's decimal separator.
QString numberText(float value);
// The number a text begins with, 0 when it begins with none ("12abc" 12, "abc" 0); the locale's separator or '.'.
float leadingNumber(const QString& text);
// The whole text as a number; false when it is not one.
bool readNumber(const QString& text, float& value);

// The open-file dialog for a sound ("Открыть звуковой файл") or a program ("Открыть файл"), starting in the
// program folder; a chosen path replaces the box's text.
void chooseFile(const DialogContext& context, QWidget* owner, QLineEdit* box, bool sound);
// Plays the sound the box names once, without cutting a sound that plays.
void playSound(const DialogContext& context, const QLineEdit* box);

} // namespace PageSupport
