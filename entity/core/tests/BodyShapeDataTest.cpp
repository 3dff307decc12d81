#include "entity/core/BodyShapeData.h"
#include "physics/ShapeDesc.h"
#include "tools/content/BodyShapeWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Two capsule records: "spine_hit" (kind 1, on bone "spine") and "arm_guard" (kind 7, chain
// between "arm_a" and "arm_b", sub-entries of kinds 7 and 19).
BodyShapeWriter TwoRecords()
{
    BodyShapeWriter writer;
    writer.Add(1, BodyShapeBlock::kCapsule, 0.3f, 0.6f, "spine_hit", "spine");
    BodyShapeWriter::Record& arm = writer.Add(7, BodyShapeBlock::kCapsule, 0.1f, 0.25f, "arm_guard", "arm_a");
    arm.attachMode = BodyShapeRecord::kChain;
    arm.boneB = "arm_b";
    arm.offset[1] = 0.5f;
    arm.subEntries.push_back(BodyShapeWriter::SubEntry(14, 19).Int(12, 42).Byte(16, 1).Float(20, 2.5f));
    return writer;
}

TEST(BodyShapeDataTest, ReadsWhatTheWriterWrote)
{
    const std::vector<uint8_t> block = TwoRecords().Build();
    const BodyShapeData data(block.data(), block.size());
    ASSERT_EQ(data.GetRecordCount(), 2u);
    BodyShapeRecord spine;
    BodyShapeRecord arm;
    ASSERT_TRUE(data.ReadRecord(0, &spine));
    ASSERT_TRUE(data.ReadRecord(1, &arm));
    EXPECT_STREQ(spine.name, "spine_hit");
    EXPECT_STREQ(spine.boneA, "spine");
    EXPECT_EQ(spine.boneB, nullptr);
    EXPECT_EQ(spine.kind, 1);
    EXPECT_TRUE(spine.hasShape);
    EXPECT_EQ(spine.shape.kind, BodyShapeBlock::kCapsule);
    EXPECT_FLOAT_EQ(spine.shape.b, 0.6f);
    EXPECT_EQ(arm.attachMode, BodyShapeRecord::kChain);
    EXPECT_STREQ(arm.boneB, "arm_b");
    EXPECT_FLOAT_EQ(arm.offset.y, 0.5f);
    EXPECT_EQ(arm.kind, 7);
    ASSERT_EQ(arm.subEntryCount, 2u);
    const BodyShapeSubEntry second = data.GetSubEntry(arm, 1);
    EXPECT_EQ(second.type, 14);
    EXPECT_EQ(second.kind, 19);
    EXPECT_EQ(second.IntAt(12), 42);
    EXPECT_EQ(second.ByteAt(16), 1);
    EXPECT_FLOAT_EQ(second.FloatAt(20), 2.5f);
    EXPECT_EQ(data.GetSubEntry(arm, 2).at, nullptr);
    EXPECT_FALSE(data.ReadRecord(2, &arm));
}

TEST(BodyShapeDataTest, ShapeBlocksGiveDescriptionsAndBounds)
{
    struct Case {
        int32_t kind;
        ShapeDescKind desc;
        Vector3 max;
    };
    const Case cases[] = {
        {BodyShapeBlock::kBox, ShapeDescKind::Box, {2, 4, 6}},
        {BodyShapeBlock::kSphere, ShapeDescKind::Sphere, {2, 2, 2}},
        {BodyShapeBlock::kCapsule, ShapeDescKind::Capsule, {2, 6, 2}},
        {BodyShapeBlock::kCylinder, ShapeDescKind::Cylinder, {2, 4, 2}},
    };
    for (const Case& c : cases) {
        const BodyShapeBlock block{c.kind, 1.0f, 2.0f, 3.0f};
        ShapeDesc desc;
        ASSERT_TRUE(BodyShapeBlock::ToShapeDesc(block, 2.0f, 255, &desc)) << c.kind;
        EXPECT_EQ(desc.kind, c.desc);
        float firstSize;  // radius or half extent x, scaled
        std::memcpy(&firstSize, desc.params.raw, 4);
        EXPECT_FLOAT_EQ(firstSize, 2.0f);
        Vector3 min;
        Vector3 max;
        ASSERT_TRUE(BodyShapeBlock::GetBounds(block, 2.0f, &min, &max));
        EXPECT_FLOAT_EQ(max.x, c.max.x);
        EXPECT_FLOAT_EQ(max.y, c.max.y);
        EXPECT_FLOAT_EQ(max.z, c.max.z);
        EXPECT_FLOAT_EQ(min.y, -c.max.y);
    }
    // Kind 5 is no shape: nothing is written.
    ShapeDesc desc;
    Vector3 min{9, 9, 9};
    Vector3 max{9, 9, 9};
    EXPECT_FALSE(BodyShapeBlock::ToShapeDesc(BodyShapeBlock{5, 1, 1, 1}, 1.0f, 255, &desc));
    EXPECT_FALSE(BodyShapeBlock::GetBounds(BodyShapeBlock{5, 1, 1, 1}, 1.0f, &min, &max));
    EXPECT_EQ(desc.kind, ShapeDescKind::None);
    EXPECT_FLOAT_EQ(min.x, 9.0f);
}

// Each damage makes the second record bad and leaves the first readable.
TEST(BodyShapeDataTest, DamagedRecordsAreReportedAndTheOthersStillRead)
{
    const uint32_t second = BodyShapeWriter::RecordOffset(1);
    struct Case {
        const char* what;
        uint32_t at;
        int32_t value;
    };
    const Case cases[] = {
        {"name past the block", second + 8, 1 << 20},
        {"name before the block", second + 8, -100000},
        {"shape block past the block", second + 32, 1 << 20},
        {"shape block cut by the end", second + 32, -1},  // patched below to end 8 bytes early
        {"bone A past the block", second + 36, 1 << 20},
        {"bone B before the block", second + 40, -100000},
        {"sub-entry list past the block", second + 84, 1 << 20},
        {"sub-entry count past the block", second + 88, 1 << 24},
        {"negative sub-entry count", second + 88, -1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block = TwoRecords().Build();
        int32_t value = c.value;
        if (value == -1 && c.at == second + 32)
            value = static_cast<int32_t>(block.size() - second - 8);
        BodyShapeWriter::Patch(block, c.at, value);
        const BodyShapeData data(block.data(), block.size());
        BodyShapeRecord record;
        EXPECT_TRUE(data.ReadRecord(0, &record)) << c.what;
        EXPECT_FALSE(data.ReadRecord(1, &record)) << c.what;
    }
}

TEST(BodyShapeDataTest, SubEntryElementsOutsideTheBlockMakeTheRecordBad)
{
    BodyShapeWriter writer = TwoRecords();
    std::vector<uint8_t> block = writer.Build();
    // The second record's second list element points far past the end.
    const uint32_t second = BodyShapeWriter::RecordOffset(1);
    int32_t listOffset;
    std::memcpy(&listOffset, block.data() + second + 84, 4);
    BodyShapeWriter::Patch(block, second + static_cast<uint32_t>(listOffset) + 4, 1 << 24);
    const BodyShapeData data(block.data(), block.size());
    BodyShapeRecord record;
    EXPECT_FALSE(data.ReadRecord(1, &record));
}

TEST(BodyShapeDataTest, NamesMustEndInsideTheBlock)
{
    std::vector<uint8_t> block = TwoRecords().Build();
    // The last text of the block is the second record's bone B; lose its end.
    block.back() = 'x';
    const BodyShapeData data(block.data(), block.size());
    BodyShapeRecord record;
    EXPECT_TRUE(data.ReadRecord(0, &record));
    EXPECT_FALSE(data.ReadRecord(1, &record));
}

TEST(BodyShapeDataTest, HeadersThatDoNotFitGiveNoRecords)
{
    const std::vector<uint8_t> good = TwoRecords().Build();
    struct Case {
        const char* what;
        uint32_t at;
        int32_t value;
        uint32_t expected;
    };
    const Case cases[] = {
        {"array past the block", 28, 1 << 24, 0},
        {"negative array offset", 28, -8, 0},
        {"zero count", 32, 0, 0},
        {"negative count", 32, -2, 0},
        {"count beyond the block", 32, 1 << 30, 0},  // replaced below by what fits
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block = good;
        BodyShapeWriter::Patch(block, c.at, c.value);
        const BodyShapeData data(block.data(), block.size());
        const uint32_t fits = static_cast<uint32_t>((block.size() - BodyShapeWriter::kHeaderSize) / 92);
        EXPECT_EQ(data.GetRecordCount(), c.value == (1 << 30) ? fits : c.expected) << c.what;
    }
    const BodyShapeData tooShort(good.data(), 20);
    EXPECT_EQ(tooShort.GetRecordCount(), 0u);
    const BodyShapeData none(nullptr, 100);
    EXPECT_EQ(none.GetRecordCount(), 0u);
}

TEST(BodyShapeDataTest, AtMostTheFirst2048RecordsAreRead)
{
    BodyShapeWriter writer;
    for (int i = 0; i < 2050; ++i)
        writer.Add(1, BodyShapeBlock::kSphere, 0.1f, 0.0f);
    const std::vector<uint8_t> block = writer.Build();
    const BodyShapeData data(block.data(), block.size());
    EXPECT_EQ(data.GetRecordCount(), 2048u);
}

}  // namespace
