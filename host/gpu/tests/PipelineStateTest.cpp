#include "host/gpu/Device.h"
#include "host/gpu/DxgiFormat.h"
#include "host/gpu/PipelineLibrary.h"
#include "host/gpu/PipelineState.h"
#include "host/gpu/RootSignature.h"
#include "host/gpu/ShaderKernels.h"

#include "tools/shaderblob/ShaderBlobWriter.h"

#include <gtest/gtest.h>

namespace pipeline_state_test {

using namespace host::gpu;

class PipelineStateTest : public ::testing::Test {
protected:
    PipelineStateTest()
    {
        RegisterShaderKernel("pso.vertex", 1u << 0);
        RegisterShaderKernel("pso.pixel", 1u << 1);
        RegisterShaderKernel("pso.compute", 1u << 5);
        device = Device::Create();
        vertex = Blob(ShaderStage::kVertex, "pso.vertex", {{ShaderBindingKind::kConstantBuffer, 0}});
        pixel = Blob(ShaderStage::kPixel, "pso.pixel",
                     {{ShaderBindingKind::kShaderResource, 2}, {ShaderBindingKind::kSampler, 0}}, 1);
    }
    ~PipelineStateTest() override
    {
        if (rootSignature != nullptr)
            rootSignature->Release();
        EXPECT_EQ(device->GetValidator().ErrorCount(), 0u);
        device->Release();
    }

    static std::vector<uint8_t> Blob(ShaderStage stage, const char* kernel, std::vector<ShaderBinding> bindings,
                                     uint32_t outputs = 0)
    {
        ShaderBlobContent content;
        content.stage = stage;
        content.kernel = kernel;
        content.bindings = std::move(bindings);
        content.outputCount = outputs;
        return WriteShaderBlob(content);
    }

    // b0 for the vertex stage; t2 through a pixel table; a static sampler s0 for the pixel stage.
    RootSignature* MakeRootSignature(uint32_t flags = kRootFlagAllowInputLayout)
    {
        static const DescriptorRange table = {DescriptorRangeType::kShaderResource, 4, 0, 0, 0};
        RootParameter parameters[2];
        parameters[0].type = RootParameterType::kConstantBufferView;
        parameters[0].visibility = ShaderVisibility::kVertex;
        parameters[1].type = RootParameterType::kDescriptorTable;
        parameters[1].visibility = ShaderVisibility::kPixel;
        parameters[1].rangeCount = 1;
        parameters[1].ranges = &table;
        StaticSamplerDesc sampler;
        sampler.visibility = ShaderVisibility::kPixel;
        RootSignatureDesc desc{2, parameters, 1, &sampler, flags};
        std::vector<uint8_t> blob;
        EXPECT_EQ(SerializeRootSignature(desc, &blob), kOk);
        RootSignature* created = nullptr;
        EXPECT_EQ(device->CreateRootSignature(0, blob.data(), blob.size(), &created), kOk);
        return created;
    }

    GraphicsPipelineDesc Desc()
    {
        if (rootSignature == nullptr)
            rootSignature = MakeRootSignature();
        GraphicsPipelineDesc desc;
        desc.rootSignature = rootSignature;
        desc.vs = {vertex.data(), vertex.size()};
        desc.ps = {pixel.data(), pixel.size()};
        desc.renderTargetCount = 1;
        desc.renderTargetFormats[0] = kFormatR8G8B8A8Unorm;
        desc.depthStencilFormat = kFormatD32Float;
        return desc;
    }

    Device* device = nullptr;
    RootSignature* rootSignature = nullptr;
    std::vector<uint8_t> vertex;
    std::vector<uint8_t> pixel;
};

TEST_F(PipelineStateTest, RootSignaturesRoundTripThroughTheirBlob)
{
    rootSignature = MakeRootSignature(kRootFlagAllowInputLayout | kRootFlagDenyHull);
    ASSERT_NE(rootSignature, nullptr);
    EXPECT_EQ(rootSignature->Flags(), kRootFlagAllowInputLayout | kRootFlagDenyHull);
    ASSERT_EQ(rootSignature->Parameters().size(), 2u);
    EXPECT_EQ(rootSignature->Parameters()[1].ranges[0].count, 4u);
    EXPECT_TRUE(rootSignature->Reaches(ShaderStage::kPixel, {ShaderBindingKind::kShaderResource, 3}));
    EXPECT_FALSE(rootSignature->Reaches(ShaderStage::kPixel, {ShaderBindingKind::kShaderResource, 4}));
    EXPECT_FALSE(rootSignature->Reaches(ShaderStage::kVertex, {ShaderBindingKind::kShaderResource, 0}));
    EXPECT_TRUE(rootSignature->Reaches(ShaderStage::kPixel, {ShaderBindingKind::kSampler, 0}));
    EXPECT_TRUE(rootSignature->Reaches(ShaderStage::kCompute, {ShaderBindingKind::kConstantBuffer, 0}));
}

TEST_F(PipelineStateTest, DamagedRootSignatureBlobsAreRefusedAndReported)
{
    std::vector<uint8_t> blob;
    RootParameter constants;
    constants.type = RootParameterType::kConstants;
    constants.constantCount = 4;
    ASSERT_EQ(SerializeRootSignature({1, &constants, 0, nullptr, 0}, &blob), kOk);
    RootSignature* created = nullptr;
    for (size_t cut : {size_t{4}, blob.size() - 4}) {
        EXPECT_EQ(device->CreateRootSignature(0, blob.data(), cut, &created), kInvalidArg);
    }
    constants.constantCount = 65;
    EXPECT_EQ(SerializeRootSignature({1, &constants, 0, nullptr, 0}, &blob), kInvalidArg);
    EXPECT_EQ(device->GetValidator().TakeErrors().size(), 2u);
}

TEST_F(PipelineStateTest, AValidPipelineCompilesAndHoldsItsKernels)
{
    PipelineState* pipeline = nullptr;
    ASSERT_EQ(device->CreateGraphicsPipelineState(Desc(), &pipeline), kOk);
    EXPECT_EQ(device->PipelineCompileCount(), 1u);
    ASSERT_NE(pipeline->Kernel(ShaderStage::kPixel), nullptr);
    EXPECT_STREQ(pipeline->Kernel(ShaderStage::kPixel)->name, "pso.pixel");
    EXPECT_EQ(pipeline->Kernel(ShaderStage::kGeometry), nullptr);
    pipeline->Release();
}

TEST_F(PipelineStateTest, PipelinesThatDisagreeWithTheirRootSignatureOrTargetsAreRefused)
{
    const std::vector<uint8_t> unregistered = Blob(ShaderStage::kPixel, "pso.nobody", {});
    const std::vector<uint8_t> wrongStage = Blob(ShaderStage::kVertex, "pso.vertex", {});
    const std::vector<uint8_t> unreachable = Blob(ShaderStage::kPixel, "pso.pixel", {{ShaderBindingKind::kUnorderedAccess, 0}});
    const std::vector<uint8_t> twoOutputs = Blob(ShaderStage::kPixel, "pso.pixel", {}, 2);
    const InputElementDesc element{"POSITION", 0, kFormatR32G32B32Float, 0, 0, 0, 0};
    RootSignature* noInputFlag = MakeRootSignature(0);
    struct Case {
        const char* what;
        std::function<void(GraphicsPipelineDesc&)> change;
    } cases[] = {
        {"kernel not registered", [&](GraphicsPipelineDesc& d) { d.ps = {unregistered.data(), unregistered.size()}; }},
        {"blob of another stage", [&](GraphicsPipelineDesc& d) { d.ps = {wrongStage.data(), wrongStage.size()}; }},
        {"binding out of reach", [&](GraphicsPipelineDesc& d) { d.ps = {unreachable.data(), unreachable.size()}; }},
        {"output without a target", [&](GraphicsPipelineDesc& d) { d.ps = {twoOutputs.data(), twoOutputs.size()}; }},
        {"target without a format", [](GraphicsPipelineDesc& d) { d.renderTargetFormats[0] = kFormatUnknown; }},
        {"depth format as a colour", [](GraphicsPipelineDesc& d) { d.renderTargetFormats[0] = kFormatD32Float; }},
        {"format past the count", [](GraphicsPipelineDesc& d) { d.renderTargetFormats[1] = kFormatR8G8B8A8Unorm; }},
        {"colour format as depth", [](GraphicsPipelineDesc& d) { d.depthStencilFormat = kFormatR8G8B8A8Unorm; }},
        {"patch topology without hull", [](GraphicsPipelineDesc& d) { d.topologyType = PrimitiveTopologyType::kPatch; }},
        {"input layout without flag", [&](GraphicsPipelineDesc& d) {
             d.rootSignature = noInputFlag;
             d.inputElements = &element;
             d.inputElementCount = 1;
         }},
        {"no root signature", [](GraphicsPipelineDesc& d) { d.rootSignature = nullptr; }},
    };
    for (const Case& c : cases) {
        GraphicsPipelineDesc desc = Desc();
        c.change(desc);
        PipelineState* pipeline = nullptr;
        EXPECT_EQ(device->CreateGraphicsPipelineState(desc, &pipeline), kInvalidArg) << c.what;
        EXPECT_EQ(pipeline, nullptr);
        EXPECT_EQ(device->GetValidator().TakeErrors().size(), 1u) << c.what;
    }
    EXPECT_EQ(device->PipelineCompileCount(), 0u);
    noInputFlag->Release();
}

TEST_F(PipelineStateTest, ComputePipelinesNeedAComputeKernel)
{
    rootSignature = MakeRootSignature();
    const std::vector<uint8_t> compute = Blob(ShaderStage::kCompute, "pso.compute", {{ShaderBindingKind::kConstantBuffer, 0}});
    ComputePipelineDesc desc{rootSignature, {compute.data(), compute.size()}};
    PipelineState* pipeline = nullptr;
    ASSERT_EQ(device->CreateComputePipelineState(desc, &pipeline), kOk);
    EXPECT_TRUE(pipeline->IsCompute());
    pipeline->Release();
    desc.cs = {pixel.data(), pixel.size()};
    EXPECT_EQ(device->CreateComputePipelineState(desc, &pipeline), kInvalidArg);
    EXPECT_EQ(device->GetValidator().TakeErrors().size(), 1u);
}

TEST_F(PipelineStateTest, TheLibraryLoadsWhatItStoredUnderAnEqualDescription)
{
    PipelineLibrary* library = nullptr;
    ASSERT_EQ(device->CreatePipelineLibrary(nullptr, 0, &library), kOk);
    GraphicsPipelineDesc desc = Desc();
    PipelineState* pipeline = nullptr;
    EXPECT_EQ(library->LoadGraphicsPipeline(L"0123456789abcdef", desc, &pipeline), kInvalidArg);
    ASSERT_EQ(device->CreateGraphicsPipelineState(desc, &pipeline), kOk);
    EXPECT_EQ(library->StorePipeline(L"0123456789abcdef", pipeline), kOk);
    EXPECT_EQ(library->StorePipeline(L"0123456789abcdef", pipeline), kInvalidArg);
    pipeline->Release();

    // Through its serialised form into a new library: found without a compile.
    std::vector<uint8_t> bytes(library->GetSerializedSize());
    ASSERT_EQ(library->Serialize(bytes.data(), bytes.size()), kOk);
    library->Release();
    ASSERT_EQ(device->CreatePipelineLibrary(bytes.data(), bytes.size(), &library), kOk);
    ASSERT_EQ(library->LoadGraphicsPipeline(L"0123456789abcdef", desc, &pipeline), kOk);
    EXPECT_EQ(device->PipelineCompileCount(), 1u);
    pipeline->Release();

    // Another description under the name is not the stored pipeline.
    desc.rasterizer.cullMode = 1;
    EXPECT_EQ(library->LoadGraphicsPipeline(L"0123456789abcdef", desc, &pipeline), kInvalidArg);

    library->FailLoads(kOutOfMemory);
    EXPECT_EQ(library->LoadGraphicsPipeline(L"0123456789abcdef", Desc(), &pipeline), kOutOfMemory);
    EXPECT_EQ(library->LoadGraphicsPipeline(L"0123456789abcdef", Desc(), &pipeline), kOk);
    pipeline->Release();
    library->Release();
}

TEST_F(PipelineStateTest, DamagedLibraryBytesAreRefused)
{
    PipelineLibrary* library = nullptr;
    ASSERT_EQ(device->CreatePipelineLibrary(nullptr, 0, &library), kOk);
    PipelineState* pipeline = nullptr;
    ASSERT_EQ(device->CreateGraphicsPipelineState(Desc(), &pipeline), kOk);
    library->StorePipeline(L"00000000000000aa", pipeline);
    pipeline->Release();
    std::vector<uint8_t> bytes(library->GetSerializedSize());
    library->Serialize(bytes.data(), bytes.size());
    library->Release();
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        EXPECT_EQ(device->CreatePipelineLibrary(bytes.data(), cut == 0 ? 1 : cut, &library), kInvalidArg) << cut;
    }
    std::vector<uint8_t> longer = bytes;
    longer[12] = 0xFF;  // a name length beyond the bytes
    EXPECT_EQ(device->CreatePipelineLibrary(longer.data(), longer.size(), &library), kInvalidArg);
}

}  // namespace pipeline_state_test
