#include "FixedText.h"

#include "Cp1251.h"

#include <cstring>

namespace fixedtext {

QString toString(const char* raw, int size) {
    const void* zero = std::memchr(raw, 0, static_cast<std::size_t>(size));
    int len = zero ? static_cast<int>(static_cast<const char*>(zero) - raw) : size;
    int start = 0;
    while (start < len && raw[start] == ' ')
        ++start;
    while (len > start && raw[len - 1] == ' ')
        --len;
    return Cp1251::decode(QByteArrayView(raw + start, len - start));
}

void fromString(char* raw, int size, const QString& text) {
    const QByteArray bytes = Cp1251::encode(text);
    const int n = static_cast<int>(qMin<qsizetype>(bytes.size(), size));
    std::memcpy(raw, bytes.constData(), static_cast<std::size_t>(n));
    std::memset(raw + n, ' ', static_cast<std::size_t>(size - n));
}

} // namespace fixedtext
