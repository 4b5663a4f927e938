#include "NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

// Texts above this round to infinity as a float; up to it they round to the largest float.
constexpr double kLargestFloatText = double(std::numeric_limits<float>::max()) + 0x1p103;

// The forms parseFloat accepts (the locale's, C's, a comma for a point), read as a double.
double readAsDouble(const QString& t, const QLocale& locale, bool& ok) {
    QLocale strict = locale;
    strict.setNumberOptions(QLocale::RejectGroupSeparator);
    double v = strict.toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(QString(t).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    return v;
}

// The locale's decimal sign, looked up again only when the locale changes: cell texts and the data log ask for
// it thousands of times a pass, and each lookup builds a new string.
const QString& decimalPointOf(const QLocale& locale) {
    thread_local QLocale cached = QLocale::c();
    thread_local QString point = QLocale::c().decimalPoint();
    if (locale != cached) {
        cached = locale;
        point = locale.decimalPoint();
    }
    return point;
}

QString localise(QString text, const QLocale& locale) {
    const QString& dp = decimalPointOf(locale);
    if (dp != QLatin1String("."))
        text.replace(QLatin1Char('.'), dp);
    return text;
}

// The plain decimal text of a value into buf; its length.
std::size_t plainChars(auto value, char* buf, std::size_t size) {
    // Plain notation for the values a thermometer program meets; scientific only far outside them.
    const double a = std::fabs(static_cast<double>(value));
    const auto fmt = (a == 0.0 || (a >= 1e-5 && a < 1e15)) ? std::chars_format::fixed : std::chars_format::general;
    const auto r = std::to_chars(buf, buf + size, value, fmt);
    return static_cast<std::size_t>(r.ptr - buf);
}

QString toChars(auto value) {
    char buf[64];
    return QString::fromLatin1(buf, static_cast<qsizetype>(plainChars(value, buf, sizeof buf)));
}

// roundDecimalText on a plain text in a char buffer, without the QString temporaries: the cell texts and the
// data log format thousands of values a pass. in has no exponent; out takes at least in.size() + 3 characters.
std::size_t roundPlainChars(std::string_view in, int decimals, char* out) {
    bool negative = false;
    if (!in.empty() && in.front() == '-') {
        negative = true;
        in.remove_prefix(1);
    }
    const std::size_t dot = in.find('.');
    std::string_view intPart = dot == std::string_view::npos ? in : in.substr(0, dot);
    const std::string_view frac = dot == std::string_view::npos ? std::string_view() : in.substr(dot + 1);
    if (intPart.empty())
        intPart = "0";
    const auto places = static_cast<std::size_t>(decimals);
    const bool roundUp = frac.size() > places && frac[places] >= '5';
    // digits: a spare place for a carry out of the top, then the integer digits and exactly `decimals` more.
    char digits[96];
    std::size_t n = 1;
    digits[0] = '0';
    for (char c : intPart)
        digits[n++] = c;
    for (std::size_t k = 0; k < places; ++k)
        digits[n++] = k < frac.size() ? frac[k] : '0';
    if (roundUp) {
        std::size_t i = n;
        while (i-- > 1) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
        }
        if (i == 0)
            digits[0] = '1';
    }
    const std::size_t first = digits[0] == '1' ? 0 : 1; // the carry place only when it was used
    bool allZero = true;
    for (std::size_t k = first; k < n; ++k)
        allZero = allZero && digits[k] == '0';
    std::size_t wholeStart = first;
    const std::size_t wholeEnd = n - places;
    while (wholeEnd - wholeStart > 1 && digits[wholeStart] == '0')
        ++wholeStart;
    std::size_t m = 0;
    if (negative && !allZero)
        out[m++] = '-';
    for (std::size_t k = wholeStart; k < wholeEnd; ++k)
        out[m++] = digits[k];
    if (places > 0) {
        out[m++] = '.';
        for (std::size_t k = wholeEnd; k < n; ++k)
            out[m++] = digits[k];
    }
    return m;
}

// The latin-1 text with '.' as the locale's separator.
QString localised(const char* text, std::size_t size, const QLocale& locale) {
    QString s = QString::fromLatin1(text, static_cast<qsizetype>(size));
    if (std::memchr(text, '.', size) == nullptr)
        return s;
    const QString& dp = decimalPointOf(locale);
    if (dp != QLatin1String("."))
        s.replace(QLatin1Char('.'), dp);
    return s;
}

// format() for a finite value.
QString formatFinite(auto value, int decimals, const QLocale& locale) {
    char plain[64];
    const std::size_t size = plainChars(value, plain, sizeof plain);
    const std::string_view text(plain, size);
    if (text.find_first_of("eE") != std::string_view::npos)
        return localise(Numbers::roundDecimalText(QString::fromLatin1(plain, qsizetype(size)), decimals), locale);
    char rounded[sizeof plain + 8];
    return localised(rounded, roundPlainChars(text, decimals, rounded), locale);
}

} // namespace

NumberFormat NumberFormat::withDecimals(int decimals) {
    NumberFormat f;
    f.m_decimals = qBound(0, decimals, 4);
    return f;
}

NumberFormat NumberFormat::fromPattern(const QString& pattern) {
    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    return withDecimals(dot < 0 ? 0 : static_cast<int>(pattern.size() - dot - 1));
}

QString NumberFormat::pattern() const {
    QString p = QStringLiteral("##0");
    if (m_decimals > 0)
        p += QLatin1Char('.') + QString(m_decimals, QLatin1Char('0'));
    return p;
}

QString NumberFormat::format(float value, const QLocale& locale) const {
    if (!std::isfinite(value))
        return localise(toChars(value), locale);
    return formatFinite(value, m_decimals, locale);
}

QString NumberFormat::format(double value, const QLocale& locale) const {
    if (!std::isfinite(value))
        return localise(toChars(value), locale);
    return formatFinite(value, m_decimals, locale);
}

float NumberFormat::round(float value) const {
    if (!std::isfinite(value))
        return value;
    const QString text = Numbers::roundDecimalText(toChars(value), m_decimals);
    float rounded = value;
    Numbers::parseFloat(text, QLocale::c(), rounded);
    return rounded;
}

namespace Numbers {

QString floatText(float value, const QLocale& locale) {
    if (!std::isfinite(value))
        return localise(toChars(value), locale);
    // The shortest text that reads back can take eight or nine digits (a third is 0.33333334); a float32 is
    // shown with seven at most. Rounding to seven and going through double keeps the plain notation and drops
    // the trailing zeros.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 7);
    double rounded = 0;
    std::from_chars(buf, r.ptr, rounded);
    return localise(toChars(rounded), locale);
}

QString doubleText(double value, const QLocale& locale) {
    return localise(toChars(value), locale);
}

QString roundDecimalText(const QString& decimalText, int decimals) {
    QString s = decimalText;
    bool negative = false;
    if (s.startsWith(QLatin1Char('-'))) {
        negative = true;
        s.remove(0, 1);
    }
    if (s.contains(QLatin1Char('e')) || s.contains(QLatin1Char('E'))) {
        // Out of the plain range: let the C library round, it is beyond what a thermometer shows.
        const double v = s.toDouble();
        s = QString::number(v, 'f', decimals);
        return negative ? QLatin1Char('-') + s : s;
    }
    qsizetype dot = s.indexOf(QLatin1Char('.'));
    QString intPart = dot < 0 ? s : s.left(dot);
    QString frac = dot < 0 ? QString() : s.mid(dot + 1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    bool roundUp = frac.size() > decimals && frac.at(decimals) >= QLatin1Char('5');
    frac = frac.left(decimals).leftJustified(decimals, QLatin1Char('0'));
    QString digits = intPart + frac;
    if (roundUp) {
        qsizetype i = digits.size() - 1;
        while (i >= 0) {
            if (digits[i] == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
                --i;
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
    }
    QString whole = digits.left(digits.size() - decimals);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    QString result = whole;
    if (decimals > 0)
        result += QLatin1Char('.') + digits.right(decimals);
    // A value that rounds to zero is shown without a sign.
    bool allZero = true;
    for (QChar c : digits)
        allZero = allZero && c == QLatin1Char('0');
    return (negative && !allZero) ? QLatin1Char('-') + result : result;
}

bool parseFloat(const QString& text, const QLocale& locale, float& out) {
    const QString t = text.trimmed();
    bool ok = false;
    QLocale strict = locale;
    strict.setNumberOptions(QLocale::RejectGroupSeparator);
    float v = strict.toFloat(t, &ok);
    if (!ok)
        v = QLocale::c().toFloat(t, &ok);
    if (!ok) {
        QString swapped = t;
        swapped.replace(QLatin1Char(','), QLatin1Char('.'));
        v = QLocale::c().toFloat(swapped, &ok);
    }
    if (!ok) {
        // The text of the largest float (3.4028235e+38, as floatText and format write it) is a little above it
        // and is refused as an overflow; it still rounds to that float, so it reads back as it.
        const double d = readAsDouble(t, locale, ok);
        constexpr double largest = std::numeric_limits<float>::max();
        ok = ok && std::fabs(d) > largest && std::fabs(d) < kLargestFloatText;
        if (ok)
            v = static_cast<float>(std::copysign(largest, d));
    }
    if (ok)
        out = v;
    return ok;
}

bool parseDouble(const QString& text, const QLocale& locale, double& out) {
    const QString t = text.trimmed();
    QLocale strict = locale;
    strict.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double v = strict.toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

} // namespace Numbers
