// The small readers every stored text and number goes through: Windows-1251 texts of fixed width, the number
// patterns of the options, numbers typed or stored as text, and the rounding the tables, logs and tray show.
// Input: a float32 (4 bytes), a decimals byte, then a text.
#include "Cp1251.h"
#include "FixedText.h"
#include "FuzzSupport.h"
#include "NumberFormat.h"

#include <QLocale>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void checkCp1251(const QByteArray& bytes) {
    QByteArray expected = bytes;
    expected.replace('\x98', '?'); // the one byte without a character
    if (Cp1251::encode(Cp1251::decode(bytes)) != expected)
        fuzz::fail("a Windows-1251 text does not encode back to its bytes");
}

void checkFixedText(const QByteArray& bytes) {
    FixedText<20> field;
    std::memcpy(field.raw.data(), bytes.constData(), static_cast<std::size_t>(qMin<qsizetype>(bytes.size(), 20)));
    const QString text = field.text();
    if (text.contains(QChar(0xFFFD)))
        return;
    FixedText<20> again;
    again.setText(text);
    if (again.text() != text)
        fuzz::fail("a fixed text field does not keep its text when saved again");
}

void checkRounding(float value, int decimals, const QLocale& locale) {
    const NumberFormat format = NumberFormat::withDecimals(decimals);
    const QString shown = format.format(value, locale);
    float back = 0;
    if (!std::isfinite(value)) {
        return;
    }
    if (!Numbers::parseFloat(shown, locale, back))
        fuzz::fail("a formatted number does not read back");
    const double allowed = 0.5 * std::pow(10.0, -decimals) * 1.0001 + std::abs(double(value)) * 1e-6;
    if (std::abs(double(back) - double(value)) > allowed)
        fuzz::fail("a formatted number is not the value rounded");
    if (!Numbers::parseFloat(Numbers::floatText(value, locale), locale, back) ||
        std::abs(double(back) - double(value)) > std::abs(double(value)) * 1e-6)
        fuzz::fail("the default text of a number does not read back");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5)
        return -1;
    float value = 0;
    std::memcpy(&value, data, sizeof value);
    const int decimals = data[4] % 5;
    const QByteArray bytes = fuzz::bytesOf(data + 5, size - 5);
    const QString text = QString::fromUtf8(bytes);

    checkCp1251(bytes);
    checkFixedText(bytes);
    const QLocale locales[] = {QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia)};
    for (const QLocale& locale : locales) {
        checkRounding(value, decimals, locale);
        float f = 0;
        double d = 0;
        if (Numbers::parseFloat(text, locale, f))
            checkRounding(f, decimals, locale);
        if (Numbers::parseDouble(text, locale, d) && !std::isfinite(d))
            fuzz::fail("a typed number reads as infinite or NaN");
    }
    const NumberFormat pattern = NumberFormat::fromPattern(text);
    if (pattern.decimals() < 0 || pattern.decimals() > 4)
        fuzz::fail("a number pattern gives an impossible count of decimals");
    if (NumberFormat::fromPattern(pattern.pattern()) != pattern)
        fuzz::fail("a number pattern does not read back");
    Numbers::roundDecimalText(text, decimals);
    return 0;
}
