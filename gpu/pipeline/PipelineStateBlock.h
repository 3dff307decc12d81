#pragma once
// PipelineStateBlock: the description of the pipeline a command context is about to draw with:
// the stage shaders, the input elements, the packed fixed-function words and the target formats.
// The pipeline key reads the 40 bytes from the depth-stencil word to the first blend word as they
// lie here, so their order and packing are fixed.
#include <cstddef>
#include <cstdint>

class GpuShader;
struct InputElementArray;

struct PipelineStateBlock {
    // Vertex, pixel, geometry, hull, domain; null when absent.
    const GpuShader* shaders[5] = {};
    const InputElementArray* inputLayout = nullptr;
    uint64_t depthStencilWord = 0;
    uint64_t rasterizerWord = 0;  // bits 13-15 always clear
    uint8_t independentBlend = 0;
    uint8_t blendWordCount = 1;
    uint8_t renderTargetCount = 0;
    uint8_t zero = 0;
    uint32_t blendParameter = 0;
    uint32_t topology = 5;   // 1 point list, 2 line list, 4 line strip, 5 triangle list, 6 triangle strip
    uint32_t stageMask = 3;  // bits 0-4 the stages; bit 5 asks for a full root rebind
    uint32_t formatHash = 0;
    uint32_t blendWords[8] = {};
    uint32_t depthFormat = 0;             // the device's own format codes, 0 none
    uint32_t renderTargetFormats[8] = {};

    // The format hash: FNV-1 32 over the depth format and the render-target formats.
    void UpdateFormatHash();
};

constexpr size_t kPipelineKeyBytes = 40;
static_assert(offsetof(PipelineStateBlock, blendWords) + 4 - offsetof(PipelineStateBlock, depthStencilWord) ==
              kPipelineKeyBytes);

// The graphics pipeline key: FNV-1 64 over the 40 key bytes continued from the root signature's
// hash, then x31 + each present shader's id, then x31 + the input layout's hash.
uint64_t ComputeGraphicsPipelineKey(uint64_t rootSignatureHash, const PipelineStateBlock& block);
// The compute key: root signature hash + 31 x shader id.
inline uint64_t ComputeComputePipelineKey(uint64_t rootSignatureHash, uint32_t shaderId)
{
    return rootSignatureHash + 31ull * shaderId;
}
