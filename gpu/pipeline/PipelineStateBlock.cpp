#include "gpu/pipeline/PipelineStateBlock.h"

#include "gpu/input/InputLayout.h"
#include "gpu/names/Fnv1Hash.h"
#include "gpu/pipeline/GpuShader.h"

void PipelineStateBlock::UpdateFormatHash()
{
    uint32_t formats[9];
    formats[0] = depthFormat;
    const uint32_t count = renderTargetCount > 8 ? 8 : renderTargetCount;
    for (uint32_t i = 0; i < count; ++i)
        formats[i + 1] = renderTargetFormats[i];
    formatHash = Fnv1Hash32(formats, 4 * (count + 1));
}

uint64_t ComputeGraphicsPipelineKey(uint64_t rootSignatureHash, const PipelineStateBlock& block)
{
    uint64_t key = Fnv1Hash64(&block.depthStencilWord, kPipelineKeyBytes, rootSignatureHash);
    for (const GpuShader* shader : block.shaders)
        if (shader != nullptr)
            key = key * 31 + shader->ShaderId();
    if (block.inputLayout != nullptr)
        key = key * 31 + block.inputLayout->hash;
    return key;
}
