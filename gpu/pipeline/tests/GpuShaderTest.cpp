#include "gpu/pipeline/BindingLayout.h"
#include "gpu/pipeline/BindingLayoutCache.h"
#include "gpu/pipeline/GpuShader.h"
#include "gpu/pipeline/ShaderHandle.h"
#include "gpu/pipeline/tests/PipelineTestKit.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using host::gpu::DescriptorRangeType;
using host::gpu::RootParameterType;

std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> bytes)
{
    return bytes;
}

void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

TEST(GpuShaderTest, TheContainerGivesItsFirstDx12EntryElseItsLastDx11Entry)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
        int expected;  // first byte of the chosen entry, -1 for none
    } cases[] = {
        {"DX11 DX12 DX11", {{"DX11", Bytes({1})}, {"DX12", Bytes({2})}, {"DX11", Bytes({3})}}, 2},
        {"DX12 DX12", {{"DX12", Bytes({4})}, {"DX12", Bytes({5})}}, 4},
        {"DX11 other DX11", {{"DX11", Bytes({1})}, {"VKSP", Bytes({2})}, {"DX11", Bytes({3})}}, 3},
        {"neither", {{"VKSP", Bytes({1})}, {"MTLB", Bytes({2})}}, -1},
        {"empty", {}, -1},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> container = WriteBytecodeContainer(c.entries);
        const void* bytecode = nullptr;
        size_t size = 0;
        const bool found = GpuShader::PickBytecode(container.data(), container.size(), &bytecode, &size);
        EXPECT_EQ(found, c.expected >= 0) << c.what;
        if (found && c.expected >= 0) {
            EXPECT_EQ(size, 1u) << c.what;
            EXPECT_EQ(*static_cast<const uint8_t*>(bytecode), c.expected) << c.what;
        }
    }
}

TEST(GpuShaderTest, APlainBlobIsUsedWholeAndOtherMagicIsRefused)
{
    ShaderBlobContent content;
    content.stage = host::gpu::ShaderStage::kPixel;
    content.kernel = "k";
    const std::vector<uint8_t> blob = WriteShaderBlob(content);
    const void* bytecode = nullptr;
    size_t size = 0;
    ASSERT_TRUE(GpuShader::PickBytecode(blob.data(), blob.size(), &bytecode, &size));
    EXPECT_EQ(bytecode, blob.data());
    EXPECT_EQ(size, blob.size());
    const std::vector<uint8_t> other = Bytes({'X', 'Y', 'Z', 'W', 0, 0, 0, 0});
    EXPECT_FALSE(GpuShader::PickBytecode(other.data(), other.size(), &bytecode, &size));
}

TEST(GpuShaderTest, ContainerCountsOffsetsAndSizesMustLieInsideTheBlob)
{
    const std::vector<uint8_t> good = WriteBytecodeContainer({{"DX12", Bytes({1, 2, 3, 4})}});
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"entry count past the table", 4, 2},
        {"entry count huge", 4, 0x10000000u},
        {"offset past the data", 12, 1},
        {"size past the data", 16, 5},
        {"offset that wraps", 12, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> container = good;
        PutWord(container, c.at, c.value);
        const void* bytecode = nullptr;
        size_t size = 0;
        EXPECT_FALSE(GpuShader::PickBytecode(container.data(), container.size(), &bytecode, &size)) << c.what;
    }
    const void* bytecode = nullptr;
    size_t size = 0;
    EXPECT_FALSE(GpuShader::PickBytecode(good.data(), good.size() - 1, &bytecode, &size));
    EXPECT_TRUE(GpuShader::PickBytecode(good.data(), good.size(), &bytecode, &size));
}

TEST(GpuShaderTest, AShaderWithoutBindingsHasNoRootParametersAndHashZero)
{
    BindingLayoutCache cache;
    BindingLayout* layout = cache.Acquire(LayoutDescription(0, 0, 0, 0).bytes, nullptr);
    const std::vector<uint8_t> container = ContainedShader(host::gpu::ShaderStage::kPixel, "k");
    GpuShader shader(kShaderStagePixel);
    ASSERT_TRUE(shader.Initialize(kShaderStagePixel, container.data(), container.size(), layout));
    EXPECT_EQ(shader.RootParameterCount(), 0u);
    EXPECT_EQ(shader.LayoutHash(), 0u);
    EXPECT_EQ(shader.StageFlags(), 0);
    EXPECT_EQ(shader.TableBytes().resourceTable, 0xFF);
    layout->Release();
}

TEST(GpuShaderTest, RootParametersAreCbvsThenTheResourceTableThenTheSamplerTable)
{
    BindingLayoutCache cache;
    const uint32_t words[] = {4, 1, 2, 3, 0, 5, 6};  // b4 b1 | t2 t3 | s0 | u5 u6
    BindingLayout* layout = cache.Acquire(LayoutDescription(2, 2, 1, 2).bytes, words);
    const std::vector<uint8_t> container = ContainedShader(host::gpu::ShaderStage::kCompute, "k");
    GpuShader shader(kShaderStageCompute);
    ASSERT_TRUE(shader.Initialize(kShaderStageCompute, container.data(), container.size(), layout));
    ASSERT_EQ(shader.RootParameterCount(), 4u);
    const host::gpu::RootParameter* p = shader.RootParameters();
    EXPECT_EQ(p[0].type, RootParameterType::kConstantBufferView);
    EXPECT_EQ(p[0].shaderRegister, 4u);
    EXPECT_EQ(p[1].shaderRegister, 1u);
    ASSERT_EQ(p[2].rangeCount, 2u);
    EXPECT_EQ(p[2].ranges[0].type, DescriptorRangeType::kShaderResource);
    EXPECT_EQ(p[2].ranges[0].baseRegister, 2u);
    EXPECT_EQ(p[2].ranges[0].count, 2u);
    // The UAV range follows the SRVs in the same table.
    EXPECT_EQ(p[2].ranges[1].type, DescriptorRangeType::kUnorderedAccess);
    EXPECT_EQ(p[2].ranges[1].offsetInTable, 2u);
    EXPECT_EQ(p[2].ranges[1].baseRegister, 5u);
    EXPECT_EQ(p[3].ranges[0].type, DescriptorRangeType::kSampler);
    EXPECT_EQ(p[0].visibility, host::gpu::ShaderVisibility::kAll);
    EXPECT_EQ(shader.TableBytes().resourceTable, 2);
    EXPECT_EQ(shader.TableBytes().samplerTable, 3);
    EXPECT_EQ(shader.TableBytes().descriptorCount, 4);
    EXPECT_EQ(shader.TableBytes().srvBias, static_cast<uint8_t>(-2));
    EXPECT_EQ(shader.TableBytes().uavBias, static_cast<uint8_t>(2 - 5));
    EXPECT_EQ(shader.StageFlags(), 15);
    EXPECT_EQ(shader.FlagCount(), 4);
    layout->Release();
}

TEST(GpuShaderTest, VertexInputChangesTheLayoutHashSeed)
{
    BindingLayoutCache cache;
    const uint32_t word = 0;
    BindingLayout* plain = cache.Acquire(LayoutDescription(1, 0, 0, 0, 0).bytes, &word);
    BindingLayout* withInput = cache.Acquire(LayoutDescription(1, 0, 0, 0, 1).bytes, &word);
    const std::vector<uint8_t> container = ContainedShader(host::gpu::ShaderStage::kVertex, "k");
    GpuShader a(kShaderStageVertex);
    GpuShader b(kShaderStageVertex);
    ASSERT_TRUE(a.Initialize(kShaderStageVertex, container.data(), container.size(), plain));
    ASSERT_TRUE(b.Initialize(kShaderStageVertex, container.data(), container.size(), withInput));
    EXPECT_NE(a.LayoutHash(), b.LayoutHash());
    EXPECT_EQ(a.ShaderId(), b.ShaderId());
    plain->Release();
    withInput->Release();
}

TEST(GpuShaderTest, HandlesAreMadeOnlyFromContainersWithBytecode)
{
    BindingLayoutCache cache;
    const uint32_t words[] = {0, 1, 2, 3};
    BindingLayout* layout = cache.Acquire(LayoutDescription(1, 2, 1, 0).bytes, words);
    const std::vector<uint8_t> container = ContainedShader(host::gpu::ShaderStage::kPixel, "k");
    ShaderHandle* handle = CreateShaderHandle(kShaderStagePixel, container.data(), container.size(), layout);
    ASSERT_NE(handle, nullptr);
    // 24 per view, 16 per constant buffer, 4 per sampler rounded to 8.
    EXPECT_EQ(handle->StageDataSize(), 24u * 2 + 16u + 8u);
    ASSERT_NE(handle->Implementation(), nullptr);
    EXPECT_EQ(handle->Implementation()->PipelineMap(), nullptr);
    EXPECT_NE(handle->Implementation()->Bytecode(), nullptr);
    handle->Release();

    const std::vector<uint8_t> none = WriteBytecodeContainer({{"VKSP", Bytes({1})}});
    EXPECT_EQ(CreateShaderHandle(kShaderStageVertex, none.data(), none.size(), layout), nullptr);
    layout->Release();
}

}  // namespace
