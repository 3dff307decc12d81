#pragma once
// RecorderState: the draw state a recorder holds between draws, which the shader binder and the
// passes set and GpuCommandList::WriteStateBlock copies into each draw. One per recorder; used by
// its recording thread only. The frame's begin returns it to the initial state.
#include "gpu/commands/DrawStateBlock.h"

#include <cstdint>

class ShaderHandle;

struct RecorderState {
    static constexpr uint32_t kConstantBufferSlots = 160;
    static constexpr uint32_t kResourceSlots = 512;
    static constexpr uint32_t kSamplerSlots = 64;
    static constexpr uint32_t kValueWords = 72;
    static constexpr uint32_t kBlendWordBase = 64;  // blend word of target t is value word 64 + t
    static constexpr uint32_t kMaxStreams = 8;
    static constexpr uint32_t kMaxUavs = 8;

    static constexpr uint32_t kDefaultBlendWord = 0x78020010;
    static constexpr uint64_t kDefaultRasterizerWord = 0x27;
    static constexpr uint32_t kInitialStateFlags = 0x1003;
    static constexpr int32_t kOpenScissor = 0x7FFFFFFF;

    // State flags: bits 0-5 stages, 7 blend factor present, 8 one blend word per target, 9-11
    // blend-word count, 12-21 topology, 22-31 shading-rate state (bits 25-27: a rate image).
    static constexpr uint32_t kFlagBlendFactor = 1u << 7;
    static constexpr uint32_t kFlagBlendWords = 1u << 8;

    // The default packed sampler word every sampler slot starts from (0 until the device sets it).
    static inline uint32_t s_defaultSamplerWord = 0;

    RecorderState();
    // The state at the start of every frame (depth-stencil bits 5-12 and 32 keep their values).
    void BeginFrame();
    // Changing a stream drops the cached copy.
    void SetVertexStream(uint32_t index, const VertexStreamRecord& stream);
    void SetVertexInputLayout(const void* layout, int32_t highestStream);
    void SetRenderTargetLayout(const void* layout, const GpuDescriptorData* const* uavs, uint32_t uavCount);

    uint64_t depthStencilWord = 0;
    uint64_t rasterizerWord = 0;
    uint32_t blendWord = 0;
    uint32_t stateFlags = 0;
    const void* indexBuffer = nullptr;
    const void* inputLayout = nullptr;
    int32_t highestStream = -1;
    const void* renderTargetLayout = nullptr;
    uint32_t uavCount = 0;
    const GpuDescriptorData* uavs[kMaxUavs] = {};
    // Stage slots 0 vertex, 1 pixel, 2 geometry, 3 hull, 4 domain, 5 compute.
    const ShaderHandle* stages[6] = {};
    VertexStreamRecord streams[kMaxStreams] = {};
    const VertexStreamRecord* cachedStreams = nullptr;
    uint32_t cachedStreamCount = 0;
    const GpuDescriptorData* constantBuffers[kConstantBufferSlots] = {};
    const GpuDescriptorData* resources[kResourceSlots] = {};
    // The view an empty resource slot reads (the device's opaque white texture).
    const GpuDescriptorData* defaultResource = nullptr;
    uint32_t values[kValueWords] = {};
    float blendFactor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t blendFactorMask = 0;
    const void* shadingRateImage = nullptr;
    int32_t scissor[4] = {0, 0, kOpenScissor, kOpenScissor};

private:
    void ResetValueWords();
};
