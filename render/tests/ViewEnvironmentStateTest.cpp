#include "render/ViewEnvironmentState.h"

#include <gtest/gtest.h>

namespace {

uint32_t g_answered = 0;

void CountAnswer(uint32_t, float)
{
    ++g_answered;
}

TEST(ViewEnvironmentStateTest, AFullQueueRefusesAndAnsweringEmptiesIt)
{
    EXPECT_EQ(ViewEnvironmentState::ForSlot(ViewEnvironmentState::kSlotCount), nullptr);
    ViewEnvironmentState* state = ViewEnvironmentState::ForSlot(ViewEnvironmentState::kSlotCount - 1);
    ASSERT_NE(state, nullptr);
    const WorldPosition here;
    EXPECT_FALSE(state->PostQuery(1, here, nullptr)) << "no answer function";
    for (uint32_t i = 0; i < ViewEnvironmentState::kMaxPendingQueries; ++i) {
        ASSERT_TRUE(state->PostQuery(i, here, &CountAnswer));
    }
    EXPECT_FALSE(state->PostQuery(999, here, &CountAnswer));
    g_answered = 0;
    state->AnswerQueries(1.0f);
    EXPECT_EQ(g_answered, ViewEnvironmentState::kMaxPendingQueries);
    EXPECT_EQ(state->GetPendingCount(), 0u);
}

}  // namespace
