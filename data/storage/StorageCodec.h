#pragma once
// The GDeflate codec of the storage layer: made at platform start-up, released at shutdown, and
// used for every GDeflate decode of pack members and of the custom decompression service.
#include "platform/core/Result.h"

#include <cstdint>

namespace host::dstorage {
class CompressionCodec;
}

// 0x96050006 when the codec cannot be made; 0 when it exists already.
Result CreateStorageCodec();
void ReleaseStorageCodec();
host::dstorage::CompressionCodec* GetStorageCodec();

// Decodes a GDeflate stream that must fill exactly `size` bytes. Before the codec exists (tools,
// tests) the same decoder is called directly.
bool DecodeGDeflate(void* destination, uint64_t size, const void* source, uint64_t sourceSize);
