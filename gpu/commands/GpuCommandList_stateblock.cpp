// GpuCommandList::WriteStateBlock: a draw's state block and its state data.
#include "gpu/commands/CommandMemory.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/names/Fnv1Hash.h"
#include "gpu/pipeline/BindingLayout.h"
#include "gpu/pipeline/GpuShader.h"
#include "gpu/pipeline/ShaderHandle.h"

#include <cstring>

namespace {

constexpr uint64_t kDepthStencilPrivateBits = 0x1FE0ull | (1ull << 32);
constexpr uint64_t kRasterizerPrivateBits = 0xE000ull;
constexpr uint32_t kStageBlockHeaderBytes = sizeof(StageBlockHeader);
constexpr uint32_t kResourceEntryBytes = 24;

// One stage block: header, constant-buffer entries, shader-resource entries, sampler words.
// Answers the OR of the resource entries' flag bytes.
uint8_t WriteStageBlock(uint8_t* at, const ShaderHandle& handle, const RecorderState& state)
{
    const GpuShader* shader = handle.Implementation();
    const BindingLayout* layout = shader->Layout();
    BindingCounts counts;
    const uint32_t* words = nullptr;
    if (layout != nullptr) {
        counts = layout->Counts();
        words = layout->SlotWords();
    }
    StageBlockHeader header;
    header.shader = shader;
    header.resourceOffset = static_cast<uint16_t>(kStageBlockHeaderBytes + 16 * counts.constantBuffers);
    header.samplerOffset = header.resourceOffset + kResourceEntryBytes * counts.textures;

    uint8_t* out = at + kStageBlockHeaderBytes;
    for (uint32_t i = 0; i < counts.constantBuffers; ++i, out += 16) {
        const uint32_t id = words[i] >> 16;
        const GpuDescriptorData* bound = id < RecorderState::kConstantBufferSlots ? state.constantBuffers[id] : nullptr;
        if (bound != nullptr)
            std::memcpy(out, bound->bytes, 16);
        else
            std::memset(out, 0, 16);
    }
    words += counts.constantBuffers;
    uint8_t bits = 0;
    for (uint32_t i = 0; i < counts.textures; ++i, out += kResourceEntryBytes) {
        const uint32_t id = words[i] >> 16;
        const GpuDescriptorData* bound = id < RecorderState::kResourceSlots ? state.resources[id] : nullptr;
        if (bound == nullptr)
            bound = state.defaultResource;
        if (bound != nullptr) {
            std::memcpy(out, bound->bytes, 16);
            std::memcpy(out + 16, &bound->implementation, 8);
            bits |= bound->flags;
        } else {
            std::memset(out, 0, kResourceEntryBytes);
        }
    }
    words += counts.textures;
    for (uint32_t i = 0; i < counts.samplers; ++i, out += 4) {
        const uint32_t id = words[i] >> 16;
        const uint32_t value = (id < RecorderState::kSamplerSlots ? state.values[id] : RecorderState::s_defaultSamplerWord) &
                               0x7FFFFFFFu;
        std::memcpy(out, &value, 4);
    }
    if (counts.samplers & 1)
        std::memset(out, 0, 4);
    header.stageBits = bits;
    std::memcpy(at, &header, sizeof(header));
    return bits;
}

}  // namespace

uint8_t GpuCommandList::WriteBindingTable(const ShaderHandle& stage, uint8_t* destination) const
{
    return WriteStageBlock(destination, stage, m_state);
}

uint32_t GpuCommandList::RenderTargetViewDataBytes() const
{
    // Targets named without a set contribute nothing: there is no set to read them through.
    return m_state.renderTargetLayout != nullptr ? 16 * m_state.uavCount : 0;
}

void GpuCommandList::WriteRenderTargetViewData(uint8_t* destination) const
{
    if (m_state.renderTargetLayout == nullptr)
        return;
    for (uint32_t u = 0; u < m_state.uavCount; ++u, destination += 16) {
        if (m_state.uavs[u] != nullptr)
            std::memcpy(destination, m_state.uavs[u]->bytes, 16);
        else
            std::memset(destination, 0, 16);
    }
}

bool GpuCommandList::WriteStateBlock(DrawStateBlock* block)
{
    const RecorderState& state = m_state;
    const bool blendFactor = state.blendFactorMask != 0;
    const uint32_t blendCount = (state.stateFlags >> 9) & 7;
    const bool blendWords = (state.stateFlags & RecorderState::kFlagBlendWords) != 0 && blendCount >= 2;
    uint32_t flags = state.stateFlags & ~(RecorderState::kFlagBlendFactor | RecorderState::kFlagBlendWords);
    if (blendFactor)
        flags |= RecorderState::kFlagBlendFactor;
    if (blendWords)
        flags |= RecorderState::kFlagBlendWords;
    block->depthStencilWord = state.depthStencilWord & ~kDepthStencilPrivateBits;
    block->rasterizerWord = state.rasterizerWord & ~kRasterizerPrivateBits;
    block->blendWordOrHash = state.blendWord;
    block->flags = flags;
    block->indexBuffer = state.indexBuffer;
    block->inputLayout = state.inputLayout;
    block->renderTargetLayout = state.renderTargetLayout;

    // Stage blocks: a missing shader fails the draw, except the pixel stage's.
    uint32_t stageBytes[5] = {};
    uint32_t stagesTotal = 0;
    for (uint32_t s = 0; s < 5; ++s) {
        block->stageOffsets[s] = -1;
        if (((state.stateFlags >> s) & 1) == 0)
            continue;
        if (state.stages[s] == nullptr) {
            if (s == kShaderStagePixel)
                continue;
            return false;
        }
        stageBytes[s] = state.stages[s]->StageDataSize() + kStageBlockHeaderBytes;
        stagesTotal += stageBytes[s];
    }

    // Vertex streams, copied once per change.
    block->vertexStreamCount = 0;
    block->vertexStreams = nullptr;
    const ShaderHandle* vertex = (state.stateFlags & 1) ? state.stages[kShaderStageVertex] : nullptr;
    const uint32_t streamCount = state.highestStream >= 0 ? static_cast<uint32_t>(state.highestStream) + 1 : 0;
    if (vertex != nullptr && streamCount != 0 && streamCount <= RecorderState::kMaxStreams &&
        vertex->Implementation()->ReadsVertexInput()) {
        if (state.cachedStreams == nullptr || state.cachedStreamCount != streamCount) {
            uint8_t* copy = AllocateCommandBytes(streamCount * sizeof(VertexStreamRecord));
            if (copy == nullptr)
                return false;
            std::memcpy(copy, state.streams, streamCount * sizeof(VertexStreamRecord));
            m_state.cachedStreams = reinterpret_cast<const VertexStreamRecord*>(copy);
            m_state.cachedStreamCount = streamCount;
        }
        block->vertexStreams = state.cachedStreams;
        block->vertexStreamCount = static_cast<uint8_t>(streamCount);
    }

    // The state data: blend area, scissor, shading-rate image, UAV block, stage blocks.
    const uint32_t blendBytes = ((blendFactor ? 16 : 0) + (blendWords ? 4 * blendCount : 0) + 7) & ~7u;
    const bool scissor = (state.rasterizerWord >> 4) & 1;
    const bool shadingRate = ((state.stateFlags >> 25) & 7) != 0;
    const uint32_t uavBytes = RenderTargetViewDataBytes();
    const uint32_t total = blendBytes + (scissor ? 16 : 0) + (shadingRate ? 8 : 0) + uavBytes + stagesTotal;
    if (total > kBlockBytes)
        return false;
    uint8_t* data = total != 0 ? AllocateCommandBytes(total) : nullptr;
    if (total != 0 && data == nullptr)
        return false;
    block->stateData = data;

    uint32_t at = 0;
    if (blendFactor) {
        std::memcpy(data, state.blendFactor, 16);
        at = 16;
    }
    if (blendWords) {
        uint32_t* words = reinterpret_cast<uint32_t*>(data + at);
        words[0] = state.blendWord & 0x7FFFFFFFu;
        for (uint32_t t = 1; t < blendCount; ++t)
            words[t] = state.values[RecorderState::kBlendWordBase + t] & 0x7FFFFFFFu;
        block->blendWordOrHash = Fnv1Hash32(words, 4 * blendCount);
        at += 4 * blendCount;
    }
    if (at != blendBytes)
        std::memset(data + at, 0, blendBytes - at);
    at = blendBytes;
    if (scissor) {
        block->scissorOffset = static_cast<uint8_t>(at);
        std::memcpy(data + at, state.scissor, 16);
        at += 16;
    }
    block->shadingRateOffset = DrawStateBlock::kNoShadingRate;
    if (shadingRate) {
        block->shadingRateOffset = static_cast<uint8_t>(at);
        std::memcpy(data + at, &state.shadingRateImage, 8);
        at += 8;
    }
    if (uavBytes != 0) {
        block->uavBlockOffset = static_cast<uint16_t>(at);
        WriteRenderTargetViewData(data + at);
        at += uavBytes;
    }
    uint8_t bits = 0;
    for (uint32_t s = 0; s < 5; ++s) {
        if (stageBytes[s] == 0)
            continue;
        block->stageOffsets[s] = static_cast<int16_t>(at);
        bits |= WriteStageBlock(data + at, *state.stages[s], state);
        at += stageBytes[s];
    }
    block->stageBits = bits;
    return true;
}
