#pragma once
// The effect tests' makings: the device's three name tables and signature cache of their own,
// and one effect file written by the content writer. Pipeline 0 has two options (moduli 6, 3)
// and two passes: pass 0 binds vertex and pixel stages (objects 0 and 1) with a depth-stencil
// word and two blend descriptors, pass 1 is empty. Pipeline 1 is a compute pipeline without
// options. Creation entries: 0 vertex, 1 pixel, 2 a device-mode-1 vertex entry (skipped), 3 a
// pixel entry without bytecode, 4 compute.
#include "gpu/names/ShaderNameTable.h"
#include "gpu/pipeline/BindingLayoutCache.h"
#include "render/commands/EffectData.h"
#include "tools/shaderblob/ShaderBlobWriter.h"
#include "tools/tec/TecWriter.h"

#include <cstring>
#include <vector>

struct EffectServicesKit {
    EffectServicesKit()
    {
        constantBuffers.Initialize(ShaderNameTable::kConstantBufferCapacity);
        resources.Initialize(ShaderNameTable::kTextureCapacity);
        samplers.Initialize(ShaderNameTable::kSamplerCapacity);
        services.constantBufferNames = &constantBuffers;
        services.resourceNames = &resources;
        services.samplerNames = &samplers;
        services.layouts = &layouts;
    }
    ~EffectServicesKit() { layouts.Clear(); }

    ShaderNameTable constantBuffers;
    ShaderNameTable resources;
    ShaderNameTable samplers;
    BindingLayoutCache layouts;
    EffectParseServices services;
};

inline std::vector<uint8_t> TecShaderBytecode(host::gpu::ShaderStage stage, const char* kernel, bool contained = true)
{
    ShaderBlobContent content;
    content.stage = stage;
    content.kernel = kernel;
    std::vector<uint8_t> blob = WriteShaderBlob(content);
    return contained ? WriteBytecodeContainer({{"DX11", {1, 2, 3, 4}}, {"DX12", blob}}) : blob;
}

// A blend descriptor with the four factors given (source colour, destination colour, source
// alpha, destination alpha).
inline uint32_t TecBlend(uint32_t sc, uint32_t dc, uint32_t sa, uint32_t da)
{
    return 1u | sc << 4 | dc << 9 | sa << 17 | da << 22;
}

inline TecContent StandardEffect()
{
    TecContent content;
    content.valueA = 0xA11CE;
    TecSignature vertex;
    vertex.description[0] = 1;
    vertex.constantBuffers = {{0, 0, "Scene"}};
    TecSignature pixel;
    pixel.constantBuffers = {{0, 0, "Scene"}};
    pixel.resources = {{0, 0, "Albedo"}, {1, 0, "Normal"}};
    pixel.samplers = {{0, 0, "Linear"}};
    pixel.unnamed = {{2, 7, ""}};
    TecSignature compute;
    compute.constantBuffers = {{0, 0, "Dispatch"}};
    content.signatures = {vertex, pixel, compute};
    content.shaders = {
        {0, 2, 0, TecShaderBytecode(host::gpu::ShaderStage::kVertex, "effect.vertex")},
        {1, 2, 1, TecShaderBytecode(host::gpu::ShaderStage::kPixel, "effect.pixel", false)},
        {0, 1, 77, {1, 2, 3}},
        {1, 2, 1, {}},
        {5, 2, 2, TecShaderBytecode(host::gpu::ShaderStage::kCompute, "effect.compute")},
    };
    TecPipeline pipeline;
    pipeline.moduli = {6, 3};
    EffectRenderState pass0 = TecStages(0, 2);
    pass0.flags |= EffectRenderState::kDepthStencil | (3u << EffectRenderState::kBlendShift);
    pass0.depthStencilWord = 0xABCD0000FFFFull;
    pass0.blend[0] = TecBlend(2, 13, 1, 1);
    pass0.blend[1] = 0x80000000u | TecBlend(2, 3, 1, 1);
    pipeline.passes = {pass0, EffectRenderState{}};
    for (uint32_t v = 0; v < 6; ++v)
        pipeline.shaderIndices.push_back({{0, 1}, {}});
    TecPipeline computePipeline;
    computePipeline.passes = {TecStages(5, 1)};
    computePipeline.shaderIndices = {{{4}}};
    content.pipelines = {pipeline, computePipeline};
    content.samplers = {{"Linear", 0x80000011u}, {"Point", 0x22u}};
    return content;
}

template <typename T>
void PatchEffect(std::vector<uint8_t>& image, size_t offset, T value)
{
    std::memcpy(image.data() + offset, &value, sizeof(T));
}

inline EffectFileHeader EffectHeaderOf(const std::vector<uint8_t>& image)
{
    EffectFileHeader header;
    std::memcpy(&header, image.data(), sizeof(header));
    return header;
}
