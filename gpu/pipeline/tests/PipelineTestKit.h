#pragma once
// Shared makings of the pipeline, state-block and benchmark code: binding-layout descriptions
// from counts and slot words, shader blobs wrapped in a bytecode container as effect files carry
// them, and shader handles over both.
#include "gpu/pipeline/BindingLayout.h"
#include "gpu/pipeline/BindingLayoutCache.h"
#include "gpu/pipeline/ShaderHandle.h"
#include "tools/shaderblob/ShaderBlobWriter.h"

#include <cstring>
#include <vector>

struct LayoutDescription {
    uint8_t bytes[BindingLayout::kDescriptionBytes] = {};

    LayoutDescription(uint32_t constantBuffers, uint32_t textures, uint32_t samplers, uint32_t uavs,
                      uint32_t vertexInput = 0)
    {
        const uint32_t count = constantBuffers | (textures << 8) | (samplers << 16) | (uavs << 26);
        std::memcpy(bytes, &vertexInput, 4);
        std::memcpy(bytes + BindingLayout::kCountWordOffset, &count, 4);
    }
};

inline std::vector<uint8_t> ContainedShader(host::gpu::ShaderStage stage, const char* kernel,
                                            std::vector<host::gpu::ShaderBinding> bindings = {}, uint32_t outputs = 0)
{
    ShaderBlobContent content;
    content.stage = stage;
    content.kernel = kernel;
    content.bindings = std::move(bindings);
    content.outputCount = outputs;
    return WriteBytecodeContainer({{"DX11", {0, 1, 2, 3}}, {"DX12", WriteShaderBlob(content)}});
}

// A shader handle of `stage` over the layout of `description` and `words` (acquired from
// `layouts`, the handle keeps its own reference), its blob naming `kernel`.
inline ShaderHandle* MakeTestShader(BindingLayoutCache& layouts, uint32_t stage, const LayoutDescription& description,
                                    const uint32_t* words, const char* kernel = "k",
                                    std::vector<host::gpu::ShaderBinding> bindings = {}, uint32_t outputs = 0)
{
    BindingLayout* layout = layouts.Acquire(description.bytes, words);
    if (layout == nullptr)
        return nullptr;
    const std::vector<uint8_t> container =
        ContainedShader(static_cast<host::gpu::ShaderStage>(stage), kernel, std::move(bindings), outputs);
    ShaderHandle* handle = CreateShaderHandle(stage, container.data(), container.size(), layout);
    layout->Release();
    return handle;
}
