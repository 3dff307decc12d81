// Binding one pass of an effect pipeline into a recorder's state.
#include "gpu/commands/GpuCommandList.h"
#include "gpu/commands/RecorderState.h"
#include "render/commands/EffectData.h"
#include "render/commands/ShaderBinder.h"

namespace {

constexpr uint64_t kWordAKeptBits = 0x1FFFull | (1ull << 32);
constexpr uint64_t kWordBPrivateBits = 0xE000ull;
constexpr uint32_t kFlagTarget0IsBlend = 1u << 8;

// A blend descriptor reads the blend factor when any of its four factors is 13 or 14.
bool ReadsBlendFactor(uint32_t descriptor)
{
    const uint32_t shifts[4] = {4, 9, 17, 22};
    for (uint32_t shift : shifts) {
        const uint32_t factor = (descriptor >> shift) & 0x1F;
        if (factor == 13 || factor == 14)
            return true;
    }
    return false;
}

const ShaderHandle* ShaderObjectAt(const EffectData& effect, uint64_t poolIndex)
{
    if (poolIndex >= effect.indexPoolCount)
        return nullptr;
    const uint32_t object = effect.indexPool[poolIndex];
    return object < effect.shaderObjectCount ? effect.shaderObjects[object] : nullptr;
}

}  // namespace

void BindStaticSamplers(GpuCommandList& list, const EffectData& effect)
{
    RecorderState& state = list.State();
    for (uint32_t i = 0; i < effect.staticSamplerCount; ++i) {
        const uint16_t id = effect.staticSamplerIds[i];
        if (id < RecorderState::kSamplerSlots)
            state.values[id] = effect.staticSamplerDescriptors[i] & 0x7FFFFFFFu;
    }
}

void BindEffectPass(GpuCommandList& list, const EffectData& effect, const EffectPipelineRecord& pipeline,
                    uint32_t variant, uint32_t pass)
{
    if (pass >= pipeline.passCount || uint64_t{pipeline.firstRenderState} + pass >= effect.renderStateCount)
        return;
    const EffectRenderState& source = effect.renderStates[pipeline.firstRenderState + pass];
    const uint64_t record = uint64_t{pipeline.firstVariant} + uint64_t{pipeline.passCount} * variant + pass;
    RecorderState& state = list.State();

    // Stages: a record or index outside its table binds a null stage.
    const bool hasList = record < effect.variantCount;
    const uint64_t list0 = hasList ? effect.variants[record].indexList : 0;
    const uint32_t alternative = (source.stageSetFlags & 3) == 3 ? source.stageCount : 0;
    for (uint32_t s = source.firstStage; s < uint32_t{source.firstStage} + source.stageCount && s < 6; ++s)
        state.stages[s] = hasList ? ShaderObjectAt(effect, list0 + alternative + (s - source.firstStage)) : nullptr;

    state.stateFlags = (state.stateFlags & ~0x3Fu) | (source.flags & 0x3F);
    if (source.flags & EffectRenderState::kDepthStencil)
        state.rasterizerWord = source.depthStencilWord & ~kWordBPrivateBits;
    if (source.flags & EffectRenderState::kTopology)
        state.depthStencilWord = (state.depthStencilWord & ~0x1Full) | (source.rasterWord & 0x1F);
    if (source.flags & EffectRenderState::kRaster)
        state.depthStencilWord = (source.rasterWord & ~kWordAKeptBits) | (state.depthStencilWord & kWordAKeptBits);
    if (source.flags & EffectRenderState::kAlternativeTarget0) {
        state.blendWord = source.alternativeTarget0;
        state.stateFlags &= ~kFlagTarget0IsBlend;
    }
    const uint32_t blendBits = (source.flags >> EffectRenderState::kBlendShift) & 0xFF;
    for (uint32_t j = 0; j < 8; ++j) {
        if ((blendBits >> j & 1) == 0)
            continue;
        const uint32_t descriptor = source.blend[j];
        if (j == 0)
            state.blendWord = descriptor;
        else
            state.values[RecorderState::kBlendWordBase + j] = descriptor & 0x7FFFFFFFu;
        if (ReadsBlendFactor(descriptor))
            state.blendFactorMask |= 1u << j;
        else
            state.blendFactorMask &= ~(1u << j);
    }
    if (blendBits != 0)
        state.stateFlags |= kFlagTarget0IsBlend;
}

void GpuCommandList::BindEffectPipeline(const EffectData& effect, uint32_t pipelineIndex)
{
    const EffectPipelineRecord* pipeline = effect.Pipeline(pipelineIndex);
    if (pipeline != nullptr)
        BindEffectPass(*this, effect, *pipeline, 0, 0);
}
