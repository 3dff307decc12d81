// Seeds of fuzz_effect_file: effect files from the content writer with graphics and compute
// pipelines, options, static samplers and shader blobs (plain and in containers), and an empty one.
#include "tools/fuzz/SeedFolder.h"
#include "tools/shaderblob/ShaderBlobWriter.h"
#include "tools/tec/TecWriter.h"

namespace {

std::vector<uint8_t> SeedShader(host::gpu::ShaderStage stage, const char* kernel, bool contained)
{
    ShaderBlobContent content;
    content.stage = stage;
    content.kernel = kernel;
    std::vector<uint8_t> blob = WriteShaderBlob(content);
    return contained ? WriteBytecodeContainer({{"DX11", {1, 2}}, {"DX12", blob}}) : blob;
}

}  // namespace

int main(int argc, char** argv)
{
    SeedFolder folder(argc, argv);
    TecContent content;
    TecSignature vertex;
    vertex.description[0] = 1;
    vertex.constantBuffers = {{0, 0, "Scene"}};
    TecSignature pixel;
    pixel.constantBuffers = {{0, 0, "Scene"}};
    pixel.resources = {{0, 0, "Albedo"}};
    pixel.samplers = {{0, 0, "Linear"}};
    pixel.unnamed = {{1, 0, ""}};
    content.signatures = {vertex, pixel};
    content.shaders = {{0, 2, 0, SeedShader(host::gpu::ShaderStage::kVertex, "seed.vertex", true)},
                       {1, 2, 1, SeedShader(host::gpu::ShaderStage::kPixel, "seed.pixel", false)},
                       {0, 1, 0, {7, 7, 7}},
                       {1, 2, 1, {}}};
    TecPipeline pipeline;
    pipeline.moduli = {4, 2};
    EffectRenderState pass = TecStages(0, 2);
    pass.flags |= EffectRenderState::kDepthStencil | EffectRenderState::kRaster | (3u << EffectRenderState::kBlendShift);
    pass.blend[0] = 1u | 13u << 4;
    pass.stageSetFlags = 3;
    pipeline.passes = {pass, EffectRenderState{}};
    for (uint32_t v = 0; v < 4; ++v)
        pipeline.shaderIndices.push_back({{0, 1, 1, 0}, {}});
    content.pipelines = {pipeline};
    content.samplers = {{"Linear", 0x80000011u}};
    folder.Add("graphics", WriteEffectFile(content));

    TecContent compute;
    TecSignature dispatch;
    dispatch.constantBuffers = {{0, 0, "Dispatch"}};
    compute.signatures = {dispatch};
    compute.shaders = {{5, 2, 0, SeedShader(host::gpu::ShaderStage::kCompute, "seed.compute", true)}};
    TecPipeline computePipeline;
    computePipeline.passes = {TecStages(5, 1)};
    computePipeline.shaderIndices = {{{0}}};
    compute.pipelines = {computePipeline};
    folder.Add("compute", WriteEffectFile(compute));

    folder.Add("empty", WriteEffectFile(TecContent{}));
    return folder.Finish();
}
