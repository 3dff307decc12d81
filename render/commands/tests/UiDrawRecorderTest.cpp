#include "render/commands/UiDrawRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Record and vertex areas of their own, and a recorder on them.
class UiDrawRecorderTest : public ::testing::Test {
protected:
    explicit UiDrawRecorderTest(uint32_t recordBytes = 64 * 1024, uint32_t vertexBytes = 1024 * 1024)
        : records(recordBytes), vertices(vertexBytes)
    {
        area.records = records.data();
        area.recordBytes = recordBytes;
        area.vertices = vertices.data();
        area.vertexBytes = vertexBytes;
        area.ResetFrame();
        recorder.ResetFrame();
    }
    const UiDrawRecord* RecordOf(uint32_t entry) const { return recorder.FirstBlock()[entry].record; }

    std::vector<uint8_t> records;
    std::vector<uint8_t> vertices;
    UiDrawArea area;
    UiDrawRecorder recorder{area};
    UiDrawState state;
};

TEST_F(UiDrawRecorderTest, TheStateIsCopiedWholeWithItsIgnoredBitsCleared)
{
    state.pipelineWord = 0xFFFFFFFFu;
    state.samplerWord = 0x80000005u;
    state.depthBlendWord = ~0ull;
    state.flags = 0x1234;
    state.sdf[1] = 2.5f;
    state.sdfValue = 0x1122334455667788ull;
    ASSERT_NE(recorder.AddDraw(34, 4, (uint64_t{7} << 32) | 3, state), nullptr);
    const UiDrawRecord* record = RecordOf(0);
    EXPECT_EQ(recorder.FirstBlock()[0].key, (uint64_t{7} << 32) | 3);
    EXPECT_EQ(record->kind, 34u);
    EXPECT_EQ(record->state.pipelineWord, 0x7FFFFFFFu);
    EXPECT_EQ(record->state.samplerWord, 5u);
    EXPECT_EQ(record->state.depthBlendWord, ~(0x1FFFull | (1ull << 32)));
    EXPECT_EQ(record->state.flags, 0x1234u);
    EXPECT_EQ(record->state.sdf[1], 2.5f);
    // All 64 bits of the SDF value come along.
    EXPECT_EQ(record->state.sdfValue, 0x1122334455667788ull);
    EXPECT_EQ(record->vertexCount, 4u);
    EXPECT_EQ(record->firstVertex, 0u);
}

TEST_F(UiDrawRecorderTest, SmallDrawsShareAChunkAndLargeOnesTakeTheirOwn)
{
    auto* first = static_cast<uint8_t*>(recorder.AddDraw(32, 127, 0, state));
    auto* second = static_cast<uint8_t*>(recorder.AddDraw(32, 3, 0, state));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first + 127 * 24);
    EXPECT_EQ(RecordOf(1)->firstVertex, 127u);
    // 128 vertices come straight from the area, after the first chunk.
    auto* large = static_cast<uint8_t*>(recorder.AddDraw(32, 128, 0, state));
    EXPECT_EQ(large, first + 1024 * 24);
    EXPECT_EQ(RecordOf(2)->firstVertex, 1024u);
    // The chunk still serves small draws until it is full.
    EXPECT_EQ(static_cast<uint8_t*>(recorder.AddDraw(32, 4, 0, state)), first + 130 * 24);
    EXPECT_EQ(area.vertexUsed.load(), (1024 + 128) * 24u);
}

TEST_F(UiDrawRecorderTest, TheThirtyThirdRecordTakesANewChunk)
{
    for (uint32_t i = 0; i < 33; ++i)
        ASSERT_NE(recorder.AddDraw(16, 2, i, state), nullptr);
    const auto* first = reinterpret_cast<const uint8_t*>(RecordOf(0));
    EXPECT_EQ(first, records.data());
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(RecordOf(31)), first + 31 * 64);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(RecordOf(32)), first + 2048);
}

TEST_F(UiDrawRecorderTest, ADrawWithoutVerticesAnswersNullAndIsNotListed)
{
    EXPECT_EQ(recorder.AddDraw(32, 0, 0, state), nullptr);
    EXPECT_EQ(recorder.EntryCount(), 0u);
    // Its record was still taken: the next one follows it.
    ASSERT_NE(recorder.AddDraw(32, 3, 0, state), nullptr);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(RecordOf(0)), records.data() + 64);
}

TEST_F(UiDrawRecorderTest, The64thDrawLinksASecondKeyBlock)
{
    for (uint32_t i = 0; i < 64; ++i)
        ASSERT_NE(recorder.AddDraw(32, 3, i, state), nullptr);
    EXPECT_EQ(recorder.BlockCount(), 2u);
    EXPECT_EQ(recorder.EntryCount(), 64u);
    const UiDrawRecorder::Entry& link = recorder.FirstBlock()[63];
    EXPECT_EQ(link.record, nullptr);
    const auto* second = reinterpret_cast<const UiDrawRecorder::Entry*>(static_cast<uintptr_t>(link.key));
    EXPECT_EQ(second[0].key, 63u);
    // Key blocks come from the back of the record area, charged with their sort room.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(recorder.FirstBlock()), records.data() + records.size() - 1024);
    EXPECT_EQ(area.recordCharged.load(), 2 * 2048u + 2 * 3072u);
}

TEST_F(UiDrawRecorderTest, CountsWhoseBytesPassTheAreaAreRefused)
{
    // 0x0AAAAAAB x 24 wraps to 8 in 32 bits.
    EXPECT_EQ(recorder.AddDraw(32, 0x0AAAAAABu, 0, state), nullptr);
    EXPECT_EQ(recorder.AddDraw(32, 0xFFFFFFFFu, 0, state), nullptr);
    EXPECT_EQ(area.vertexUsed.load(), 0u);
    EXPECT_EQ(recorder.EntryCount(), 0u);
    EXPECT_NE(recorder.AddDraw(32, 1024 * 1024 / 24, 0, state), nullptr);
    EXPECT_EQ(recorder.AddDraw(32, 1, 0, state), nullptr);
}

class SmallUiAreaTest : public UiDrawRecorderTest {
protected:
    // One record chunk and one key block's charge fit, nothing more.
    SmallUiAreaTest() : UiDrawRecorderTest(2048 + 3072, 1024 * 24) {}
};

TEST_F(SmallUiAreaTest, FullAreasDropDrawsSilently)
{
    ASSERT_NE(recorder.AddDraw(32, 3, 0, state), nullptr);
    for (uint32_t i = 1; i < 32; ++i)
        ASSERT_NE(recorder.AddDraw(32, 3, i, state), nullptr);
    // No second record chunk.
    EXPECT_EQ(recorder.AddDraw(32, 3, 0, state), nullptr);
    EXPECT_EQ(recorder.EntryCount(), 32u);
    // Without vertex memory every request fails.
    UiDrawArea none;
    none.records = records.data();
    none.recordBytes = static_cast<uint32_t>(records.size());
    none.vertexBytes = 4096;
    none.ResetFrame();
    UiDrawRecorder starved(none);
    starved.ResetFrame();
    EXPECT_EQ(starved.AddDraw(32, 3, 0, state), nullptr);
}

TEST_F(SmallUiAreaTest, AnUnlistedDrawStillAnswersItsVertices)
{
    // The record chunk is charged, and then no key block fits.
    area.recordBytes = 2048 + 1024;
    EXPECT_NE(recorder.AddDraw(32, 3, 0, state), nullptr);
    EXPECT_EQ(recorder.EntryCount(), 0u);
    EXPECT_EQ(area.recordCharged.load(), 2048u);
}

}  // namespace
