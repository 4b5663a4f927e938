#pragma once

#include <QLocale>
#include <QString>

// The program's one number formatter. A pattern "##0" .. "##0.0000": at least one integer digit, exactly n
// decimals, rounded half away from zero, with the locale's decimal separator and no grouping.
class NumberFormat {
public:
    NumberFormat() = default;
    static NumberFormat withDecimals(int decimals);
    // "##0.00" and the like; anything else gives four decimals.
    static NumberFormat fromPattern(const QString& pattern);

    int decimals() const { return m_decimals; }
    QString pattern() const;

    // Rounds the decimal text of a float32 (as the user sees the value), not its binary expansion.
    QString format(float value, const QLocale& locale = QLocale()) const;
    QString format(double value, const QLocale& locale = QLocale()) const;
    // The value rounded as format() rounds it, read back as a float32.
    float round(float value) const;

    bool operator==(const NumberFormat&) const = default;

private:
    int m_decimals = 4;
};

namespace Numbers {

// The default text of a float32: the value rounded to seven significant digits without trailing zeros, which
// is its shortest form that reads back whenever that has seven digits or fewer, e.g. 23.5, -0.0625, 21,
// 23.33333; with the locale's decimal separator.
QString floatText(float value, const QLocale& locale = QLocale());
QString doubleText(double value, const QLocale& locale = QLocale());

// Rounds a plain decimal text ("-12.345") to n decimals, half away from zero; the result uses '.'.
QString roundDecimalText(const QString& decimalText, int decimals);

// Reads a number written with the locale's separator or with '.'; nullopt-like false on failure.
bool parseFloat(const QString& text, const QLocale& locale, float& out);
// A number as a user types it into a field: in the locale's form (no grouping) or with a point, finite; out is
// left alone on failure.
bool parseDouble(const QString& text, const QLocale& locale, double& out);

} // namespace Numbers
