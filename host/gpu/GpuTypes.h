#pragma once
// The numbers and records of the software GPU device: result codes, resource states, heap and
// list types and the plain structures its calls take. Numbers follow the platform's own
// numbering so that code above can pass them through unchanged; structures carry only the fields
// the layer above reads.
#include <cstdint>

namespace host::gpu {

using HResult = int32_t;
constexpr HResult kOk = 0;
constexpr HResult kFalse = 1;
constexpr HResult kFail = static_cast<HResult>(0x80004005u);
constexpr HResult kOutOfMemory = static_cast<HResult>(0x8007000Eu);
constexpr HResult kInvalidArg = static_cast<HResult>(0x80070057u);
constexpr HResult kUnsupported = static_cast<HResult>(0x887A0004u);
constexpr HResult kNotFound = static_cast<HResult>(0x887A0002u);
constexpr HResult kMoreData = static_cast<HResult>(0x887A0003u);
constexpr HResult kOccluded = static_cast<HResult>(0x087A0001u);
constexpr HResult kInvalidCall = static_cast<HResult>(0x887A0001u);
constexpr HResult kDeviceRemoved = static_cast<HResult>(0x887A0005u);
constexpr HResult kDeviceHung = static_cast<HResult>(0x887A0006u);
constexpr HResult kDeviceReset = static_cast<HResult>(0x887A0007u);
constexpr HResult kDriverInternalError = static_cast<HResult>(0x887A0020u);
constexpr bool Failed(HResult result) { return result < 0; }

// Resource states (bit masks).
constexpr uint32_t kStateCommon = 0;
constexpr uint32_t kStateVertexAndConstantBuffer = 0x1;
constexpr uint32_t kStateIndexBuffer = 0x2;
constexpr uint32_t kStateRenderTarget = 0x4;
constexpr uint32_t kStateUnorderedAccess = 0x8;
constexpr uint32_t kStateDepthWrite = 0x10;
constexpr uint32_t kStateDepthRead = 0x20;
constexpr uint32_t kStateNonPixelShaderResource = 0x40;
constexpr uint32_t kStatePixelShaderResource = 0x80;
constexpr uint32_t kStateStreamOut = 0x100;
constexpr uint32_t kStateIndirectArgument = 0x200;
constexpr uint32_t kStatePredication = 0x200;
constexpr uint32_t kStateCopyDest = 0x400;
constexpr uint32_t kStateCopySource = 0x800;
constexpr uint32_t kStateShadingRateSource = 0x1000000;
constexpr uint32_t kStateGenericRead = 0xAC3;
constexpr uint32_t kStateReadMask = 0xAE3;
// States a texture without simultaneous access may be promoted to from COMMON.
constexpr uint32_t kStateTexturePromotable = 0xCC0;
constexpr uint32_t kAllSubresources = 0xFFFFFFFFu;

enum class HeapType : uint32_t { kDefault = 1, kUpload = 2, kReadback = 3, kCustom = 4 };

enum class ResourceDimension : uint32_t { kUnknown = 0, kBuffer = 1, kTexture1D = 2, kTexture2D = 3, kTexture3D = 4 };
enum class TextureLayout : uint32_t { kUnknown = 0, kRowMajor = 1, k64KbUndefinedSwizzle = 2 };

constexpr uint32_t kResourceFlagAllowRenderTarget = 0x1;
constexpr uint32_t kResourceFlagAllowDepthStencil = 0x2;
constexpr uint32_t kResourceFlagAllowUnorderedAccess = 0x4;
constexpr uint32_t kResourceFlagDenyShaderResource = 0x8;
constexpr uint32_t kResourceFlagAllowSimultaneousAccess = 0x20;

struct ResourceDesc {
    ResourceDimension dimension = ResourceDimension::kUnknown;
    uint64_t alignment = 0;
    uint64_t width = 0;
    uint32_t height = 1;
    uint16_t depthOrArraySize = 1;
    uint16_t mipLevels = 1;
    uint32_t format = 0;
    uint32_t sampleCount = 1;
    uint32_t sampleQuality = 0;
    TextureLayout layout = TextureLayout::kUnknown;
    uint32_t flags = 0;
};

struct ClearValue {
    uint32_t format = 0;
    float color[4] = {};
    float depth = 0.0f;
    uint8_t stencil = 0;
};

struct HeapDesc {
    uint64_t sizeInBytes = 0;
    HeapType type = HeapType::kDefault;
    uint64_t alignment = 0;
    uint32_t flags = 0;
};

struct Box {
    uint32_t left = 0, top = 0, front = 0, right = 0, bottom = 0, back = 0;
};

struct SubresourceFootprint {
    uint32_t format = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t rowPitch = 0;
};

struct PlacedSubresourceFootprint {
    uint64_t offset = 0;
    SubresourceFootprint footprint;
};

constexpr uint32_t kTextureDataPitchAlignment = 256;
constexpr uint32_t kTextureDataPlacementAlignment = 512;

class Resource;

enum class TextureCopyType : uint32_t { kSubresourceIndex = 0, kPlacedFootprint = 1 };

struct TextureCopyLocation {
    Resource* resource = nullptr;
    TextureCopyType type = TextureCopyType::kSubresourceIndex;
    uint32_t subresourceIndex = 0;
    PlacedSubresourceFootprint placedFootprint;
};

enum class BarrierType : uint32_t { kTransition = 0, kAliasing = 1, kUav = 2 };

struct ResourceBarrier {
    BarrierType type = BarrierType::kTransition;
    uint32_t flags = 0;
    Resource* resource = nullptr;
    uint32_t subresource = kAllSubresources;
    uint32_t stateBefore = 0;
    uint32_t stateAfter = 0;
};

enum class CommandListType : uint32_t { kDirect = 0, kBundle = 1, kCompute = 2, kCopy = 3 };

struct CommandQueueDesc {
    CommandListType type = CommandListType::kDirect;
    int32_t priority = 0;
    uint32_t flags = 0;
    uint32_t nodeMask = 0;
};

// Where a region of tiles of a reserved resource starts, and how large it is.
struct TiledResourceCoordinate {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t z = 0;
    uint32_t subresource = 0;
};
struct TileRegionSize {
    uint32_t numTiles = 0;
    int32_t useBox = 0;
    uint32_t width = 0;
    uint16_t height = 0;
    uint16_t depth = 0;
};
// Tile range flags.
constexpr uint32_t kTileRangeNull = 0x1;
constexpr uint32_t kTileRangeSkip = 0x2;
constexpr uint32_t kTileRangeReuseSingleTile = 0x4;

enum class DescriptorHeapType : uint32_t { kCbvSrvUav = 0, kSampler = 1, kRtv = 2, kDsv = 3 };
constexpr uint32_t kDescriptorHeapFlagShaderVisible = 0x1;

struct DescriptorHeapDesc {
    DescriptorHeapType type = DescriptorHeapType::kCbvSrvUav;
    uint32_t numDescriptors = 0;
    uint32_t flags = 0;
    uint32_t nodeMask = 0;
};

struct CpuDescriptorHandle {
    uintptr_t ptr = 0;
};
struct GpuDescriptorHandle {
    uint64_t ptr = 0;
};

enum class QueryHeapType : uint32_t { kOcclusion = 0, kTimestamp = 1, kPipelineStatistics = 2, kCopyQueueTimestamp = 5 };
enum class QueryType : uint32_t { kOcclusion = 0, kBinaryOcclusion = 1, kTimestamp = 2 };

struct QueryHeapDesc {
    QueryHeapType type = QueryHeapType::kOcclusion;
    uint32_t count = 0;
    uint32_t nodeMask = 0;
};

// One input element of a pipeline's input layout (32 bytes).
struct InputElementDesc {
    const char* semanticName = nullptr;
    uint32_t semanticIndex = 0;
    uint32_t format = 0;
    uint32_t inputSlot = 0;
    uint32_t alignedByteOffset = 0;
    uint32_t inputSlotClass = 0;  // 0 per-vertex data
    uint32_t instanceDataStepRate = 0;
};

enum class PredicationOp : uint32_t { kEqualZero = 0, kNotEqualZero = 1 };

struct Viewport {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f, minDepth = 0.0f, maxDepth = 1.0f;
};

// Left, top, right, bottom.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct VertexBufferView {
    uint64_t gpuAddress = 0;
    uint32_t size = 0;
    uint32_t stride = 0;
};

struct IndexBufferView {
    uint64_t gpuAddress = 0;
    uint32_t size = 0;
    uint32_t format = 0;
};

// Primitive topologies (the platform's numbering; patch lists are 33 to 64).
constexpr uint32_t kTopologyPointList = 1;
constexpr uint32_t kTopologyLineList = 2;
constexpr uint32_t kTopologyLineStrip = 3;
constexpr uint32_t kTopologyTriangleList = 4;
constexpr uint32_t kTopologyTriangleStrip = 5;

// Depth-stencil clear flags.
constexpr uint32_t kClearFlagDepth = 0x1;
constexpr uint32_t kClearFlagStencil = 0x2;

// The argument an indirect command reads: a draw (16 bytes: vertex count, instance count, start
// vertex, start instance), an indexed draw (20 bytes: index count, instance count, start index,
// base vertex, start instance) or a dispatch (12 bytes: three group counts).
enum class IndirectArgumentType : uint32_t { kDraw = 0, kDrawIndexed = 1, kDispatch = 2 };

struct CommandSignatureDesc {
    uint32_t byteStride = 0;
    IndirectArgumentType argument = IndirectArgumentType::kDraw;
    uint32_t nodeMask = 0;
};

}  // namespace host::gpu
