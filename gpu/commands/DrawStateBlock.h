#pragma once
// The state block every draw and dispatch packet carries, and the records it is filled from. The
// block snapshots the recorder's fixed-function words, bound objects and shader stages, and
// points to a state-data area in the frame's command memory holding the resolved bindings,
// blend factor and words, scissor rectangle and vertex streams (GpuCommandList::WriteStateBlock).
// Written on a recording thread, read by the packet translation at the frame's end.
#include <cstdint>

// What a bound object contributes to a draw: its 16 bytes of native descriptor data, the
// implementation the translation works on, and its flag byte. Owned by the bound object; the
// recorder's tables point at it.
struct GpuDescriptorData {
    uint8_t bytes[16] = {};
    const void* implementation = nullptr;
    uint8_t flags = 0;
};

// The descriptor data (GpuDescriptorData::bytes) of a constant buffer: where its bytes are, their
// size and how to reach them: kind 2 a GPU virtual address, any other kind an address in the
// frame's upload memory, which the translation finds the GPU address of.
struct ConstantBufferDescriptor {
    static constexpr uint8_t kKindGpuAddress = 2;

    uint64_t address = 0;
    uint32_t size = 0;
    uint8_t kind = 0;
    uint8_t unused[3] = {};
};
static_assert(sizeof(ConstantBufferDescriptor) == 16);

// One vertex stream as the recorder holds it (16 bytes).
struct VertexStreamRecord {
    const void* buffer = nullptr;
    uint32_t stride = 0;
    uint32_t offset = 0;
};
static_assert(sizeof(VertexStreamRecord) == 16);

struct DrawStateBlock {
    static constexpr uint8_t kNoShadingRate = 255;

    uint64_t depthStencilWord = 0;    // bits 5-12 and 32 cleared
    uint64_t rasterizerWord = 0;      // bits 13-15 cleared
    uint32_t blendWordOrHash = 0;     // blend word of target 0, or the hash of the stored words
    uint32_t flags = 0;               // bit 7 blend factor stored, bit 8 blend words stored
    const void* indexBuffer = nullptr;
    const void* inputLayout = nullptr;
    const void* renderTargetLayout = nullptr;
    uint8_t vertexStreamCount = 0;
    uint8_t stageBits = 0;            // OR of every shader-resource entry's flag byte
    uint16_t uavBlockOffset = 0;      // written only when there is one
    int16_t stageOffsets[5] = {-1, -1, -1, -1, -1};
    uint8_t scissorOffset = 0;        // written only when the scissor is on
    uint8_t shadingRateOffset = kNoShadingRate;
    const VertexStreamRecord* vertexStreams = nullptr;
    uint8_t* stateData = nullptr;
};
static_assert(sizeof(DrawStateBlock) == 80);

// The head of one stage block in the state data; the entries follow it: 16 bytes per constant
// buffer, 24 per shader resource (descriptor data and implementation), 4 per sampler word.
struct StageBlockHeader {
    const void* shader = nullptr;  // the shader implementation
    uint8_t stageBits = 0;
    uint8_t unused = 0;
    uint16_t resourceOffset = 0;   // from the block's start
    uint32_t samplerOffset = 0;    // from the block's start
};
static_assert(sizeof(StageBlockHeader) == 16);
