#pragma once
// The game frame clock, the UI flow manager and the blocking-task gate as the gate's tests need
// them: installed in SetUp, removed in TearDown.
#include <gtest/gtest.h>

#include "game/app/BlockingTaskGate.h"
#include "game/loop/GameFrameClock.h"
#include "game/world/WorldObject.h"
#include "ui/UiFlowManager.h"

class GateFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.Reset();
        g_gameFrameClock = &clock;
        g_uiFlowManager = CreateWorldObject<UiFlowManager>();
        g_blockingTaskGate = CreateWorldObject<BlockingTaskGate>();
    }
    void TearDown() override
    {
        DestroyWorldObject(g_blockingTaskGate);
        DestroyWorldObject(g_uiFlowManager);
        g_gameFrameClock = nullptr;
    }
    // The gate's hold flag is asked of the frame clock.
    bool Held() const { return (clock.requested.holdFlags & (1u << BlockingTaskGate::kHoldFlag)) != 0; }

    GameFrameClock clock;
};
