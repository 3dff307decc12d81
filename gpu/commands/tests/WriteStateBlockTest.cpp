#include "gpu/commands/CommandMemory.h"
#include "gpu/commands/DrawStateBlock.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/names/Fnv1Hash.h"
#include "gpu/pipeline/BindingLayout.h"
#include "gpu/pipeline/BindingLayoutCache.h"
#include "gpu/pipeline/GpuShader.h"
#include "gpu/pipeline/ShaderHandle.h"
#include "gpu/pipeline/tests/PipelineTestKit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A slot word: register in the low byte, the slot's name id in the high 16 bits.
constexpr uint32_t Slot(uint32_t reg, uint32_t id)
{
    return reg | (id << 16);
}

class WriteStateBlockTest : public ::testing::Test {
protected:
    WriteStateBlockTest() : block(2 * 256 * 1024)
    {
        memory.Attach(block.data(), 256 * 1024);
        recorder.Reset();
        // Vertex: one constant buffer (id 3), reads vertex input. Pixel: one constant buffer
        // (id 3), two resources (ids 10, 11), one sampler (id 5).
        const uint32_t vertexWords[] = {Slot(0, 3)};
        vertex = MakeTestShader(layouts, kShaderStageVertex, LayoutDescription(1, 0, 0, 0, 1), vertexWords);
        const uint32_t pixelWords[] = {Slot(1, 3), Slot(0, 10), Slot(1, 11), Slot(0, 5)};
        pixel = MakeTestShader(layouts, kShaderStagePixel, LayoutDescription(1, 2, 1, 0), pixelWords);
        RecorderState& state = recorder.State();
        state.stages[kShaderStageVertex] = vertex;
        state.stages[kShaderStagePixel] = pixel;
        std::memset(constants.bytes, 0xC1, 16);
        std::memset(texture.bytes, 0x7E, 16);
        texture.implementation = &texture;
        texture.flags = 0x02;
        std::memset(white.bytes, 0xFF, 16);
        white.implementation = &white;
        white.flags = 0x10;
        state.constantBuffers[3] = &constants;
        state.resources[10] = &texture;
        state.defaultResource = &white;
        state.values[5] = 0x80001234u;
    }
    ~WriteStateBlockTest() override
    {
        vertex->Release();
        pixel->Release();
        layouts.Clear();
    }

    std::vector<uint8_t> block;
    CommandMemory memory;
    GpuCommandList recorder{memory};
    BindingLayoutCache layouts;
    ShaderHandle* vertex = nullptr;
    ShaderHandle* pixel = nullptr;
    GpuDescriptorData constants;
    GpuDescriptorData texture;
    GpuDescriptorData white;
};

TEST_F(WriteStateBlockTest, AFrameStartsFromTheInitialState)
{
    const RecorderState& state = recorder.State();
    EXPECT_EQ(state.stateFlags, 0x1003u);
    EXPECT_EQ(state.depthStencilWord & 0x1F, 0xFu);
    EXPECT_EQ(state.depthStencilWord >> 48, 0xFFFFu);
    EXPECT_EQ(state.rasterizerWord, 0x27u);
    EXPECT_EQ(state.blendWord, 0x78020010u);
    EXPECT_EQ(state.values[RecorderState::kBlendWordBase + 1], 0x78020010u);
    EXPECT_EQ(state.scissor[2], 0x7FFFFFFF);
    EXPECT_FLOAT_EQ(state.blendFactor[3], 1.0f);
}

TEST_F(WriteStateBlockTest, OneBlendWordStaysInTheBlockAndSeveralGoToTheDataWithTheirHash)
{
    RecorderState& state = recorder.State();
    state.stateFlags |= RecorderState::kFlagBlendWords | (1u << 9);  // one word per target, one target
    DrawStateBlock one;
    ASSERT_TRUE(recorder.WriteStateBlock(&one));
    EXPECT_EQ(one.blendWordOrHash, 0x78020010u);
    EXPECT_EQ(one.flags & RecorderState::kFlagBlendWords, 0u);
    EXPECT_EQ(one.stageOffsets[kShaderStageVertex], 0);

    state.stateFlags = (state.stateFlags & ~(7u << 9)) | (3u << 9);
    state.blendWord = 0x80000001u;
    state.values[RecorderState::kBlendWordBase + 1] = 0x11;
    state.values[RecorderState::kBlendWordBase + 2] = 0x80000022u;
    DrawStateBlock three;
    ASSERT_TRUE(recorder.WriteStateBlock(&three));
    EXPECT_NE(three.flags & RecorderState::kFlagBlendWords, 0u);
    const uint32_t expected[3] = {1, 0x11, 0x22};
    EXPECT_EQ(std::memcmp(three.stateData, expected, 12), 0);
    EXPECT_EQ(three.blendWordOrHash, Fnv1Hash32(expected, 12));
    // The blend area is rounded to 8 before the first stage block.
    EXPECT_EQ(three.stageOffsets[kShaderStageVertex], 16);
}

TEST_F(WriteStateBlockTest, AnAbsentPixelShaderIsSkippedAndAnyOtherMissingShaderFails)
{
    RecorderState& state = recorder.State();
    state.stages[kShaderStagePixel] = nullptr;
    DrawStateBlock block;
    ASSERT_TRUE(recorder.WriteStateBlock(&block));
    EXPECT_EQ(block.stageOffsets[kShaderStagePixel], -1);
    EXPECT_EQ(block.stageOffsets[kShaderStageVertex], 0);

    state.stages[kShaderStagePixel] = pixel;
    state.stateFlags |= 1u << kShaderStageGeometry;
    EXPECT_FALSE(recorder.WriteStateBlock(&block));
    state.stateFlags &= ~(1u << kShaderStageGeometry);
    state.stages[kShaderStageVertex] = nullptr;
    EXPECT_FALSE(recorder.WriteStateBlock(&block));
}

TEST_F(WriteStateBlockTest, StageBlocksHoldTheBoundDataByNameId)
{
    DrawStateBlock block;
    ASSERT_TRUE(recorder.WriteStateBlock(&block));
    ASSERT_GE(block.stageOffsets[kShaderStagePixel], 0);
    const uint8_t* stage = block.stateData + block.stageOffsets[kShaderStagePixel];
    StageBlockHeader header;
    std::memcpy(&header, stage, sizeof(header));
    EXPECT_EQ(header.shader, pixel->Implementation());
    EXPECT_EQ(header.resourceOffset, 16 + 16);
    EXPECT_EQ(header.samplerOffset, 32u + 48u);
    EXPECT_EQ(std::memcmp(stage + 16, constants.bytes, 16), 0);
    // Resource id 10 is bound; id 11 is empty and reads the default view.
    EXPECT_EQ(std::memcmp(stage + 32, texture.bytes, 16), 0);
    const void* implementation = nullptr;
    std::memcpy(&implementation, stage + 48, 8);
    EXPECT_EQ(implementation, &texture);
    EXPECT_EQ(std::memcmp(stage + 56, white.bytes, 16), 0);
    uint32_t sampler = 0;
    std::memcpy(&sampler, stage + header.samplerOffset, 4);
    EXPECT_EQ(sampler, 0x1234u);
    EXPECT_EQ(header.stageBits, 0x12);
    EXPECT_EQ(block.stageBits, 0x12);
    // Its size is the shader's stage-data size and the header.
    EXPECT_EQ(block.stageOffsets[kShaderStagePixel] - block.stageOffsets[kShaderStageVertex],
              static_cast<int>(vertex->StageDataSize() + 16));
}

TEST_F(WriteStateBlockTest, RecorderPrivateBitsNeverReachTheBlock)
{
    RecorderState& state = recorder.State();
    state.depthStencilWord |= 0x1FE0ull | (1ull << 32);
    state.rasterizerWord |= 0xE000ull | 0x10;  // scissor on
    state.scissor[2] = 640;
    DrawStateBlock block;
    ASSERT_TRUE(recorder.WriteStateBlock(&block));
    EXPECT_EQ(block.depthStencilWord & (0x1FE0ull | (1ull << 32)), 0u);
    EXPECT_EQ(block.rasterizerWord & 0xE000ull, 0u);
    int32_t scissor[4];
    std::memcpy(scissor, block.stateData + block.scissorOffset, 16);
    EXPECT_EQ(scissor[2], 640);
    EXPECT_EQ(block.shadingRateOffset, DrawStateBlock::kNoShadingRate);
}

TEST_F(WriteStateBlockTest, VertexStreamsAreCopiedOncePerChange)
{
    RecorderState& state = recorder.State();
    int buffer = 0;
    state.SetVertexInputLayout(&buffer, 1);
    state.SetVertexStream(1, {&buffer, 12, 4});
    DrawStateBlock first;
    DrawStateBlock second;
    ASSERT_TRUE(recorder.WriteStateBlock(&first));
    ASSERT_TRUE(recorder.WriteStateBlock(&second));
    EXPECT_EQ(first.vertexStreamCount, 2);
    EXPECT_EQ(first.vertexStreams, second.vertexStreams);
    EXPECT_EQ(first.vertexStreams[1].stride, 12u);
    state.SetVertexStream(0, {&buffer, 8, 0});
    DrawStateBlock third;
    ASSERT_TRUE(recorder.WriteStateBlock(&third));
    EXPECT_NE(third.vertexStreams, first.vertexStreams);
    EXPECT_EQ(third.vertexStreams[0].stride, 8u);
}

TEST_F(WriteStateBlockTest, UnorderedAccessTargetsGoInTheirBlock)
{
    GpuDescriptorData uav;
    std::memset(uav.bytes, 0x5A, 16);
    const GpuDescriptorData* uavs[2] = {nullptr, &uav};
    int layout = 0;
    recorder.State().SetRenderTargetLayout(&layout, uavs, 2);
    DrawStateBlock block;
    ASSERT_TRUE(recorder.WriteStateBlock(&block));
    const uint8_t zeros[16] = {};
    EXPECT_EQ(std::memcmp(block.stateData + block.uavBlockOffset, zeros, 16), 0);
    EXPECT_EQ(std::memcmp(block.stateData + block.uavBlockOffset + 16, uav.bytes, 16), 0);
    EXPECT_EQ(block.stageOffsets[kShaderStageVertex], block.uavBlockOffset + 32);
}

class SmallStateMemoryTest : public WriteStateBlockTest {};

TEST_F(SmallStateMemoryTest, ExhaustedCommandMemoryFailsTheDraw)
{
    // Fill the half so that no new block can be had.
    while (recorder.AllocatePacket(1, GpuCommandList::kBlockBytes) != nullptr) {
    }
    DrawStateBlock block;
    EXPECT_FALSE(recorder.WriteStateBlock(&block));
    EXPECT_TRUE(memory.Overflowed());
}

}  // namespace
