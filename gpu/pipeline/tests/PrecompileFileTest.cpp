#include "gpu/pipeline/PrecompileFile.h"

#include "gpu/pipeline/PipelineLibraryFile.h"
#include "host/gpu/RootSignature.h"
#include "host/gpu/ShaderBlobWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace precompile_file_test {

std::vector<uint8_t> Blob(host::gpu::ShaderStage stage, const char* kernel)
{
    host::gpu::ShaderBlobContent content;
    content.stage = stage;
    content.kernel = kernel;
    return host::gpu::WriteShaderBlob(content);
}

PrecompileSource Source()
{
    PrecompileSource source;
    std::vector<uint8_t> empty;
    host::gpu::SerializeRootSignature({}, &empty);
    source.rootSignatures = {empty, empty};

    PrecompileSourceGraphics plain;
    plain.key = 0x1111;
    plain.rootSignature = 1;
    plain.renderTargetFormats = {0xA1450, 0xA1451};
    plain.depthFormat = 0x40A60;
    plain.blendWords = {0x78020010, 7};
    plain.independentBlend = 1;
    plain.hasInputLayout = true;
    plain.inputElements = {0x01020300, 0x05060704};
    plain.depthStencilWord = 0xDDDD;
    plain.rasterizerWord = 0x27;
    plain.shaders[kPrecompileVertex] = Blob(host::gpu::ShaderStage::kVertex, "v");
    plain.shaders[kPrecompilePixel] = Blob(host::gpu::ShaderStage::kPixel, "p");

    PrecompileSourceGraphics tessellated = plain;
    tessellated.key = 0x2222;
    tessellated.hasInputLayout = false;
    tessellated.shaders[kPrecompileHull] = Blob(host::gpu::ShaderStage::kHull, "h");
    tessellated.shaders[kPrecompileDomain] = Blob(host::gpu::ShaderStage::kDomain, "d");

    PrecompileSourceGraphics geometry = plain;
    geometry.key = 0x3333;
    geometry.shaders[kPrecompileGeometry] = Blob(host::gpu::ShaderStage::kGeometry, "g");

    source.graphics = {tessellated, plain, geometry};
    source.compute = {{0x4444, 0, Blob(host::gpu::ShaderStage::kCompute, "c")}};
    return source;
}

template <typename T>
void Put(std::vector<uint8_t>& bytes, size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}
template <typename T>
T Get(const std::vector<uint8_t>& bytes, size_t at)
{
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

TEST(PrecompileFileTest, WrittenFileParsesIntoRecordsInPipelineOrder)
{
    const std::vector<uint8_t> file = BuildPrecompileFile(Source());
    PrecompileFileContents contents;
    ASSERT_EQ(ParsePrecompileFile(file.data(), file.size(), &contents), kResultOk);
    EXPECT_EQ(contents.payloadSize, file.size() - 192);
    EXPECT_EQ(contents.checkValue, PipelineLibraryCheckValue(file.size() - 192));
    ASSERT_EQ(contents.graphics.size(), 3u);
    // Kind 1 first, then kinds 2 and 3.
    EXPECT_EQ(contents.graphics[0].key, 0x1111u);
    EXPECT_EQ(contents.graphics[1].key, 0x3333u);
    EXPECT_EQ(contents.graphics[2].key, 0x2222u);
    EXPECT_EQ(contents.kindTotals[0], 1u);
    EXPECT_EQ(contents.kindTotals[1], 2u);
    EXPECT_EQ(contents.kindTotals[2], 3u);
    EXPECT_EQ(contents.kindTotals[3], 3u);

    const PrecompileGraphicsRecord& plain = contents.graphics[0];
    EXPECT_EQ(plain.kind, 1);
    EXPECT_EQ(plain.renderTargetCount, 2);
    EXPECT_EQ(plain.renderTargetFormats[1], 0xA1451u);
    EXPECT_EQ(plain.depthFormat, 0x40A60u);
    EXPECT_EQ(plain.blendWordCount, 2);
    EXPECT_EQ(plain.blendWords[1], 7u);
    EXPECT_EQ(plain.independentBlend, 1);
    EXPECT_EQ(plain.topologyKind, 5);
    EXPECT_EQ(plain.depthStencilWord, 0xDDDDu);
    EXPECT_EQ(plain.rasterizerWord, 0x27u);
    ASSERT_EQ(plain.inputElementCount, 2u);
    EXPECT_EQ(Get<uint32_t>({plain.inputElements, plain.inputElements + 8}, 4), 0x05060704u);
    EXPECT_EQ(plain.rootSignatureOffset, contents.rootSignatures[1].offset);
    EXPECT_NE(plain.shaders[kPrecompileVertex].data, nullptr);
    EXPECT_EQ(plain.shaders[kPrecompileGeometry].data, nullptr);
    const std::vector<uint8_t> vertex = Blob(host::gpu::ShaderStage::kVertex, "v");
    ASSERT_EQ(plain.shaders[kPrecompileVertex].size, vertex.size());
    EXPECT_EQ(std::memcmp(plain.shaders[kPrecompileVertex].data, vertex.data(), vertex.size()), 0);

    EXPECT_EQ(contents.graphics[2].inputElements, nullptr);
    EXPECT_EQ(contents.graphics[2].inputElementCount, 0u);
    EXPECT_NE(contents.graphics[2].shaders[kPrecompileHull].data, nullptr);
    EXPECT_NE(contents.graphics[1].shaders[kPrecompileGeometry].data, nullptr);
    ASSERT_EQ(contents.compute.size(), 1u);
    EXPECT_EQ(contents.compute[0].key, 0x4444u);
    EXPECT_EQ(contents.compute[0].rootSignatureOffset, 0u);
}

TEST(PrecompileFileTest, HeaderAndTableFaultsAreRefused)
{
    const std::vector<uint8_t> good = BuildPrecompileFile(Source());
    PrecompileFileContents parsed;
    ASSERT_EQ(ParsePrecompileFile(good.data(), good.size(), &parsed), kResultOk);
    const uint32_t kind1Table = Get<uint32_t>(good, 100);
    const uint32_t vertexSection = static_cast<uint32_t>(Get<uint64_t>(good, 24));
    const uint32_t vertexBlob = Get<uint32_t>(good, 192 + kind1Table + 24);

    struct Case {
        const char* name;
        size_t at;
        uint64_t value;
        uint32_t bytes;
        bool fixCheck;
    };
    const uint64_t payload = good.size() - 192;
    const Case cases[] = {
        {"magic", 0, 0x43505351, 4, false},
        {"version", 4, 0x0300000b, 4, false},
        {"check value", 8, 1, 8, false},
        {"payload past the file", 16, payload + 1, 8, true},
        {"kind-1 count", 96, 1000000, 4, false},
        {"kind-1 offset", 100, payload - 8, 4, false},
        {"compute count", 128, 0xFFFFFFFF, 4, false},
        {"root section size", 184, 0xFFFFFF, 4, false},
        {"root section offset", 176, payload, 8, false},
        {"input-layout words", 144, 0xFFFF, 4, false},
        {"format table", 140, payload - 4, 4, false},
        {"blend table", 156, payload, 4, false},
        {"depth-stencil table", 164, payload - 4, 4, false},
        {"rasterizer table", 172, payload, 4, false},
        {"vertex section", 24, payload - 8, 8, false},
        {"record root signature", 192 + kind1Table + 8, 3, 4, false},
        {"record blend count", 192 + kind1Table + 12, 0x95, 1, false},
        {"record target count", 192 + kind1Table + 13, 9, 1, false},
        {"record format index", 192 + kind1Table + 14, 0xFFFE, 2, false},
        {"record input layout", 192 + kind1Table + 16, 1, 2, false},
        {"record blob offset", 192 + kind1Table + 24, 0x7FFFFFF0, 4, false},
        {"blob length", 192 + vertexSection + vertexBlob + 24, 0x7FFFFFFF, 4, false},
        {"blob length below its header", 192 + vertexSection + vertexBlob + 24, 4, 4, false},
        {"root signature entry length", 192 + Get<uint64_t>(good, 176), 0x10000, 4, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        std::memcpy(bad.data() + c.at, &c.value, c.bytes);
        if (c.fixCheck)
            Put<uint64_t>(bad, 8, PipelineLibraryCheckValue(Get<uint64_t>(bad, 16)));
        PrecompileFileContents contents;
        EXPECT_EQ(ParsePrecompileFile(bad.data(), bad.size(), &contents), kResultPrecompileFileInvalid) << c.name;
    }
}

TEST(PrecompileFileTest, EveryShortenedFileIsRefused)
{
    const std::vector<uint8_t> good = BuildPrecompileFile(Source());
    for (size_t size = 0; size < good.size(); size += 7) {
        const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(size));
        PrecompileFileContents contents;
        EXPECT_EQ(ParsePrecompileFile(cut.data(), cut.size(), &contents), kResultPrecompileFileInvalid) << size;
    }
    uint64_t payload = 0;
    EXPECT_EQ(ReadPrecompileHeader(good.data(), 191, &payload, nullptr), kResultPrecompileFileInvalid);
    EXPECT_EQ(ReadPrecompileHeader(good.data(), 192, &payload, nullptr), kResultOk);
    EXPECT_EQ(payload, good.size() - 192);
}

}  // namespace precompile_file_test
