#pragma once
// JPEG XR over Debian's libjxr: encoding 48-bit half-float RGB pixels into a memory block, and
// reading an image's size back. No state between calls; any thread.
#include <cstddef>
#include <cstdint>

// Encodes `height` rows of `width` pixels (`stride` bytes apart, 3 half floats each) at
// `quality` (0 to 100; 100 is lossless) into `out`. Answers the bytes written; 0 when the
// library fails or the result does not fit in `capacity`.
size_t EncodeJxrHalfRgb(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t stride,
                        float quality, uint8_t* out, size_t capacity);

// The width and height of the JPEG XR image in `data`; false when the library cannot read it.
bool ReadJxrSize(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height);
