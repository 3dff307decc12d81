#include "game/loop/FrameBudget.h"

#include <gtest/gtest.h>

TEST(FrameBudgetTest, ClassFollowsWhatTheGameIsDoing)
{
    struct Case {
        const char* name;
        FrameBudgetSituation situation;
        uint8_t expected;
    } cases[] = {
        {"normal play", {}, FrameBudget::kNormal},
        {"event asks for its budget", {true, true, false, 0, 7, true}, FrameBudget::kWorldMapOrEvent},
        {"world map open early", {false, false, true, 13, 7, false}, FrameBudget::kWorldMapOrEvent},
        {"world map open late, map changing", {false, false, true, 14, 7, false}, FrameBudget::kLoading},
        {"map change running", {false, false, false, 0, 2, false}, FrameBudget::kLoading},
        {"map manager idle state 4", {false, false, false, 0, 4, false}, FrameBudget::kNormal},
        {"map manager idle state 5", {false, false, false, 0, 5, false}, FrameBudget::kNormal},
        {"blocking task", {false, false, false, 0, 0, true}, FrameBudget::kLoading},
        {"event loading", {false, true, false, 0, 0, false}, FrameBudget::kLoading},
        {"closed world map state 3", {false, false, false, 3, 0, false}, FrameBudget::kWorldMapOrEvent},
        {"closed world map state 15", {false, false, false, 15, 0, false}, FrameBudget::kWorldMapOrEvent},
        {"closed world map state 6", {false, false, false, 6, 0, false}, FrameBudget::kNormal},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrameBudget::Classify(c.situation), c.expected) << c.name;
    }
}

TEST(FrameBudgetTest, LimitOfTheClassAndExceededAfterIt)
{
    FrameBudgetSituation loading;
    loading.mapManagerState = 1;
    const FrameBudget budget = FrameBudget::BeginAt(1000, loading, 1000, 1000000, 2000);
    EXPECT_EQ(budget.budgetClass, FrameBudget::kLoading);
    EXPECT_EQ(budget.limit, 1000000u);

    const FrameBudget normal = FrameBudget::BeginAt(1000, {}, 1000, 1000000, 2000);
    EXPECT_EQ(normal.limit, 1000u);
    EXPECT_FALSE(normal.IsExceededAt(1000 + 300));  // exactly 1000 us
    EXPECT_TRUE(normal.IsExceededAt(1000 + 301));

    const FrameBudget zero = FrameBudget::BeginAt(1000, {}, 0, 0, 0);
    EXPECT_FALSE(zero.IsExceededAt(1000));          // under half a microsecond
    EXPECT_TRUE(zero.IsExceededAt(1001));
}
