#include "tools/shaderblob/ShaderBlobWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace shader_blob_writer_test {

using namespace host::gpu;

TEST(ShaderBlobWriterTest, WrittenBlobsReadBackWithEveryChunk)
{
    ShaderBlobContent content;
    content.stage = ShaderStage::kPixel;
    content.kernel = "test.pixel";
    content.bindings = {{ShaderBindingKind::kConstantBuffer, 2}, {ShaderBindingKind::kSampler, 5}};
    content.outputCount = 3;
    content.extraChunks.push_back({0x4E4B4E55u, {1, 2, 3}});
    const std::vector<uint8_t> blob = WriteShaderBlob(content);
    uint32_t length = 0;
    std::memcpy(&length, blob.data() + kShaderBlobLengthOffset, 4);
    EXPECT_EQ(length, blob.size());

    ShaderBlobInfo info;
    ASSERT_EQ(ParseShaderBlob(blob.data(), blob.size(), &info), kOk);
    EXPECT_EQ(info.stage, ShaderStage::kPixel);
    EXPECT_EQ(info.kernel, "test.pixel");
    ASSERT_EQ(info.bindingCount, 2u);
    EXPECT_EQ(info.Binding(1).kind, ShaderBindingKind::kSampler);
    EXPECT_EQ(info.Binding(1).shaderRegister, 5);
    EXPECT_EQ(info.outputCount, 3u);
}

TEST(ShaderBlobWriterTest, ContainersListTheirEntriesAfterTheTable)
{
    const std::vector<uint8_t> container = WriteBytecodeContainer({{"DX11", {1, 2}}, {"DX12", {3, 4, 5}}});
    ASSERT_EQ(container.size(), 8u + 32u + 5u);
    EXPECT_EQ(std::memcmp(container.data(), "HOPE", 4), 0);
    uint32_t offset = 0, size = 0;
    std::memcpy(&offset, container.data() + 8 + 16 + 4, 4);
    std::memcpy(&size, container.data() + 8 + 16 + 8, 4);
    EXPECT_EQ(offset, 2u);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(container[40 + offset], 3);
}

}  // namespace shader_blob_writer_test
