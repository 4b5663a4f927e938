#pragma once

#include "ByteReader.h"
#include "ByteWriter.h"
#include "FixedText.h"

// Small helpers shared by the stored forms of the records.
namespace stored {

template <int N>
void readText(ByteReader& in, FixedText<N>& t) {
    in.bytes(t.raw.data(), N);
}

template <int N>
void writeText(ByteWriter& out, const FixedText<N>& t) {
    out.bytes(QByteArrayView(t.raw.data(), N));
}

// flag16: any non-zero value reads as true.
inline bool readFlag(ByteReader& in) {
    return in.int16() != 0;
}

} // namespace stored
