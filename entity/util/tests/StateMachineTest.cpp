#include "entity/util/StateMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An owner with two states whose handlers log what they hear.
class Door {
public:
    Door() : machine(this, &Lookup) {}

    int64_t Closed(int32_t event, void*)
    {
        log.push_back("closed " + std::to_string(event));
        return 10 + event;
    }
    int64_t Open(int32_t event, void* argument)
    {
        log.push_back("open " + std::to_string(event) + (argument != nullptr ? " arg" : ""));
        return 20 + event;
    }

    static StateHandler Lookup(int32_t state)
    {
        return state == 0 ? StateMachine::HandlerOf<Door, &Door::Closed>() : StateMachine::HandlerOf<Door, &Door::Open>();
    }

    StateMachine machine;
    std::vector<std::string> log;
};

TEST(StateMachineTest, ChangeLeavesThenEntersAndAnswersTheEntry)
{
    Door door;
    EXPECT_EQ(door.machine.Start(0), 10);
    EXPECT_EQ(door.machine.ChangeState(1), 20);
    int value = 0;
    EXPECT_EQ(door.machine.Call(5, &value), 25);
    EXPECT_EQ(door.machine.GetState(), 1);
    EXPECT_EQ(door.log, (std::vector<std::string>{"closed 0", "closed 2", "open 0", "open 5 arg"}));
}

TEST(StateMachineTest, ChangingToTheCurrentStateLeavesAndReentersIt)
{
    Door door;
    door.machine.Start(1);
    door.log.clear();
    EXPECT_EQ(door.machine.ChangeState(1), 20);
    EXPECT_EQ(door.log, (std::vector<std::string>{"open 2", "open 0"}));
}

}  // namespace
