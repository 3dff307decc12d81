#pragma once
// Inflate of a whole deflate or zlib stream whose input and output sizes are known up front,
// through libdeflate (several times faster than zlib's streaming inflate for this case). Streams
// that must be fed piecewise, or that need a preset dictionary, stay with zlib.
// Each thread keeps one decompressor of its own. Thread-safe.
#include <cstddef>

namespace host {

// A raw deflate stream that must fill exactly `outSize` bytes. `*consumed` receives the input
// bytes the stream took (the rest is padding). False on damaged input or other output size.
bool InflateRawExact(const void* in, size_t inSize, void* out, size_t outSize, size_t* consumed);

// A zlib stream (header, deflate data, Adler-32) into at most `room` bytes; `*produced` receives
// the output size. False on damaged input, too little room, or a header this path does not take
// (a preset dictionary, a window larger than `windowBits`): the caller then falls back to zlib,
// which also gives the precise error.
bool InflateZlibWhole(const void* in, size_t inSize, void* out, size_t room, int windowBits, size_t* produced);

}  // namespace host
