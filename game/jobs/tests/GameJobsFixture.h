#pragma once
// A started game job system (three workers) with its JobTable, for the tests of the game's jobs.
#include <gtest/gtest.h>

#include "game/jobs/GameJobSystem.h"
#include "game/jobs/JobTable.h"

class GameJobsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        system = new GameJobSystem();
        ASSERT_TRUE(system->Start(3));
        ASSERT_TRUE(JobTable::Create());
    }
    void TearDown() override
    {
        JobTable::Destroy();
        delete system;
    }

    GameJobSystem* system = nullptr;
};
