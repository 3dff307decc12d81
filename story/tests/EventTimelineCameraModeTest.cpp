#include "story/EventTimelineCameraMode.h"

#include <gtest/gtest.h>

namespace {

TEST(EventTimelineCameraModeTest, QueriesReadTheFlagWordAndParameters)
{
    EventTimelineCameraMode mode;
    const CameraMode& query = mode;
    struct Case {
        uint32_t flags;
        bool overrides;
        bool held;
    };
    const Case cases[] = {
        {0x0, false, false}, {0x2, true, false}, {0x4, false, true}, {0xC, false, false}, {0x6, true, true},
        {0xE, true, false},
    };
    for (const Case& c : cases) {
        mode.SetFlags(c.flags);
        EXPECT_EQ(query.HasViewOverride(), c.overrides) << c.flags;
        EXPECT_EQ(query.IsViewHeld(), c.held) << c.flags;
    }
    for (uint32_t i = 0; i < 4; ++i) {
        mode.SetViewParameter(i, 1.5f * static_cast<float>(i + 1));
    }
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(query.GetViewParameter(i), 1.5f * static_cast<float>(i + 1));
    }
    EXPECT_EQ(query.GetViewParameter(4), 0.0f);
}

}  // namespace
