// Seeds of fuzz_gpu_blobs: a shader blob from the content writer, a serialised root signature
// and a serialised pipeline library, each behind its selector byte.
#include "host/gpu/Device.h"
#include "host/gpu/PipelineLibrary.h"
#include "host/gpu/RootSignature.h"
#include "tools/fuzz/SeedFolder.h"
#include "tools/shaderblob/ShaderBlobWriter.h"

#include <vector>

namespace {

std::vector<uint8_t> Selected(uint8_t which, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> seed{which};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    return seed;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace host::gpu;
    SeedFolder folder(argc, argv);
    ShaderBlobContent content;
    content.stage = ShaderStage::kPixel;
    content.kernel = "seed.pixel";
    content.bindings = {{ShaderBindingKind::kShaderResource, 0}, {ShaderBindingKind::kSampler, 1}};
    content.outputCount = 2;
    content.inputMask = 3;
    folder.Add("shader_blob", Selected(0, WriteShaderBlob(content)));

    DescriptorRange ranges[2] = {{DescriptorRangeType::kShaderResource, 4, 0, 0, 0},
                                 {DescriptorRangeType::kUnorderedAccess, 2, 0, 0, 4}};
    RootParameter parameters[3];
    parameters[0].type = RootParameterType::kConstantBufferView;
    parameters[1].type = RootParameterType::kDescriptorTable;
    parameters[1].rangeCount = 2;
    parameters[1].ranges = ranges;
    parameters[2].type = RootParameterType::kConstants;
    parameters[2].constantCount = 4;
    StaticSamplerDesc sampler;
    std::vector<uint8_t> root;
    SerializeRootSignature({3, parameters, 1, &sampler, 0x1D}, &root);
    folder.Add("root_signature", Selected(1, root));

    // A library with one stored name needs a pipeline; a header-only library is the seed here.
    Device* device = Device::Create();
    PipelineLibrary* library = nullptr;
    device->CreatePipelineLibrary(nullptr, 0, &library);
    std::vector<uint8_t> bytes(library->GetSerializedSize());
    library->Serialize(bytes.data(), bytes.size());
    folder.Add("pipeline_library", Selected(2, bytes));
    library->Release();
    device->Release();
    return folder.Finish();
}
