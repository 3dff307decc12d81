#include "gpu/pipeline/BindingLayoutCache.h"
#include "gpu/pipeline/GpuShader.h"
#include "gpu/pipeline/RootLayoutBuilder.h"
#include "gpu/pipeline/RootSignatureCache.h"
#include "gpu/pipeline/tests/PipelineTestKit.h"
#include "host/gpu/Device.h"
#include "host/gpu/RootSignature.h"

#include <gtest/gtest.h>

#include <memory>

namespace root_layout_builder_test {

using namespace host::gpu;

class RootLayoutBuilderTest : public ::testing::Test {
protected:
    ~RootLayoutBuilderTest() override
    {
        shaders.clear();
        layouts.Clear();
        EXPECT_EQ(device->GetValidator().ErrorCount(), 0u);
        device->Release();
    }

    // A shader of `stage` with the given slot counts (registers counted up from 0).
    GpuShader& Shader(uint32_t stage, uint32_t cbs, uint32_t srvs, uint32_t samplers, uint32_t vertexInput = 0)
    {
        std::vector<uint32_t> words;
        for (uint32_t group : {cbs, srvs, samplers})
            for (uint32_t i = 0; i < group; ++i)
                words.push_back(i);
        BindingLayout* layout = layouts.Acquire(LayoutDescription(cbs, srvs, samplers, 0, vertexInput).bytes,
                                                words.empty() ? nullptr : words.data());
        const std::vector<uint8_t> container = ContainedShader(static_cast<ShaderStage>(stage), "k");
        auto shader = std::make_unique<GpuShader>(stage);
        EXPECT_TRUE(shader->Initialize(stage, container.data(), container.size(), layout));
        layout->Release();
        shaders.push_back(std::move(shader));
        return *shaders.back();
    }

    Device* device = Device::Create();
    BindingLayoutCache layouts;
    std::vector<std::unique_ptr<GpuShader>> shaders;
};

TEST_F(RootLayoutBuilderTest, StagesWithoutParametersAreDeniedRootAccess)
{
    RootLayoutBuilder builder;
    builder.Begin();
    builder.AddStageParameters(kShaderStageVertex, Shader(kShaderStageVertex, 1, 0, 0, 1));
    const ShaderTableBytes pixel = builder.AddStageParameters(kShaderStagePixel, Shader(kShaderStagePixel, 0, 2, 1));
    EXPECT_EQ(builder.ParameterCount(), 3u);
    EXPECT_EQ(builder.StageMask(), 3);
    EXPECT_EQ(pixel.resourceTable, 1);
    EXPECT_EQ(pixel.samplerTable, 2);
    EXPECT_EQ(builder.RootSignatureFlags(),
              kRootFlagDenyAmplification | kRootFlagDenyMesh | kRootFlagAllowInputLayout | kRootFlagDenyGeometry |
                  kRootFlagDenyHull | kRootFlagDenyDomain);

    builder.Begin();
    builder.AddStageParameters(kShaderStageVertex, Shader(kShaderStageVertex, 0, 0, 0));
    builder.AddStageParameters(kShaderStagePixel, Shader(kShaderStagePixel, 1, 0, 0));
    EXPECT_EQ(builder.StageMask(), 2);
    EXPECT_EQ(builder.RootSignatureFlags(), 0x300u | kRootFlagDenyVertex | kRootFlagDenyGeometry | kRootFlagDenyHull |
                                                kRootFlagDenyDomain);
}

TEST_F(RootLayoutBuilderTest, TheCacheCreatesOneRootSignaturePerLayout)
{
    RootSignatureCache cache(device, {});
    RootLayoutBuilder builder;
    GpuShader& vertex = Shader(kShaderStageVertex, 2, 1, 1, 1);
    GpuShader& pixel = Shader(kShaderStagePixel, 1, 3, 2);
    RootSignatureRecord first;
    RootSignatureRecord second;
    for (RootSignatureRecord* record : {&first, &second}) {
        builder.Begin();
        builder.AddStageParameters(kShaderStageVertex, vertex);
        builder.AddStageParameters(kShaderStagePixel, pixel);
        ASSERT_TRUE(cache.Get(record, builder));
    }
    EXPECT_EQ(first.rootSignature, second.rootSignature);
    EXPECT_EQ(first.hash, second.hash);
    EXPECT_EQ(cache.EntryCount(), 1u);
    EXPECT_GT(cache.TotalBytes(), 0u);
    EXPECT_EQ(first.rootSignature->Flags(), builder.RootSignatureFlags());
    EXPECT_EQ(first.rootSignature->Parameters().size(), 7u);
}

TEST_F(RootLayoutBuilderTest, ASetBeyondTheBuildersRoomIsRefused)
{
    RootSignatureCache cache(device, {});
    RootLayoutBuilder builder;
    builder.Begin();
    // 15 root constant-buffer views a stage: the third stage passes the 32 the builder holds.
    for (uint32_t stage : {kShaderStageVertex, kShaderStagePixel, kShaderStageGeometry})
        builder.AddStageParameters(stage, Shader(stage, 15, 1, 1));
    EXPECT_TRUE(builder.Overflowed());
    EXPECT_LE(builder.RootCbvCount(), RootLayoutBuilder::kMaxRootCbvs);
    EXPECT_LE(builder.ParameterCount(), RootLayoutBuilder::kMaxParameters);
    RootSignatureRecord record;
    EXPECT_FALSE(cache.Get(&record, builder));
    EXPECT_EQ(cache.EntryCount(), 0u);

    // The stages that fitted stay as they were.
    EXPECT_EQ(builder.RootCbvCount(), 30u);
    EXPECT_EQ(builder.ParameterCount(), 34u);

    // 33 root constant-buffer views in 33 parameters: only the view limit is passed.
    builder.Begin();
    for (uint32_t stage : {kShaderStageVertex, kShaderStagePixel, kShaderStageGeometry})
        builder.AddStageParameters(stage, Shader(stage, 11, 0, 0));
    EXPECT_TRUE(builder.Overflowed());
    EXPECT_EQ(builder.RootCbvCount(), 22u);
    EXPECT_FALSE(cache.Get(&record, builder));

    // The next shader set starts afresh.
    builder.Begin();
    builder.AddStageParameters(kShaderStageVertex, Shader(kShaderStageVertex, 15, 1, 1));
    EXPECT_FALSE(builder.Overflowed());
    EXPECT_TRUE(cache.Get(&record, builder));
}

TEST_F(RootLayoutBuilderTest, ChangedRootCbvAddressesAreMarkedDirty)
{
    RootLayoutBuilder builder;
    builder.Begin();
    builder.SetRootCbvAddress(3, 0x1000);
    builder.SetRootCbvAddress(5, 0);
    EXPECT_EQ(builder.DirtyMask(), 1u << 3);
    builder.ClearDirty();
    builder.SetRootCbvAddress(3, 0x1000);
    EXPECT_EQ(builder.DirtyMask(), 0u);
}

}  // namespace root_layout_builder_test
