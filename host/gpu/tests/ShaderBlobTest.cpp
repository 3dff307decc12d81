#include "host/gpu/ShaderBlob.h"

#include "tools/shaderblob/ShaderBlobWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace shader_blob_test {

using namespace host::gpu;

std::vector<uint8_t> VertexBlob()
{
    ShaderBlobContent content;
    content.kernel = "blob.vertex";
    content.bindings = {{ShaderBindingKind::kShaderResource, 1}};
    content.inputMask = 0x5;
    return WriteShaderBlob(content);
}

void PutWord(std::vector<uint8_t>& blob, size_t at, uint32_t value)
{
    std::memcpy(blob.data() + at, &value, 4);
}

// Rewrites the check value after a deliberate change, so that the change itself is what is read.
void Reseal(std::vector<uint8_t>& blob)
{
    uint32_t length = 0;
    std::memcpy(&length, blob.data() + kShaderBlobLengthOffset, 4);
    const uint64_t check = ShaderBlobCheckValue(blob.data(), std::min<uint32_t>(length, blob.size()));
    std::memcpy(blob.data() + 4, &check, 8);
}

TEST(ShaderBlobTest, ABlobMayLieInALargerBuffer)
{
    std::vector<uint8_t> blob = VertexBlob();
    blob.resize(blob.size() + 64, 0xCC);
    ShaderBlobInfo info;
    ASSERT_EQ(ParseShaderBlob(blob.data(), blob.size(), &info), kOk);
    EXPECT_EQ(info.inputMask, 0x5u);
    EXPECT_EQ(info.kernel, "blob.vertex");
}

TEST(ShaderBlobTest, DamagedBlobsAreRefused)
{
    const std::vector<uint8_t> good = VertexBlob();
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
    } cases[] = {
        {"wrong magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; Reseal(b); }},
        {"flipped byte without a new check value", [](std::vector<uint8_t>& b) { b[b.size() - 1] ^= 1; }},
        {"length beyond the buffer", [](std::vector<uint8_t>& b) { PutWord(b, 24, uint32_t(b.size() + 4)); Reseal(b); }},
        {"huge chunk count", [](std::vector<uint8_t>& b) { PutWord(b, 28, 0x40000000u); Reseal(b); }},
        {"chunk offset inside the table", [](std::vector<uint8_t>& b) { PutWord(b, 32, 8); Reseal(b); }},
        {"chunk offset past the end", [](std::vector<uint8_t>& b) { PutWord(b, 32, 0xFFFFFFF0u); Reseal(b); }},
        {"chunk size past the end", [](std::vector<uint8_t>& b) {
             uint32_t offset;
             std::memcpy(&offset, b.data() + 32, 4);
             PutWord(b, offset + 4, 0xFFFFFFFFu);
             Reseal(b);
         }},
        {"unknown stage", [](std::vector<uint8_t>& b) {
             uint32_t offset;
             std::memcpy(&offset, b.data() + 32, 4);
             PutWord(b, offset + 8, 6);
             Reseal(b);
         }},
        {"truncated", [](std::vector<uint8_t>& b) { b.resize(20); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> blob = good;
        c.damage(blob);
        ShaderBlobInfo info;
        EXPECT_EQ(ParseShaderBlob(blob.data(), blob.size(), &info), kInvalidArg) << c.what;
    }
}

TEST(ShaderBlobTest, StageAndKernelAreRequired)
{
    ShaderBlobContent content;  // no kernel name
    const std::vector<uint8_t> blob = WriteShaderBlob(content);
    ShaderBlobInfo info;
    EXPECT_EQ(ParseShaderBlob(blob.data(), blob.size(), &info), kInvalidArg);
}

}  // namespace shader_blob_test
