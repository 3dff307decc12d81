#include "gpu/commands/CommandMemory.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/pipeline/GpuShader.h"
#include "render/commands/EffectFileResource.h"
#include "render/commands/ShaderBinder.h"
#include "render/commands/tests/EffectTestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

class ShaderBinderTest : public ::testing::Test {
protected:
    ShaderBinderTest() : block(2 * 64 * 1024) { memory.Attach(block.data(), 64 * 1024); }
    ~ShaderBinderTest() override
    {
        if (resource != nullptr)
            resource->Release();
    }
    // A finished effect resource over `content`.
    EffectFileResource* Load(const TecContent& content)
    {
        resource = new EffectFileResource();
        const std::vector<uint8_t> image = WriteEffectFile(content);
        EXPECT_TRUE(ParseEffectFile(resource->MutableEffect(), image.data(), image.size(), kit.services));
        resource->SetLoadState(Resource::kLoadFinished);
        return resource;
    }
    GpuCommandList& List()
    {
        list.Reset();
        return list;
    }

    EffectServicesKit kit;
    EffectFileResource* resource = nullptr;
    std::vector<uint8_t> block;
    CommandMemory memory;
    GpuCommandList list{memory};
};

struct BinderReleaser {
    void operator()(ShaderBinder* binder) const { binder->Release(); }
};
using BinderPtr = std::unique_ptr<ShaderBinder, BinderReleaser>;

TEST_F(ShaderBinderTest, AnUnfinishedOrMissingEffectGivesNoBinderAndKeepsNoReference)
{
    EXPECT_EQ(ShaderBinder::Create(nullptr, 0), nullptr);
    resource = new EffectFileResource();
    resource->SetLoadState(Resource::kLoadReading);
    EXPECT_EQ(ShaderBinder::Create(resource, 0), nullptr);
    EXPECT_EQ(resource->ReferenceCount(), 1);
}

TEST_F(ShaderBinderTest, ABinderHoldsItsEffectAndRefusesPipelinesPastTheTable)
{
    Load(StandardEffect());
    EXPECT_EQ(ShaderBinder::Create(resource, 2), nullptr);
    EXPECT_EQ(ShaderBinder::Create(resource, 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(resource->ReferenceCount(), 1);
    ShaderBinder* binder = ShaderBinder::Create(resource, 0);
    ASSERT_NE(binder, nullptr);
    EXPECT_EQ(resource->ReferenceCount(), 2);
    binder->Release();
    EXPECT_EQ(resource->ReferenceCount(), 1);
}

TEST_F(ShaderBinderTest, OptionsAreMixedRadixDigitsOfTheVariant)
{
    Load(StandardEffect());
    BinderPtr binder(ShaderBinder::Create(resource, 0));
    ASSERT_NE(binder, nullptr);
    binder->SetOption(0, 1);
    binder->SetOption(1, 1);
    ASSERT_EQ(binder->Variant(), 4u);
    EXPECT_EQ(binder->GetOption(0), 1u);
    EXPECT_EQ(binder->GetOption(1), 1u);
    struct Step {
        uint32_t option, value, previous, variant;
    };
    const Step steps[] = {
        {1, 2, 1, 5},  // option 1 to 2
        {0, 2, 1, 2},  // 2 x 3 is not below 6: option 0 becomes 0
        {1, 5, 2, 0},  // 5 is not below 3: option 1 becomes 0
        {2, 1, 0, 0},  // past the option count: nothing
    };
    for (const Step& step : steps) {
        EXPECT_EQ(binder->SetOption(step.option, step.value), step.previous) << step.option << " " << step.value;
        EXPECT_EQ(binder->Variant(), step.variant) << step.option << " " << step.value;
    }
}

TEST_F(ShaderBinderTest, HasPassNeedsAPassWithARenderState)
{
    Load(StandardEffect());
    BinderPtr binder(ShaderBinder::Create(resource, 0));
    EXPECT_TRUE(binder->HasPass(0));
    EXPECT_FALSE(binder->HasPass(1));
    EXPECT_FALSE(binder->HasPass(2));
}

TEST_F(ShaderBinderTest, BindWritesStagesMaskWordsAndBlendState)
{
    Load(StandardEffect());
    BinderPtr binder(ShaderBinder::Create(resource, 0));
    GpuCommandList& recorder = List();
    RecorderState& state = recorder.State();
    const uint64_t wordA = state.depthStencilWord;
    binder->Bind(recorder, 0);
    const EffectData& effect = resource->Effect();
    EXPECT_EQ(state.stages[kShaderStageVertex], effect.shaderObjects[0]);
    EXPECT_EQ(state.stages[kShaderStagePixel], effect.shaderObjects[1]);
    EXPECT_EQ(state.stateFlags & 0x3F, 3u);
    EXPECT_EQ(state.rasterizerWord, 0xABCD0000FFFFull & ~0xE000ull);
    EXPECT_EQ(state.depthStencilWord, wordA);
    EXPECT_EQ(state.blendWord, TecBlend(2, 13, 1, 1));
    EXPECT_EQ(state.values[RecorderState::kBlendWordBase + 1], TecBlend(2, 3, 1, 1));
    EXPECT_EQ(state.blendFactorMask, 1u);
    EXPECT_NE(state.stateFlags & RecorderState::kFlagBlendWords, 0u);

    // The compute pipeline binds slot 5 only, through the binder-less path too.
    recorder.BindEffectPipeline(effect, 1);
    EXPECT_EQ(state.stages[kShaderStageCompute], effect.shaderObjects[4]);
    EXPECT_EQ(state.stateFlags & 0x3F, 32u);
}

TEST_F(ShaderBinderTest, RawStateWordsKeepTheListsOwnBits)
{
    TecContent content = StandardEffect();
    EffectRenderState& pass = content.pipelines[0].passes[0];
    pass.flags = 3 | EffectRenderState::kRaster | EffectRenderState::kAlternativeTarget0;
    pass.rasterWord = 0xFFFFFFFFFFFFFFFFull;
    pass.alternativeTarget0 = 0x1234;
    Load(content);
    BinderPtr binder(ShaderBinder::Create(resource, 0));
    GpuCommandList& recorder = List();
    RecorderState& state = recorder.State();
    state.depthStencilWord = 0;
    state.stateFlags |= RecorderState::kFlagBlendWords;
    binder->Bind(recorder, 0);
    // Bits 0-12 and 32 stay the list's; the rest come from the state.
    EXPECT_EQ(state.depthStencilWord, ~(0x1FFFull | (1ull << 32)));
    EXPECT_EQ(state.blendWord, 0x1234u);
    EXPECT_EQ(state.stateFlags & RecorderState::kFlagBlendWords, 0u);
}

TEST_F(ShaderBinderTest, ALaterDescriptorWithoutTheConstantFactorClearsItsMaskBit)
{
    TecContent content = StandardEffect();
    TecPipeline plain = content.pipelines[0];
    plain.passes[0].blend[0] = TecBlend(2, 3, 1, 1);
    plain.passes[0].blend[1] = TecBlend(14, 3, 1, 1);
    content.pipelines.push_back(plain);
    Load(content);
    BinderPtr first(ShaderBinder::Create(resource, 0));
    BinderPtr second(ShaderBinder::Create(resource, 2));
    GpuCommandList& recorder = List();
    first->Bind(recorder, 0);
    EXPECT_EQ(recorder.State().blendFactorMask, 1u);
    second->Bind(recorder, 0);
    EXPECT_EQ(recorder.State().blendFactorMask, 2u);
}

TEST_F(ShaderBinderTest, IndicesOutsideTheirTablesBindANullStage)
{
    TecContent content = StandardEffect();
    // Variant 1 names a shader object that does not exist; the compute pipeline's list is the
    // last of the pool and too short for its stage.
    content.pipelines[0].shaderIndices[1][0] = {0, 99};
    content.pipelines[1].shaderIndices = {{{}}};
    Load(content);
    BinderPtr binder(ShaderBinder::Create(resource, 0));
    BinderPtr compute(ShaderBinder::Create(resource, 1));
    GpuCommandList& recorder = List();
    binder->SetOption(1, 1);
    binder->Bind(recorder, 0);
    EXPECT_EQ(recorder.State().stages[kShaderStageVertex], resource->Effect().shaderObjects[0]);
    EXPECT_EQ(recorder.State().stages[kShaderStagePixel], nullptr);
    recorder.State().stages[kShaderStageCompute] = resource->Effect().shaderObjects[4];
    compute->Bind(recorder, 0);
    EXPECT_EQ(recorder.State().stages[kShaderStageCompute], nullptr);
    // A missing pass binds nothing.
    recorder.State().stateFlags = 0x1003;
    binder->Bind(recorder, 7);
    EXPECT_EQ(recorder.State().stateFlags, 0x1003u);
}

TEST_F(ShaderBinderTest, StaticSamplersFillTheirSlotsWithTheTopBitCleared)
{
    Load(StandardEffect());
    GpuCommandList& recorder = List();
    BindStaticSamplers(recorder, resource->Effect());
    EXPECT_EQ(recorder.State().values[kit.samplers.GetId("Linear")], 0x11u);
    EXPECT_EQ(recorder.State().values[kit.samplers.GetId("Point")], 0x22u);
}

TEST_F(ShaderBinderTest, ThreadsBindOneBinderAtOnce)
{
    Load(StandardEffect());
    BinderPtr binder(ShaderBinder::Create(resource, 0));
    std::vector<uint8_t> blocks[4];
    CommandMemory memories[4];
    std::vector<std::unique_ptr<GpuCommandList>> lists;
    for (uint32_t t = 0; t < 4; ++t) {
        blocks[t].resize(2 * 32 * 1024);
        memories[t].Attach(blocks[t].data(), 32 * 1024);
        lists.push_back(std::make_unique<GpuCommandList>(memories[t]));
        lists.back()->Reset();
    }
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 1000; ++i)
                binder->Bind(*lists[t], 0);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& recorder : lists)
        EXPECT_EQ(recorder->State().stages[kShaderStagePixel], resource->Effect().shaderObjects[1]);
}

}  // namespace
