#include "gpu/commands/RecorderState.h"

#include "gpu/state/DrawStateWords.h"

#include <algorithm>

RecorderState::RecorderState()
{
    ResetValueWords();
}

void RecorderState::ResetValueWords()
{
    std::fill(values, values + kSamplerSlots, s_defaultSamplerWord & 0x7FFFFFFFu);
    values[kSamplerSlots] = 0;
    std::fill(values + kBlendWordBase + 1, values + kValueWords, kDefaultBlendWord & 0x7FFFFFFFu);
}

void RecorderState::BeginFrame()
{
    // Depth test and write on, comparison less-equal; bits 5-12 and 32 are the recorder's own.
    constexpr uint64_t kPrivateBits = 0x1FE0ull | (1ull << 32);
    depthStencilWord = (kDefaultDepthStencilWord & ~(kPrivateBits | 0x1Full)) | 0xF | (depthStencilWord & kPrivateBits);
    rasterizerWord = kDefaultRasterizerWord & ~0xE000ull;
    blendWord = kDefaultBlendWord;
    stateFlags = kInitialStateFlags;
    indexBuffer = nullptr;
    inputLayout = nullptr;
    highestStream = -1;
    renderTargetLayout = nullptr;
    uavCount = 0;
    std::fill(std::begin(uavs), std::end(uavs), nullptr);
    std::fill(std::begin(stages), std::end(stages), nullptr);
    std::fill(std::begin(streams), std::end(streams), VertexStreamRecord{});
    cachedStreams = nullptr;
    cachedStreamCount = 0;
    std::fill(std::begin(constantBuffers), std::end(constantBuffers), nullptr);
    std::fill(std::begin(resources), std::end(resources), nullptr);
    ResetValueWords();
    std::fill(std::begin(blendFactor), std::end(blendFactor), 1.0f);
    blendFactorMask = 0;
    shadingRateImage = nullptr;
    scissor[0] = scissor[1] = 0;
    scissor[2] = scissor[3] = kOpenScissor;
}

void RecorderState::SetVertexStream(uint32_t index, const VertexStreamRecord& stream)
{
    if (index >= kMaxStreams)
        return;
    streams[index] = stream;
    cachedStreams = nullptr;
    cachedStreamCount = 0;
}

void RecorderState::SetVertexInputLayout(const void* layout, int32_t highest)
{
    inputLayout = layout;
    highestStream = layout != nullptr ? highest : -1;
}

void RecorderState::SetRenderTargetLayout(const void* layout, const GpuDescriptorData* const* targets, uint32_t count)
{
    renderTargetLayout = layout;
    uavCount = count > kMaxUavs ? kMaxUavs : count;
    for (uint32_t i = 0; i < kMaxUavs; ++i)
        uavs[i] = i < uavCount && targets != nullptr ? targets[i] : nullptr;
}
