#include "story/ClipFadePair.h"

#include <gtest/gtest.h>

TEST(ClipFadePairTest, NoFadesKeepTheWeightAtOne)
{
    ClipFadePair pair;
    pair.Begin(0.0f, 0.0f, 2.0f, 0.0f, 1, 1);
    EXPECT_EQ(pair.weight, 1.0f);
    for (float time : {0.5f, 1.0f, 1.99f, 2.0f, 3.0f}) {
        pair.Advance(0.5f, time);
        EXPECT_EQ(pair.weight, 1.0f) << time;
        pair.Seek(time);
        EXPECT_EQ(pair.weight, 1.0f) << time;
    }
}

TEST(ClipFadePairTest, LinearFadeInAndOut)
{
    ClipFadePair pair;
    // One second in, one second out of a four-second clip.
    pair.Begin(1.0f, 1.0f, 4.0f, 0.0f, 1, 1);
    EXPECT_FLOAT_EQ(pair.fadeOutStart, 3.0f);
    // Begin's own advance took the fade-in's skip; the fade-out's first advance is swallowed,
    // its place on the clip set by the clip time instead.
    struct Step {
        float seconds, time, weight;
    };
    const Step steps[] = {
        {0.25f, 0.25f, 0.25f}, {0.25f, 0.5f, 0.5f}, {0.5f, 1.0f, 1.0f}, {1.0f, 2.0f, 1.0f},
        {1.25f, 3.25f, 0.75f}, {0.25f, 3.5f, 0.5f}, {0.5f, 4.0f, 0.0f},
    };
    for (const Step& step : steps) {
        pair.Advance(step.seconds, step.time);
        EXPECT_NEAR(pair.weight, step.weight, 1e-5f) << step.time;
    }
}

TEST(ClipFadePairTest, SeekPlacesTheChannelsDirectly)
{
    ClipFadePair pair;
    pair.Begin(2.0f, 2.0f, 10.0f, 0.0f, 1, 1);
    pair.Seek(0.5f);
    EXPECT_NEAR(pair.weight, 0.25f, 1e-5f);
    pair.Seek(9.0f);
    EXPECT_NEAR(pair.weight, 0.5f, 1e-5f);
    pair.Seek(10.0f);
    EXPECT_NEAR(pair.weight, 0.0f, 1e-5f);
}

TEST(ClipFadePairTest, AChannelStartedWithoutACurveIsDoneAtOnce)
{
    FadeChannel channel;
    channel.Start(2.0f, 0, 0.0f, 0.0f, false, false);
    EXPECT_EQ(channel.eased.elapsed, 2.0f);
    EXPECT_EQ(channel.Value(), 1.0f);
    channel.Start(-1.0f, 1, 0.0f, 0.0f, true, false);
    EXPECT_EQ(channel.Value(), 0.0f);
    channel.Start(2.0f, 1, 1.0f, 0.0f, true, true);
    EXPECT_NEAR(channel.Value(), 0.5f, 1e-6f);
    channel.Advance(1.0f);  // swallowed
    EXPECT_NEAR(channel.Value(), 0.5f, 1e-6f);
    channel.Advance(1.0f);
    EXPECT_EQ(channel.active, 0);
    EXPECT_EQ(channel.Value(), 0.0f);
}
