#pragma once
// CompressionCodec: the storage device's compression codec for one format (only GDeflate, 1,
// exists here), over host/codec. The program makes one at start-up for its own content tools
// and for decoding on the CPU. Thread-safe: no state beyond the format.
#include "host/dstorage/RefCounted.h"
#include "host/dstorage/StorageApi.h"

#include <cstddef>
#include <cstdint>

namespace host::dstorage {

class CompressionCodec : public RefCounted {
public:
    // kInvalidArg for a format other than GDeflate; `threads` 0 is the system's choice.
    static HResult Create(uint8_t format, uint32_t threads, CompressionCodec** codec);

    uint8_t Format() const { return m_format; }
    size_t CompressBufferBound(size_t size) const;
    // `*written` receives the stream's size.
    HResult CompressBuffer(const void* in, size_t size, int level, void* out, size_t room, size_t* written) const;
    // Decodes a whole stream into `room` bytes. Without `written` the stream must fill them exactly.
    HResult DecompressBuffer(const void* in, size_t size, void* out, size_t room, size_t* written) const;

private:
    explicit CompressionCodec(uint8_t format) : m_format(format) {}
    uint8_t m_format;
};

}  // namespace host::dstorage
