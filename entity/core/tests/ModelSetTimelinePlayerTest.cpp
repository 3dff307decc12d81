#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "entity/core/ModelSetTimelinePlayer.h"
#include "game/world/WorldObject.h"
#include "story/TimelineFactories.h"
#include "story/TimelineInstance.h"
#include "story/TimelineTypeContext.h"

namespace {

struct ClipSpec {
    int32_t type;
    int32_t start;
    int32_t length;
};

// A timeline record (36 bytes) followed by its 32-byte clip records.
std::vector<uint8_t> TimelineRecord(const std::vector<ClipSpec>& clips)
{
    std::vector<uint8_t> bytes(TimelineInstance::kRecordSize + clips.size() * TimelineInstance::kClipRecordSize, 0);
    const auto put = [&bytes](size_t at, int32_t value) { std::memcpy(bytes.data() + at, &value, 4); };
    put(4, int32_t(TimelineInstance::kRecordSize));
    put(8, int32_t(clips.size()));
    for (size_t i = 0; i < clips.size(); ++i) {
        const size_t at = TimelineInstance::kRecordSize + i * TimelineInstance::kClipRecordSize;
        put(at + 8, clips[i].type);
        put(at + 12, clips[i].start);
        put(at + 16, clips[i].length);
    }
    return bytes;
}

class EffectClips final : public TimelineClipFactory {};

class ModelSetTimelinePlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        context = CreateWorldObject<TimelineTypeContext>();
        ASSERT_NE(context, nullptr);
        context->Attach(nullptr, &clips);
        g_characterEffectTimelineContext = context;
    }
    void TearDown() override { DestroyWorldObject(context); }

    EffectClips clips;
    TimelineTypeContext* context = nullptr;
};

TEST_F(ModelSetTimelinePlayerTest, BindingNeedsTheCharacterEffectClipFactory)
{
    const std::vector<uint8_t> record = TimelineRecord({{2001, 0, 30}});
    ModelSetTimelinePlayer player;
    context->Detach();
    EXPECT_FALSE(player.Bind(record.data(), 7));
    EXPECT_FALSE(player.IsBound());
    context->Attach(nullptr, &clips);
    EXPECT_FALSE(player.Bind(nullptr, 7));
    ASSERT_TRUE(player.Bind(record.data(), 7));
    EXPECT_EQ(player.GetValue(), 7u);
    EXPECT_EQ(player.GetTimeline().GetClips().size(), 1u);
    EXPECT_EQ(player.GetTimeline().GetTime(), 0.0);
}

TEST_F(ModelSetTimelinePlayerTest, FinishRunsToTheEndFrameAndALoopStartsAgain)
{
    // Frames 15 to 75: the end is 2.5 s.
    const std::vector<uint8_t> record = TimelineRecord({{2001, 15, 30}, {2005, 60, 15}});
    ModelSetTimelinePlayer player;
    ASSERT_TRUE(player.Bind(record.data(), 0));
    TimelineInstance& timeline = player.GetTimeline();
    EXPECT_EQ(timeline.GetStartFrame(), 15);
    EXPECT_EQ(timeline.GetEndFrame(), 75);
    timeline.AdvanceTime(1.0);  // frame 30: the first clip runs
    EXPECT_TRUE(timeline.GetClips()[0].running);
    EXPECT_EQ(timeline.GetClips()[1].starts, 0u);

    player.Finish();
    EXPECT_DOUBLE_EQ(timeline.GetTime(), 2.5);
    for (const TimelineInstance::Clip& clip : timeline.GetClips()) {
        EXPECT_EQ(clip.starts, 1u);
        EXPECT_EQ(clip.ends, 1u);
        EXPECT_FALSE(clip.running);
    }
    player.Finish();  // at the end already: nothing more runs
    EXPECT_DOUBLE_EQ(timeline.GetTime(), 2.5);
    EXPECT_EQ(timeline.GetClips()[0].starts, 1u);

    // A looping timeline runs to its end, then starts again from the beginning.
    const std::vector<uint8_t> looping = TimelineRecord({{2001, 0, 30}, {2005, 45, 15}});
    ModelSetTimelinePlayer loop;
    ASSERT_TRUE(loop.Bind(looping.data(), 0));
    loop.GetTimeline().looping = true;
    loop.Finish();
    const TimelineInstance& again = loop.GetTimeline();
    EXPECT_DOUBLE_EQ(again.GetTime(), 0.0);
    EXPECT_EQ(again.GetClips()[0].starts, 2u) << "the clip at frame 0 starts again";
    EXPECT_TRUE(again.GetClips()[0].running);
    EXPECT_EQ(again.GetClips()[1].starts, 1u);
    EXPECT_FALSE(again.GetClips()[1].running);

    // A looping timeline whose start and end are the same frame does not start again.
    const std::vector<uint8_t> instant = TimelineRecord({{2001, 0, 0}});
    ModelSetTimelinePlayer still;
    ASSERT_TRUE(still.Bind(instant.data(), 0));
    still.GetTimeline().looping = true;
    still.Finish();
    EXPECT_EQ(still.GetTimeline().GetClips()[0].starts, 1u);
}

}  // namespace
