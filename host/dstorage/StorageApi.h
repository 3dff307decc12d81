#pragma once
// The storage-queue device's vocabulary: read requests (a file range or a memory block, optionally
// compressed, landing in memory or in a GPU buffer or texture of the software device), the
// configuration set before the first use, and the records the custom decompression queue hands to
// the program. Plain data only; the objects that use them are Factory, Queue, StatusArray and
// CustomDecompressionQueue.
#include "host/gpu/GpuTypes.h"

#include <cstdint>

namespace host::gpu {
class Device;
class Resource;
}  // namespace host::gpu

namespace host::dstorage {

using host::gpu::HResult;
// Results stored in status entries and returned by the calls (the platform's numbering).
constexpr HResult kOk = host::gpu::kOk;
constexpr HResult kFail = host::gpu::kFail;
constexpr HResult kInvalidArg = host::gpu::kInvalidArg;
constexpr HResult kOutOfMemory = host::gpu::kOutOfMemory;
constexpr HResult kPending = static_cast<HResult>(0x8000000Au);
constexpr HResult kAlreadyRunning = static_cast<HResult>(0x89240001u);  // configuration after first use
constexpr HResult kNoDevice = static_cast<HResult>(0x89240002u);        // GPU destination on a queue without one
constexpr HResult kDecompressionFailed = static_cast<HResult>(0x89240003u);
// A system error number n as a result.
constexpr HResult SystemErrorHResult(uint32_t error) { return static_cast<HResult>(0x80070000u | (error & 0xFFFFu)); }

enum class SourceType : uint8_t { kFile = 0, kMemory = 1 };
enum class DestinationType : uint8_t { kMemory = 0, kBuffer = 1, kTextureRegion = 2, kMultipleSubresources = 3, kTiles = 4 };

// Compression formats: 0 none, 1 GDeflate (decoded here unless built-in CPU decompression is off),
// 128 and above the program's own (always handed to the custom decompression queue).
constexpr uint8_t kCompressionNone = 0;
constexpr uint8_t kCompressionGDeflate = 1;
constexpr uint8_t kCompressionFirstCustom = 128;

enum class Priority : int8_t { kLow = -1, kNormal = 0, kHigh = 1, kRealtime = 2 };

class File;

struct TiledCoordinate {
    uint32_t x = 0, y = 0, z = 0;
    uint32_t subresource = 0;
};

struct TileRegionSize {
    uint32_t tileCount = 0;
    bool useBox = false;
    uint32_t width = 0;
    uint16_t height = 0, depth = 0;
};

struct Destination {
    struct Memory {
        void* buffer;
        uint32_t size;
    };
    struct Buffer {
        host::gpu::Resource* resource;
        uint64_t offset;
        uint32_t size;
    };
    struct TextureRegion {
        host::gpu::Resource* resource;
        uint32_t subresource;
        host::gpu::Box box;
    };
    struct MultipleSubresources {
        host::gpu::Resource* resource;
        uint32_t firstSubresource;
    };
    struct Tiles {
        host::gpu::Resource* resource;
        TiledCoordinate coordinate;
        TileRegionSize size;
    };
    union {
        Memory memory;
        Buffer buffer;
        TextureRegion region;
        MultipleSubresources subresources;
        Tiles tiles;
    };
    Destination() : tiles{} {}
};

struct Source {
    struct FileRange {
        File* file;
        uint64_t offset;
        uint32_t size;
    };
    struct MemoryBlock {
        const void* source;
        uint32_t size;
    };
    union {
        FileRange file;
        MemoryBlock memory;
    };
    Source() : file{} {}
};

struct RequestOptions {
    uint8_t compressionFormat = kCompressionNone;
    SourceType sourceType = SourceType::kFile;
    DestinationType destinationType = DestinationType::kMemory;
};

struct Request {
    RequestOptions options;
    Source source;
    Destination destination;
    uint32_t uncompressedSize = 0;
    uint64_t cancellationTag = 0;
    const char* name = nullptr;
};

// Process-wide settings; taken when the factory is first made.
struct Configuration {
    uint32_t numSubmitThreads = 0;            // 0: the system's choice (2)
    int32_t numBuiltInCpuDecompressionThreads = 0;  // -1: built-in CPU decompression off
    bool forceMappingLayer = false;
    bool disableBypassIo = false;
    bool disableTelemetry = false;
    bool disableGpuDecompressionMetacommand = false;
    bool disableGpuDecompression = false;
    bool forceFileBuffering = false;
};

struct QueueDesc {
    SourceType sourceType = SourceType::kFile;
    uint16_t capacity = 0;
    Priority priority = Priority::kNormal;
    const char* name = nullptr;
    host::gpu::Device* device = nullptr;  // none: memory destinations only
};

// Which requests the custom decompression queue hands out.
constexpr uint32_t kCustomSelectCustomFormats = 1;
constexpr uint32_t kCustomSelectBuiltInFormats = 2;

// One request the custom decompression queue hands to the program (48 bytes).
struct CustomRequest {
    uint64_t id = 0;
    uint8_t compressionFormat = 0;
    uint8_t reserved[3] = {};
    uint32_t flags = 0;  // bit 0: the destination is upload-heap memory
    uint64_t sourceSize = 0;
    const void* source = nullptr;
    uint64_t destinationSize = 0;
    void* destination = nullptr;
};
static_assert(sizeof(CustomRequest) == 48, "custom request records are 48 bytes");

constexpr uint32_t kCustomFlagUploadHeap = 1;

struct CustomResult {
    uint64_t id = 0;
    HResult result = kOk;
};

}  // namespace host::dstorage
