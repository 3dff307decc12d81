// Fuzz target: ParseEffectFile over damaged effect files, then binding every pass of the first
// pipelines and variants of what parsed. Whatever the file says, the parse keeps its tables
// inside its own copy and binding stays inside the effect's tables.
#include "gpu/commands/CommandMemory.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/names/ShaderNameTable.h"
#include "gpu/pipeline/BindingLayoutCache.h"
#include "render/commands/EffectData.h"
#include "render/commands/ShaderBinder.h"
#include "tools/fuzz/FuzzCheck.h"

#include <cstdint>
#include <vector>

namespace {

struct EffectFuzzServices {
    EffectFuzzServices() : block(2 * 64 * 1024)
    {
        constantBuffers.Initialize(ShaderNameTable::kConstantBufferCapacity);
        resources.Initialize(ShaderNameTable::kTextureCapacity);
        samplers.Initialize(ShaderNameTable::kSamplerCapacity);
        services = {&constantBuffers, &resources, &samplers, &layouts, 2};
        memory.Attach(block.data(), 64 * 1024);
    }
    ShaderNameTable constantBuffers;
    ShaderNameTable resources;
    ShaderNameTable samplers;
    BindingLayoutCache layouts;
    EffectParseServices services;
    std::vector<uint8_t> block;
    CommandMemory memory;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static EffectFuzzServices fuzz;
    EffectData effect;
    if (!ParseEffectFile(effect, data, size, fuzz.services)) {
        FuzzCheck(effect.IsEmpty());
        return 0;
    }
    const uint8_t* begin = effect.dataBlock;
    const uint8_t* end = begin + effect.dataSize;
    FuzzCheck(reinterpret_cast<const uint8_t*>(effect.pipelines + effect.pipelineCount) <= end);
    FuzzCheck(reinterpret_cast<const uint8_t*>(effect.indexPool + effect.indexPoolCount) <= end);
    FuzzCheck(reinterpret_cast<const uint8_t*>(effect.shaderObjects + effect.shaderObjectCount) <= end);
    GpuCommandList list(fuzz.memory);
    list.Reset();
    BindStaticSamplers(list, effect);
    for (uint32_t p = 0; p < effect.pipelineCount && p < 16; ++p) {
        const EffectPipelineRecord& pipeline = effect.pipelines[p];
        const uint32_t variants = pipeline.optionCount == 0 ? 1 : effect.indexPool[pipeline.optionTable];
        for (uint32_t v = 0; v < variants && v < 4; ++v)
            for (uint32_t pass = 0; pass < pipeline.passCount && pass < 4; ++pass)
                BindEffectPass(list, effect, pipeline, v, pass);
    }
    list.BindEffectPipeline(effect, 0);
    effect.Release();
    return 0;
}
