#include "gpu/input/InputLayoutCache.h"
#include "gpu/object/GpuLiveList.h"
#include "host/gpu/DxgiFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace host::gpu;

constexpr VertexElement kMesh[3] = {{0, 0, 0x23, 0}, {0, 12, 0x44, 3}, {1, 0, 0x22, 11}};

// 2 bits per semantic id.
ShaderInputSignature Signature(std::initializer_list<std::tuple<uint32_t, uint32_t, uint32_t>> inputs, uint32_t alternative = 0)
{
    ShaderInputSignature signature;
    for (const auto& [id, type, count] : inputs) {
        signature.usedSemanticMask |= 1u << id;
        signature.componentTypes |= uint64_t{type} << (2 * id);
        signature.componentCounts |= uint64_t{count - 1} << (2 * id);
    }
    signature.alternativeDefaultMask = alternative;
    return signature;
}

class InputLayoutCacheTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        cache.Clear();
        EXPECT_EQ(GpuLiveList::Tail(), nullptr);
    }
    InputLayoutCache cache;
};

TEST_F(InputLayoutCacheTest, TheSameListGivesTheSameLayout)
{
    InputLayout* first = cache.Acquire(kMesh, 3);
    InputLayout* second = cache.Acquire(kMesh, 3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->ReferenceCount(), 3);  // two callers and the cache
    EXPECT_TRUE(first->IsLive());
    EXPECT_EQ(first->HighestSlot(), 1);
    EXPECT_EQ(first->SlotMask(), 0b11u);
    EXPECT_EQ(first->SemanticMask(), (1u << 0) | (1u << 3) | (1u << 11));
    first->Release();
    second->Release();
}

TEST_F(InputLayoutCacheTest, ListsThatDifferAreDistinctLayoutsEvenWithOneHash)
{
    VertexElement moved[3];
    std::memcpy(moved, kMesh, sizeof(moved));
    moved[1].byteOffset = 16;
    InputLayout* a = cache.Acquire(kMesh, 3);
    InputLayout* b = cache.Acquire(moved, 3);
    EXPECT_NE(a, b);

    const uint8_t left[8] = {0x0a, 0xe2, 0x6a, 0x0d, 0x03, 0xce, 0x0d, 0x08};
    const uint8_t right[8] = {0x0e, 0xd7, 0x05, 0x02, 0x07, 0xcb, 0x2c, 0x09};
    VertexElement x[2];
    VertexElement y[2];
    std::memcpy(x, left, 8);
    std::memcpy(y, right, 8);
    ASSERT_EQ(InputLayoutCache::Hash(x, 2), InputLayoutCache::Hash(y, 2));
    InputLayout* c = cache.Acquire(x, 2);
    InputLayout* d = cache.Acquire(y, 2);
    EXPECT_NE(c, d);
    InputLayout* again = cache.Acquire(y, 2);
    EXPECT_EQ(again, d);
    for (InputLayout* layout : {a, b, c, d, again})
        layout->Release();
}

TEST_F(InputLayoutCacheTest, RefusesEmptyAndOverlongLists)
{
    VertexElement many[33] = {};
    EXPECT_EQ(cache.Acquire(many, 0), nullptr);
    EXPECT_EQ(cache.Acquire(many, 33), nullptr);
    EXPECT_EQ(cache.Acquire(nullptr, 3), nullptr);
    InputLayout* full = cache.Acquire(many, 32);
    ASSERT_NE(full, nullptr);
    full->Release();
}

TEST_F(InputLayoutCacheTest, MissingInputsComeFromTheDefaultStream)
{
    InputLayout* layout = cache.Acquire(kMesh, 3);
    // Reads POSITION (float3), COLOR0, TEXCOORD0, and TEXCOORD2 (id 13) as float4, which the
    // layout lacks, plus BLENDINDICES as uint4 and BLENDWEIGHT as sint2 with the ones.
    const ShaderInputSignature signature =
        Signature({{0, 3, 3}, {3, 3, 4}, {11, 3, 2}, {13, 3, 4}, {2, 1, 4}, {1, 2, 2}}, 1u << 1);
    const InputElementArray* array = layout->GetInputElements(signature);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->Count(), 6u);
    EXPECT_STREQ(array->elements[0].semanticName, "POSITION");
    EXPECT_EQ(array->elements[0].format, static_cast<uint32_t>(kFormatR32G32B32Float));
    EXPECT_STREQ(array->elements[1].semanticName, "COLOR");
    EXPECT_EQ(array->elements[1].alignedByteOffset, 12u);
    EXPECT_EQ(array->elements[2].inputSlot, 1u);
    // Defaults follow in semantic order: 1, 2, 13.
    EXPECT_STREQ(array->elements[3].semanticName, "BLENDWEIGHT");
    EXPECT_EQ(array->elements[3].format, static_cast<uint32_t>(kFormatR32G32Sint));
    EXPECT_EQ(array->elements[3].alignedByteOffset, 16u);  // integer ones
    EXPECT_EQ(array->elements[4].format, static_cast<uint32_t>(kFormatR32G32B32A32Uint));
    EXPECT_EQ(array->elements[4].alignedByteOffset, 0u);  // integer zeros
    EXPECT_STREQ(array->elements[5].semanticName, "TEXCOORD");
    EXPECT_EQ(array->elements[5].semanticIndex, 2u);
    EXPECT_EQ(array->elements[5].format, static_cast<uint32_t>(kFormatR32G32B32A32Float));
    EXPECT_EQ(array->elements[5].inputSlot, 31u);
    EXPECT_EQ(array->elements[5].alignedByteOffset, 32u);  // float zeros

    const InputElementArray* ones = layout->GetInputElements(Signature({{13, 3, 4}}, 1u << 13));
    ASSERT_NE(ones, nullptr);
    EXPECT_EQ(ones->elements.back().alignedByteOffset, 48u);  // float ones
    EXPECT_NE(ones->hash, array->hash);
    EXPECT_EQ(layout->GetInputElements(signature), array);  // cached
    layout->Release();
}

TEST_F(InputLayoutCacheTest, FormatsAndSemanticsOfTheTables)
{
    EXPECT_EQ(VertexFormatToDxgi(0x13), 0u);
    EXPECT_EQ(VertexFormatToDxgi(0xB4), static_cast<uint32_t>(kFormatR16G16B16A16Unorm));
    EXPECT_STREQ(GetSemanticName(27).name, "DEPTH");
    EXPECT_EQ(GetSemanticName(27).index, 0u);
    EXPECT_STREQ(GetSemanticName(28).name, "BLENDWEIGHT");
    EXPECT_EQ(GetSemanticName(28).index, 1u);
    EXPECT_STREQ(GetSemanticName(10).name, "COLOR");
    EXPECT_EQ(GetSemanticName(10).index, 7u);
    EXPECT_EQ(GetSemanticName(30).name, nullptr);

    const VertexElement odd[1] = {{0, 0, 0x13, 0}};
    InputLayout* layout = cache.Acquire(odd, 1);
    const InputElementArray* array = layout->GetInputElements(Signature({{0, 3, 3}}));
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->elements[0].format, 0u);
    EXPECT_EQ(layout->GetInputElements(Signature({{30, 3, 1}})), nullptr);  // no such semantic
    layout->Release();
}

TEST_F(InputLayoutCacheTest, PurgeReleasesLayoutsOnlyTheCacheHolds)
{
    InputLayout* kept = cache.Acquire(kMesh, 3);
    const VertexElement other[1] = {{0, 0, 0x24, 0}};
    cache.Acquire(other, 1)->Release();
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_EQ(cache.Purge(8), 1u);
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_EQ(cache.Acquire(kMesh, 3), kept);
    kept->Release();
    kept->Release();
}

}  // namespace
