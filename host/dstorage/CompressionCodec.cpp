#include "host/dstorage/CompressionCodec.h"

#include "host/codec/GDeflate.h"

#include <new>

namespace host::dstorage {

HResult CompressionCodec::Create(uint8_t format, uint32_t, CompressionCodec** codec)
{
    if (codec == nullptr) return kInvalidArg;
    *codec = nullptr;
    if (format != kCompressionGDeflate) return kInvalidArg;
    *codec = new (std::nothrow) CompressionCodec(format);
    return *codec != nullptr ? kOk : kOutOfMemory;
}

size_t CompressionCodec::CompressBufferBound(size_t size) const { return host::GDeflateCompressBound(size); }

HResult CompressionCodec::CompressBuffer(const void* in, size_t size, int level, void* out, size_t room,
                                         size_t* written) const
{
    if (in == nullptr || out == nullptr || written == nullptr) return kInvalidArg;
    size_t outSize = room;
    if (!host::GDeflateCompress(out, &outSize, in, size, level)) return kInvalidArg;
    *written = outSize;
    return kOk;
}

HResult CompressionCodec::DecompressBuffer(const void* in, size_t size, void* out, size_t room, size_t* written) const
{
    if (in == nullptr || out == nullptr) return kInvalidArg;
    size_t got = 0;
    if (!host::GDeflateDecompress(out, room, in, size, &got)) return kDecompressionFailed;
    if (written != nullptr) *written = got;
    else if (got != room) return kDecompressionFailed;
    return kOk;
}

}  // namespace host::dstorage
