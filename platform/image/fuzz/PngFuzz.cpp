// Fuzz target: the PNG decoder over pictures as they come from save thumbnails and UI files. Any
// input gives a result code; a decoded image's rows lie within its pixel block.
#include "platform/image/PngCodec.h"
#include "tools/fuzz/FuzzCheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PngDecoder decoder;
    if (Succeeded(decoder.Decode(data, size))) {
        const PngImage& image = decoder.Image();
        FuzzCheck(image.rows != nullptr && image.height != 0);
        FuzzCheck(image.totalBytes == static_cast<uint64_t>(image.height) * image.rowBytes);
        FuzzCheck(image.rows[image.height - 1] + image.rowBytes == image.pixels + image.totalBytes);
    }
    return 0;
}
