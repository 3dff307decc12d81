#include "gpu/pipeline/PackedStateWords.h"

#include "platform/core/HalfFloat.h"

namespace {

uint32_t PackedField(uint64_t word, uint32_t first, uint32_t bits)
{
    return static_cast<uint32_t>((word >> first) & ((1ull << bits) - 1));
}

// A stored "native minus 1" field.
uint32_t PackedEnum(uint64_t word, uint32_t first, uint32_t bits)
{
    return PackedField(word, first, bits) + 1;
}

}  // namespace

host::gpu::BlendDesc UnpackBlendDesc(const uint32_t* words, uint32_t count, bool independent)
{
    host::gpu::BlendDesc desc;
    desc.alphaToCoverage = false;
    desc.independentBlend = independent;
    const uint32_t used = independent ? (count > 8 ? 8 : count) : 1;
    for (uint32_t i = 0; i < used; ++i) {
        const uint32_t word = words[i];
        host::gpu::RenderTargetBlendDesc& target = desc.targets[i];
        target.blendEnable = (word & 1) != 0;
        target.logicOpEnable = false;
        target.blendOp = PackedEnum(word, 1, 3);
        target.srcBlend = PackedEnum(word, 4, 5);
        target.destBlend = PackedEnum(word, 9, 5);
        target.blendOpAlpha = PackedEnum(word, 14, 3);
        target.srcBlendAlpha = PackedEnum(word, 17, 5);
        target.destBlendAlpha = PackedEnum(word, 22, 5);
        target.writeMask = static_cast<uint8_t>(PackedField(word, 27, 4));
    }
    return desc;
}

host::gpu::RasterizerDesc UnpackRasterizerDesc(uint64_t word)
{
    host::gpu::RasterizerDesc desc;
    desc.fillMode = PackedField(word, 0, 2);
    const bool culling = (word >> 2) & 1;
    const bool cullFront = (word >> 3) & 1;
    const bool twoSided = ((word >> 8) & 1) && !culling;
    if (twoSided) {
        // The first of the two passes: no bias, and the face the word names is culled.
        desc.cullMode = ((word >> 9) & 1) ? 2 : 3;
    } else {
        desc.cullMode = culling ? (cullFront ? 2 : 3) : 1;
        const float bias = HalfToFloat(static_cast<uint16_t>(word >> 16));
        const bool depthClass = PackedField(word, 11, 2) != 0;
        desc.depthBias = static_cast<int32_t>(bias * (depthClass ? 8388607.0f : 65535.0f));
        desc.depthBiasClamp = HalfToFloat(static_cast<uint16_t>(word >> 32));
        desc.slopeScaledDepthBias = HalfToFloat(static_cast<uint16_t>(word >> 48));
    }
    desc.frontCounterClockwise = true;
    desc.depthClip = (word >> 5) & 1;
    desc.multisample = (word >> 6) & 1;
    desc.antialiasedLine = (word >> 7) & 1;
    desc.forcedSampleCount = 0;
    desc.conservative = (word >> 10) & 1;
    return desc;
}

host::gpu::DepthStencilDesc UnpackDepthStencilDesc(uint64_t word)
{
    host::gpu::DepthStencilDesc desc;
    desc.depthEnable = word & 1;
    desc.depthWriteMask = (word >> 1) & 1;
    desc.depthFunc = PackedEnum(word, 2, 3);
    desc.stencilEnable = (word >> 25) & 1;
    desc.stencilReadMask = static_cast<uint8_t>(word >> 48);
    desc.stencilWriteMask = static_cast<uint8_t>(word >> 56);
    desc.front.func = PackedEnum(word, 26, 3);
    desc.front.failOp = PackedEnum(word, 29, 3);
    desc.front.depthFailOp = PackedEnum(word, 34, 3);
    desc.front.passOp = PackedEnum(word, 37, 3);
    if ((word >> 33) & 1) {
        desc.back.func = PackedEnum(word, 13, 3);
        desc.back.failOp = PackedEnum(word, 16, 3);
        desc.back.depthFailOp = PackedEnum(word, 19, 3);
        desc.back.passOp = PackedEnum(word, 22, 3);
    } else {
        desc.back = desc.front;
    }
    return desc;
}

host::gpu::PrimitiveTopologyType TopologyTypeOfKind(uint32_t kind)
{
    switch (kind) {
    case 1:
        return host::gpu::PrimitiveTopologyType::kPoint;
    case 2:
    case 4:
        return host::gpu::PrimitiveTopologyType::kLine;
    case 5:
    case 6:
        return host::gpu::PrimitiveTopologyType::kTriangle;
    default:
        return host::gpu::PrimitiveTopologyType::kUndefined;
    }
}
