#pragma once
// GpuPackets: the byte layout of every command packet a recorder writes and the translation
// reads. A packet starts with its 32-bit type, is 8-byte aligned (allocations round up to 8) and
// lives in one 8192-byte block of the frame's command memory. Object fields point to the
// implementation behind a GpuResource (a view, a buffer, a texture, a query...), kept as plain
// addresses so that the translation side needs nothing from the recorders. The recording
// operations are GpuCommandList members (render/commands/); packets without one are filled in
// place after GpuCommandList::AllocatePacket.
#include "gpu/commands/DrawStateBlock.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

enum class GpuPacketType : uint32_t {
    kClearRenderTarget = 0,
    kClearDepthStencil = 1,
    kClearUavFloat = 2,
    kClearUavUint = 3,
    kDraw = 4,
    kDrawIndexed = 5,
    kDrawInstanced = 6,
    kDrawIndirect = 7,
    kDrawIndexedInstanced = 9,
    kDrawIndexedIndirect = 10,
    kDispatch = 13,
    kDispatchIndirect = 14,
    kPresentWindow = 16,
    kQuery = 17,
    kPredication = 18,
    kResourceScope = 19,
    kShadingRate = 20,
    kRegionTransfer = 23,
    kRegionTransferExplicit = 24,
    kCopyResource = 25,
    kCopyTextureRegion = 26,
    kReadbackBuffer = 27,
    kReadbackTexture = 28,
    kReadbackWindow = 29,
    kResourceHint = 30,
    kResourceSizeHint = 31,
    kCopyBufferRegion = 33,
    kCopyBufferRegions = 34,
    kUpscale = 35,
    kUpscaleExternal = 36,
    kSplitPoint = 37,
};
// Types 8, 11, 12, 15, 21, 22 and 32 are the device's own; nothing on the recording side makes them.

constexpr uint32_t PacketTypeNumber(GpuPacketType type)
{
    return static_cast<uint32_t>(type);
}

// Modes of the begin/end packets (queries, predication, resource scopes).
constexpr uint8_t kPacketModeBegin = 2;
constexpr uint8_t kPacketModeEnd = 1;

// Type 0: clear a render-target view to a colour.
struct ClearRenderTargetPacket {
    uint32_t type;
    uint32_t reserved;
    const void* view;
    float color[4];
};
// Type 1: clear a depth-stencil view (flags 1 depth, 2 stencil, 3 both).
struct ClearDepthStencilPacket {
    uint32_t type;
    uint32_t clearFlags;
    const void* view;
    float depth;
    uint8_t stencil;
    uint8_t reserved[3];
};
// Types 2 and 3: clear an unordered-access view with float or integer values.
struct ClearUavFloatPacket {
    uint32_t type;
    uint32_t reserved;
    const void* view;
    float values[4];
};
struct ClearUavUintPacket {
    uint32_t type;
    uint32_t reserved;
    const void* view;
    uint32_t values[4];
};

// Type 4: non-indexed draw of one instance.
struct DrawPacket {
    uint32_t type;
    uint32_t reserved;
    uint32_t vertexCount;
    uint32_t startVertex;
    DrawStateBlock state;
};
// Type 5: indexed draw of one instance.
struct DrawIndexedPacket {
    uint32_t type;
    uint32_t indexCount;
    uint32_t startIndex;
    int32_t baseVertex;
    DrawStateBlock state;
};
// Type 6: non-indexed instanced draw.
struct DrawInstancedPacket {
    uint32_t type;
    uint32_t vertexCount;
    uint32_t instanceCount;
    uint32_t startVertex;
    DrawStateBlock state;
};
// Type 9: indexed instanced draw, base vertex 0.
struct DrawIndexedInstancedPacket {
    uint32_t type;
    uint32_t indexCount;
    uint32_t instanceCount;
    uint32_t startIndex;
    DrawStateBlock state;
};
// Types 7 and 10: indirect draws; the GPU reads 16-byte (type 7) or 20-byte (type 10) argument
// records from the buffer at the offset.
struct DrawIndirectPacket {
    uint32_t type;
    uint32_t argumentOffset;
    uint8_t reserved;
    uint8_t padding[7];
    const void* argumentBuffer;
    DrawStateBlock state;
};

// Types 13 and 14: dispatches. The fixed head is followed by the render-target set's view data
// (viewDataBytes, 16 per unordered-access target) and by the compute stage's binding table, which
// `bindingTable` points at (packet + 40 + D). The allocation is 56 + D + B bytes.
struct DispatchPacket {
    uint32_t type;
    uint32_t x;
    uint32_t y;
    uint32_t z;
    uint32_t zero;
    uint8_t flag;
    uint8_t padding[3];
    uint8_t* bindingTable;
    const void* renderTargets;  // the render-target set implementation, null when none is bound
};
struct DispatchIndirectPacket {
    uint32_t type;
    uint32_t argumentOffset;  // 12-byte argument records
    const void* argumentBuffer;
    uint32_t zero;
    uint8_t flagZero;
    uint8_t padding[3];
    uint8_t* bindingTable;
    const void* renderTargets;
};
constexpr uint32_t kDispatchHeadBytes = 40;
constexpr uint32_t kDispatchExtraBytes = 56;

// Type 16: draw and queue the presentation of a game window (all-ones sort key).
struct PresentWindowPacket {
    uint32_t type;
    uint32_t reserved;
    const void* window;
};
// Type 17: begin (2) or end (1) a GPU query. The query object's 32-bit id holds the kind in bits
// 28-31, the index in bits 6-27 and the bit number in bits 0-5.
struct QueryPacket {
    uint32_t type;
    uint8_t mode;
    uint8_t reserved[3];
    const void* query;
};
// Type 18: set (2) or clear (1) predication from a query; recorded as a pair (PredicationPair).
struct PredicationPacket {
    uint32_t type;
    uint8_t operation;
    uint8_t mode;
    uint8_t reserved[2];
    const void* query;
};
// Type 19: opens (2) or closes (1) a scope on a resource.
struct ResourceScopePacket {
    uint32_t type;
    uint8_t mode;
    uint8_t reserved[3];
    const void* resource;
};
// Type 20: a rate and two combiner values; the translation ignores it.
struct ShadingRatePacket {
    uint32_t type;
    uint8_t value;
    uint8_t reserved;
    uint16_t values[3];
};
// Type 23: region transfer between two textures done by the device's own compute work. Width and
// height count 8-texel units (rounded up, clamped to the second texture), x and y are divided by 8.
struct RegionTransferPacket {
    uint32_t type;
    uint8_t reserved[3];
    uint8_t mode;  // 1 when the first resource's format class is 7 or 8
    uint16_t width;
    uint16_t height;
    uint16_t x;
    uint16_t y;
    const void* source;
    const void* target;
};
// Type 24: as type 23 with two explicit subresource values.
struct RegionTransferExplicitPacket {
    uint32_t type;
    uint16_t width;
    uint16_t height;
    uint16_t x;
    uint16_t y;
    uint16_t value0;
    uint16_t value1;
    const void* source;
    const void* target;
};
// Type 25: whole-resource copy.
struct CopyResourcePacket {
    uint32_t type;
    uint32_t reserved;
    const void* destination;
    const void* source;
};
// Type 26: region copy. From a buffer it is a copy of right - left bytes from offset left to
// byte offset x.
struct CopyTextureRegionPacket {
    uint32_t type;
    uint32_t destinationSubresource;
    uint32_t x;
    uint32_t y;
    uint32_t z;  // always 0
    uint32_t sourceSubresource;
    const void* destination;
    const void* source;
    uint32_t box[6];  // left, top, front, right, bottom, back
};

constexpr uint32_t kReadbackNameBytes = 256;
constexpr uint32_t kReadbackCompletionBytes = 32;
// Type 27: read a buffer back to the CPU.
struct ReadbackBufferPacket {
    uint32_t type;
    uint32_t reserved;
    const void* buffer;
    char name[kReadbackNameBytes];
    uint8_t completion[kReadbackCompletionBytes];
};
// Type 28: read a texture back. The 8-byte value sits at offset 4, unaligned: it is kept as two
// 32-bit halves (low first).
struct ReadbackTexturePacket {
    uint32_t type;
    uint32_t value[2];
    uint32_t format;
    const void* texture;
    char name[kReadbackNameBytes];
    uint8_t completion[kReadbackCompletionBytes];
};
// Type 29: capture the window's back buffer.
struct ReadbackWindowPacket {
    uint32_t type;
    uint32_t value[2];
    uint8_t one;
    uint8_t reserved[3];
    const void* window;
    char name[kReadbackNameBytes];
    uint8_t completion[kReadbackCompletionBytes];
};
// Types 30 and 31: recorded by a few passes; the translation ignores them.
struct ResourceHintPacket {
    uint32_t type;
    uint32_t reserved;
    const void* resource;
};
struct ResourceSizeHintPacket {
    uint32_t type;
    uint16_t width;
    uint16_t height;
    const void* resource;
};
// Type 33: one upload copy into a buffer from the frame's upload memory.
struct CopyBufferRegionPacket {
    uint32_t type;
    uint32_t reserved;
    const void* destination;
    uint32_t destinationOffset;
    uint32_t byteCount;
    const void* sourceBytes;
};
// Type 34: n upload copies into one buffer from consecutive source bytes; the n ranges follow
// the head. The allocation is 24 + 8n bytes.
struct BufferRange {
    uint32_t destinationOffset;
    uint32_t byteCount;
};
struct CopyBufferRegionsPacket {
    uint32_t type;
    uint32_t count;
    const void* destination;
    const void* sourceBytes;
    BufferRange* Ranges() { return reinterpret_cast<BufferRange*>(this + 1); }
    const BufferRange* Ranges() const { return reinterpret_cast<const BufferRange*>(this + 1); }
};
// Type 35: one upscaler evaluation: four resources (output, colour, depth, motion vectors), two
// optional ones, then its render parameters.
constexpr uint32_t kUpscaleParameterBytes = 224;
struct UpscaleRenderParameters {
    float viewToClip[16];
    float clipToPreviousClip[16];
    float jitterOffset[2];
    float motionVectorScale[2];
    int32_t renderWidth;
    int32_t renderHeight;
    float nearPlane;
    float farPlane;
    float verticalFieldOfView;
    float cameraPosition[3];
    float cameraUp[3];
    float cameraRight[3];
    float cameraForward[3];
    uint32_t reset;
    uint32_t reserved[2];
};
static_assert(sizeof(UpscaleRenderParameters) == kUpscaleParameterBytes);
struct UpscalePacket {
    uint32_t type;
    uint32_t reserved;
    const void* resources[4];
    const void* optional[2];
    uint8_t parameters[kUpscaleParameterBytes];
};
// Type 36: the second upscaler step.
struct UpscaleExternalPacket {
    uint32_t type;
    uint8_t one;
    uint8_t reserved[3];
    const void* resource;
};
// Type 37: no work; where the device may divide the stream between its render workers.
struct SplitPointPacket {
    uint32_t type;
    uint32_t reserved;
};

// The byte size a recorder allocates for each fixed-size type (0 for the variable-size ones:
// dispatches 56 + D + B, type 34 24 + 8n; and for the types nothing records).
constexpr uint32_t PacketBytes(GpuPacketType type)
{
    switch (type) {
    case GpuPacketType::kClearRenderTarget: return 32;
    case GpuPacketType::kClearDepthStencil: return 24;
    case GpuPacketType::kClearUavFloat:
    case GpuPacketType::kClearUavUint: return 32;
    case GpuPacketType::kDraw:
    case GpuPacketType::kDrawIndexed:
    case GpuPacketType::kDrawInstanced:
    case GpuPacketType::kDrawIndexedInstanced: return 96;
    case GpuPacketType::kDrawIndirect:
    case GpuPacketType::kDrawIndexedIndirect: return 104;
    case GpuPacketType::kPresentWindow:
    case GpuPacketType::kQuery:
    case GpuPacketType::kPredication:
    case GpuPacketType::kResourceScope: return 16;
    case GpuPacketType::kShadingRate: return 12;
    case GpuPacketType::kRegionTransfer:
    case GpuPacketType::kRegionTransferExplicit: return 32;
    case GpuPacketType::kCopyResource: return 24;
    case GpuPacketType::kCopyTextureRegion: return 64;
    case GpuPacketType::kReadbackBuffer: return 304;
    case GpuPacketType::kReadbackTexture:
    case GpuPacketType::kReadbackWindow: return 312;
    case GpuPacketType::kResourceHint:
    case GpuPacketType::kResourceSizeHint: return 16;
    case GpuPacketType::kCopyBufferRegion: return 32;
    case GpuPacketType::kUpscale: return 280;
    case GpuPacketType::kUpscaleExternal: return 16;
    case GpuPacketType::kSplitPoint: return 8;
    default: return 0;
    }
}

// Where a draw packet's state block lies (null for a type without one).
inline const DrawStateBlock* PacketStateBlock(const void* packet)
{
    uint32_t type = 0;
    std::memcpy(&type, packet, sizeof(type));
    const auto* bytes = static_cast<const uint8_t*>(packet);
    switch (static_cast<GpuPacketType>(type)) {
    case GpuPacketType::kDraw:
    case GpuPacketType::kDrawIndexed:
    case GpuPacketType::kDrawInstanced:
    case GpuPacketType::kDrawIndexedInstanced: return reinterpret_cast<const DrawStateBlock*>(bytes + 16);
    case GpuPacketType::kDrawIndirect:
    case GpuPacketType::kDrawIndexedIndirect: return reinterpret_cast<const DrawStateBlock*>(bytes + 24);
    default: return nullptr;
    }
}

static_assert(sizeof(ClearRenderTargetPacket) == 32 && offsetof(ClearRenderTargetPacket, color) == 16);
static_assert(sizeof(ClearDepthStencilPacket) == 24 && offsetof(ClearDepthStencilPacket, depth) == 16 &&
              offsetof(ClearDepthStencilPacket, stencil) == 20);
static_assert(sizeof(ClearUavFloatPacket) == 32 && sizeof(ClearUavUintPacket) == 32);
static_assert(sizeof(DrawPacket) == 96 && offsetof(DrawPacket, vertexCount) == 8 && offsetof(DrawPacket, state) == 16);
static_assert(sizeof(DrawIndexedPacket) == 96 && offsetof(DrawIndexedPacket, baseVertex) == 12 &&
              offsetof(DrawIndexedPacket, state) == 16);
static_assert(sizeof(DrawInstancedPacket) == 96 && offsetof(DrawInstancedPacket, state) == 16);
static_assert(sizeof(DrawIndexedInstancedPacket) == 96 && offsetof(DrawIndexedInstancedPacket, state) == 16);
static_assert(sizeof(DrawIndirectPacket) == 104 && offsetof(DrawIndirectPacket, argumentBuffer) == 16 &&
              offsetof(DrawIndirectPacket, state) == 24);
static_assert(sizeof(DispatchPacket) == kDispatchHeadBytes && offsetof(DispatchPacket, flag) == 20 &&
              offsetof(DispatchPacket, bindingTable) == 24 && offsetof(DispatchPacket, renderTargets) == 32);
static_assert(sizeof(DispatchIndirectPacket) == kDispatchHeadBytes &&
              offsetof(DispatchIndirectPacket, argumentBuffer) == 8 && offsetof(DispatchIndirectPacket, zero) == 16 &&
              offsetof(DispatchIndirectPacket, bindingTable) == 24 &&
              offsetof(DispatchIndirectPacket, renderTargets) == 32);
static_assert(sizeof(PresentWindowPacket) == 16 && sizeof(QueryPacket) == 16 && sizeof(PredicationPacket) == 16 &&
              sizeof(ResourceScopePacket) == 16);
static_assert(offsetof(PredicationPacket, mode) == 5 && offsetof(PredicationPacket, query) == 8);
static_assert(sizeof(ShadingRatePacket) == 12 && offsetof(ShadingRatePacket, values) == 6);
static_assert(sizeof(RegionTransferPacket) == 32 && offsetof(RegionTransferPacket, mode) == 7 &&
              offsetof(RegionTransferPacket, width) == 8 && offsetof(RegionTransferPacket, source) == 16);
static_assert(sizeof(RegionTransferExplicitPacket) == 32 && offsetof(RegionTransferExplicitPacket, value1) == 14 &&
              offsetof(RegionTransferExplicitPacket, source) == 16);
static_assert(sizeof(CopyResourcePacket) == 24);
static_assert(sizeof(CopyTextureRegionPacket) == 64 && offsetof(CopyTextureRegionPacket, sourceSubresource) == 20 &&
              offsetof(CopyTextureRegionPacket, destination) == 24 && offsetof(CopyTextureRegionPacket, box) == 40);
static_assert(sizeof(ReadbackBufferPacket) == 304 && offsetof(ReadbackBufferPacket, completion) == 272);
static_assert(sizeof(ReadbackTexturePacket) == 312 && offsetof(ReadbackTexturePacket, format) == 12 &&
              offsetof(ReadbackTexturePacket, texture) == 16 && offsetof(ReadbackTexturePacket, completion) == 280);
static_assert(sizeof(ReadbackWindowPacket) == 312 && offsetof(ReadbackWindowPacket, one) == 12 &&
              offsetof(ReadbackWindowPacket, window) == 16 && offsetof(ReadbackWindowPacket, completion) == 280);
static_assert(sizeof(ResourceHintPacket) == 16 && sizeof(ResourceSizeHintPacket) == 16);
static_assert(sizeof(CopyBufferRegionPacket) == 32 && offsetof(CopyBufferRegionPacket, destinationOffset) == 16 &&
              offsetof(CopyBufferRegionPacket, sourceBytes) == 24);
static_assert(sizeof(CopyBufferRegionsPacket) == 24 && sizeof(BufferRange) == 8);
static_assert(sizeof(UpscalePacket) == 280 && offsetof(UpscalePacket, optional) == 40 &&
              offsetof(UpscalePacket, parameters) == 56);
static_assert(sizeof(UpscaleExternalPacket) == 16 && sizeof(SplitPointPacket) == 8);
