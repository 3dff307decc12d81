#include "entity/util/StateMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An owner of three states whose handlers log "state:event"; state 1 jumps on to state 2 when it
// is entered with the jump mark set.
struct Lamp {
    SimpleStateMachine machine;
    std::vector<std::string> log;
    bool jumpOnEnter = false;

    static void Handle(void* owner, int32_t state, int32_t event)
    {
        Lamp* lamp = static_cast<Lamp*>(owner);
        lamp->log.push_back(std::to_string(state) + ":" + std::to_string(event));
        if (state == 1 && event == StateMachine::kEventEnter && lamp->jumpOnEnter) {
            lamp->jumpOnEnter = false;
            lamp->machine.ChangeState(2);
            lamp->log.push_back("after jump in " + std::to_string(lamp->machine.GetState()));
        }
    }
    static void Off(void* owner, int32_t event, void*) { Handle(owner, 0, event); }
    static void On(void* owner, int32_t event, void*) { Handle(owner, 1, event); }
    static void Blink(void* owner, int32_t event, void*) { Handle(owner, 2, event); }
    static SimpleStateMachine::Handler Lookup(int32_t state)
    {
        static constexpr SimpleStateMachine::Handler kTable[] = {&Off, &On, &Blink};
        return kTable[state];
    }
};

TEST(SimpleStateMachineTest, StartEntersStateZeroWithoutALeave)
{
    Lamp lamp;
    lamp.machine.Send(1, nullptr);  // before Start: nobody hears it
    lamp.machine.Start(&lamp, &Lamp::Lookup);
    EXPECT_EQ(lamp.machine.GetState(), 0);
    EXPECT_EQ(lamp.machine.GetOwner(), &lamp);
    EXPECT_EQ(lamp.log, (std::vector<std::string>{"0:0"}));
}

TEST(SimpleStateMachineTest, ChangesToTheSameOrAnotherState)
{
    struct Case {
        const char* name;
        bool ifDifferent;
        int32_t target;
        std::vector<std::string> log;
        int32_t state;
    };
    const Case cases[] = {
        {"change to another", false, 1, {"0:2", "1:0"}, 1},
        {"change to the current state re-enters it", false, 0, {"0:2", "0:0"}, 0},
        {"if-different to another", true, 2, {"0:2", "2:0"}, 2},
        {"if-different to the current state calls nothing", true, 0, {}, 0},
    };
    for (const Case& c : cases) {
        Lamp lamp;
        lamp.machine.Start(&lamp, &Lamp::Lookup);
        lamp.log.clear();
        if (c.ifDifferent) {
            lamp.machine.ChangeStateIfDifferent(c.target);
        } else {
            lamp.machine.ChangeState(c.target);
        }
        EXPECT_EQ(lamp.log, c.log) << c.name;
        EXPECT_EQ(lamp.machine.GetState(), c.state) << c.name;
    }
}

TEST(SimpleStateMachineTest, UpdatesAndCommandsGoToTheCurrentHandler)
{
    Lamp lamp;
    lamp.machine.Start(&lamp, &Lamp::Lookup);
    lamp.machine.ChangeState(2);
    lamp.log.clear();
    lamp.machine.Send(StateMachine::kEventUpdate, nullptr);
    lamp.machine.Send(StateMachine::kEventFirstCommand + 4, nullptr);
    EXPECT_EQ(lamp.log, (std::vector<std::string>{"2:1", "2:7"}));
}

TEST(SimpleStateMachineTest, AChangeMadeWhileEnteringCompletesBeforeTheOuterChangeReturns)
{
    Lamp lamp;
    lamp.machine.Start(&lamp, &Lamp::Lookup);
    lamp.jumpOnEnter = true;
    lamp.log.clear();
    lamp.machine.ChangeState(1);
    EXPECT_EQ(lamp.log, (std::vector<std::string>{"0:2", "1:0", "1:2", "2:0", "after jump in 2"}));
    EXPECT_EQ(lamp.machine.GetState(), 2);
}

}  // namespace
