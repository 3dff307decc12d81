#pragma once
// Moving a subresource's packed rows (the CPU layout: rows one after another at the format's
// packed pitch) to the upload layout that copies into textures read (rows at a 256-byte pitch),
// widening 12-byte texels to 16 where the device holds 96-bit formats as 128-bit ones.
#include <cstdint>

struct TexelWidening {
    bool on = false;
    uint32_t w = 0;  // the bits of the fourth component (1.0f for float formats)
    uint32_t texelsPerRow = 0;
};

// The widening of uploads of a texture in `format` when the device substitutes 96-bit formats
// (nothing for other formats or when it does not).
TexelWidening TexelWideningOf(uint32_t format, bool substituted, uint32_t width, uint32_t mip);

// `rows` rows (all depth slices' rows) from `source` at `packedPitch` to `target` at
// `uploadPitch`.
void CopyRowsToUploadPitch(const uint8_t* source, uint32_t packedPitch, uint8_t* target, uint32_t uploadPitch,
                           uint32_t rows, const TexelWidening& widening);
// The same in one buffer that holds the packed rows at its start: rows move from the last one
// back, so that none lands on a row not yet moved.
void RespaceRowsInPlace(uint8_t* data, uint32_t packedPitch, uint32_t uploadPitch, uint32_t rows,
                        const TexelWidening& widening);
