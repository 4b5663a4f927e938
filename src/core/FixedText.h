#pragma once

#include <QString>

#include <array>

namespace fixedtext {
QString toString(const char* raw, int size);
void fromString(char* raw, int size, const QString& text);
} // namespace fixedtext

// A text[n] field: exactly n raw Windows-1251 bytes, kept as read so that spare fields and odd padding go back
// to disk unchanged. A zero byte ends the text; the shown value has its end spaces removed.
template <int N>
struct FixedText {
    std::array<char, N> raw{};

    static constexpr int size() { return N; }
    QString text() const { return fixedtext::toString(raw.data(), N); }
    // Cut to n characters and padded with spaces, as the stored form asks.
    void setText(const QString& value) { fixedtext::fromString(raw.data(), N, value); }
    bool operator==(const FixedText&) const = default;
};
