#include "host/image/JxrCodec.h"

// The library's headers define short macros (Failed, Call, Test ...); this file includes
// nothing after them.
#include <JXRGlue.h>

namespace {

// Quantisation index of a quality: 1 is lossless, larger values drop more.
U8 QuantisationOf(float quality)
{
    if (!(quality < 1.0f)) {
        return 1;
    }
    if (quality < 0.0f) {
        quality = 0.0f;
    }
    return static_cast<U8>(1.0f + (1.0f - quality) * 150.0f);
}

} // namespace

size_t EncodeJxrHalfRgb(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t stride,
                        float quality, uint8_t* out, size_t capacity)
{
    if (pixels == nullptr || out == nullptr || width == 0 || height == 0 || capacity == 0) {
        return 0;
    }
    WMPStream* stream = nullptr;
    if (CreateWS_Memory(&stream, out, capacity) < 0) {
        return 0;
    }
    PKImageEncode* encoder = nullptr;
    if (PKImageEncode_Create_WMP(&encoder) < 0) {
        stream->Close(&stream);
        return 0;
    }
    CWMIStrCodecParam parameters = {};
    parameters.bVerbose = FALSE;
    parameters.cfColorFormat = YUV_444;
    parameters.bdBitDepth = BD_LONG;
    parameters.bfBitstreamFormat = FREQUENCY;
    parameters.olOverlap = OL_ONE;
    parameters.sbSubband = SB_ALL;
    parameters.uAlphaMode = 0;
    parameters.uiDefaultQPIndex = QuantisationOf(quality);
    parameters.uiDefaultQPIndexAlpha = 1;
    size_t written = 0;
    if (encoder->Initialize(encoder, stream, &parameters, sizeof parameters) >= 0 &&
        encoder->SetPixelFormat(encoder, GUID_PKPixelFormat48bppRGBHalf) >= 0 &&
        encoder->SetSize(encoder, static_cast<I32>(width), static_cast<I32>(height)) >= 0 &&
        encoder->SetResolution(encoder, 96.0f, 96.0f) >= 0 &&
        encoder->WritePixels(encoder, height, const_cast<U8*>(pixels), stride) >= 0) {
        // The container's directory is written last, at the front: the file ends where the
        // image data ends.
        size_t end = encoder->offStart + static_cast<size_t>(encoder->WMP.nOffImage) +
                     static_cast<size_t>(encoder->WMP.nCbImage);
        if (encoder->WMP.nCbImage > 0 && end <= capacity) {
            written = end;
        }
    }
    // Releasing the encoder closes its stream.
    encoder->Release(&encoder);
    return written;
}

bool ReadJxrSize(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height)
{
    if (data == nullptr || size == 0) {
        return false;
    }
    WMPStream* stream = nullptr;
    if (CreateWS_Memory(&stream, const_cast<uint8_t*>(data), size) < 0) {
        return false;
    }
    PKImageDecode* decoder = nullptr;
    if (PKImageDecode_Create_WMP(&decoder) < 0) {
        stream->Close(&stream);
        return false;
    }
    I32 w = 0;
    I32 h = 0;
    bool read = decoder->Initialize(decoder, stream) >= 0 && decoder->GetSize(decoder, &w, &h) >= 0 &&
                w > 0 && h > 0;
    decoder->Release(&decoder);
    // The decoder does not own a stream it was handed: it is closed here.
    stream->Close(&stream);
    if (read) {
        *width = static_cast<uint32_t>(w);
        *height = static_cast<uint32_t>(h);
    }
    return read;
}
