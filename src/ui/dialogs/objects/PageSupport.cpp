/*
 * Converts between numbers and text in the user's locale, and runs the file and sound buttons
 * through the services in DialogContext. When the prompt or sound service is null, the matching
 * function does nothing.
 */
#include "PageSupport.h"

#include "DialogContext.h"
#include "NumberFormat.h"
#include "Prompts.h"
#include "system/SoundPlayer.h"

#include <QLineEdit>
#include <QLocale>

namespace PageSupport {

QString numberText(float value) {
    return Numbers::floatText(value, QLocale());
}

float leadingNumber(const QString& text) {
    const QLocale locale;
    const QString t = text.trimmed();
    qsizetype i = 0;
    QString number;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        number += t[i++];
    bool digits = false;
    while (i < t.size() && t[i].isDigit()) {
        number += t[i++];
        digits = true;
    }
    // The separator is rewritten as a point so that the C locale can read the result: with a
    // decimal comma, "-5,5x" becomes "-5.5".
    if (i < t.size() && (t[i] == QLatin1Char('.') || t.mid(i, locale.decimalPoint().size()) == locale.decimalPoint())) {
        i += t[i] == QLatin1Char('.') ? 1 : locale.decimalPoint().size();
        QString fraction;
        while (i < t.size() && t[i].isDigit())
            fraction += t[i++];
        // A separator with no digits after it is dropped, so "12." reads as 12.
        if (!fraction.isEmpty()) {
            number += QLatin1Char('.') + fraction;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    return QLocale::c().toFloat(number);
}

bool readNumber(const QString& text, float& value) {
    return Numbers::parseFloat(text, QLocale(), value);
}

void chooseFile(const DialogContext& context, QWidget* owner, QLineEdit* box, bool sound) {
    if (context.prompts == nullptr)
        return;
    const QString title = sound ? QStringLiteral("Открыть звуковой файл") : QStringLiteral("Открыть файл");
    const QString filter = sound ? QStringLiteral("Wav files (*.wav);;All Files (*.*)")
                                 : QStringLiteral("Program files (*.exe);;All Files (*.*)");
    const QString path = context.prompts->openFileName(owner, title, context.programFolder, filter);
    // An empty path leaves the box as it was. Otherwise setText emits textChanged, through which
    // ObjectPage learns of the new path.
    if (!path.isEmpty())
        box->setText(path);
}

void playSound(const DialogContext& context, const QLineEdit* box) {
    if (context.sound != nullptr)
        context.sound->playOnce(box->text().trimmed());
}

} // namespace PageSupport
