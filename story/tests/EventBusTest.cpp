#include "story/EventBus.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RecordingListener final : GameEventListener {
    std::vector<uint32_t> ids;
    EventBus* bus = nullptr;
    GameEventListener* removeOnHear = nullptr;
    void OnGameEvent(const GameEvent& event) override
    {
        ids.push_back(event.GetEventId());
        if (removeOnHear != nullptr) {
            bus->RemoveListener(removeOnHear);
        }
    }
};

TEST(EventBusTest, ListenersHearEventsInOrderAndRemovalTakesEveryEntry)
{
    EventBus bus;
    RecordingListener a, b;
    bus.AddListener(&a);
    bus.AddListener(&b);
    bus.AddListener(&a);
    EXPECT_EQ(bus.GetListenerCount(), 3u);
    const GameEventArgument arguments[] = {{5, 42}, {6, 7}};
    bus.Broadcast(2019, arguments, 2);
    EXPECT_EQ(a.ids, (std::vector<uint32_t>{2019, 2019}));
    EXPECT_EQ(b.ids, (std::vector<uint32_t>{2019}));
    bus.RemoveListener(&a);
    EXPECT_EQ(bus.GetListenerCount(), 1u) << "both entries of a go";
    bus.Broadcast(300, nullptr, 0);
    EXPECT_EQ(a.ids.size(), 2u);
    EXPECT_EQ(b.ids.back(), 300u);
}

TEST(EventBusTest, AListenerRemovedDuringABroadcastHearsNothingMore)
{
    EventBus bus;
    RecordingListener first, second;
    first.bus = &bus;
    first.removeOnHear = &second;
    bus.AddListener(&first);
    bus.AddListener(&second);
    bus.Broadcast(1, nullptr, 0);
    EXPECT_TRUE(second.ids.empty());
    EXPECT_EQ(bus.GetListenerCount(), 1u);
}

TEST(EventBusTest, EventArgumentsByKind)
{
    GameEvent event;
    event.Add(GameEvent::kKindEventId, 301);
    event.Add(2, 11);
    event.Add(5, 44);
    event.Add(GameEvent::kKindEntityId, 0x01000002);
    EXPECT_EQ(event.GetEventId(), 301u);
    EXPECT_EQ(event.GetParam1(), 11);
    EXPECT_EQ(event.GetParam4(), 44);
    EXPECT_EQ(event.Find(GameEvent::kKindEntityId), 0x01000002u);
    EXPECT_EQ(event.Find(7, 99), 99u);
}

}  // namespace
