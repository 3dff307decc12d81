#include "game/app/TriggerVolumeBindings.h"

#include "physics/TriggerVolume.h"
#include "story/EventBus.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TriggerBindingEvents final : GameEventListener {
    void OnGameEvent(const GameEvent& event) override { events.push_back(event); }
    std::vector<GameEvent> events;
};

TEST(TriggerVolumeBindingsTest, VolumeReportsReachTheEventBusWithTheirArguments)
{
    g_eventBus = CreateWorldObject<EventBus>();
    ASSERT_NE(g_eventBus, nullptr);
    TriggerBindingEvents heard;
    g_eventBus->AddListener(&heard);
    TriggerVolumeBindings::Install();

    auto* volume = new TriggerVolume(1, 42, nullptr);
    TriggerEntry entry;
    entry.keyA = 3;
    entry.parameter1 = 43;
    entry.parameter3 = 8;
    entry.keyB = 77;
    entry.entityId = 500;
    entry.flags = TriggerEntry::kConfirmed;
    volume->BeginEntries();
    volume->AppendEntry(entry);
    volume->Compare(true);
    ASSERT_EQ(heard.events.size(), 2u);
    const GameEvent& entered = heard.events[0];
    EXPECT_EQ(entered.GetEventId(), 300u);
    EXPECT_EQ(entered.GetParam(1), 43);
    EXPECT_EQ(entered.GetParam(2), 42) << "the volume's owner";
    EXPECT_EQ(entered.GetParam(3), 8);
    EXPECT_EQ(entered.GetParam(4), 77);
    EXPECT_EQ(entered.Find(GameEvent::kKindEntityId), 500u);
    EXPECT_EQ(heard.events[1].GetEventId(), 304u) << "the player's volume adds its own event";
    volume->Release();
    ASSERT_EQ(heard.events.size(), 3u);
    EXPECT_EQ(heard.events[2].GetEventId(), 301u);

    // Without entities every owner reads as missing: no row, not the player.
    const TriggerOwnerState owner = QueryTriggerOwner(42);
    EXPECT_FALSE(owner.exists);
    EXPECT_FALSE(owner.player);

    TriggerVolumeBindings::Uninstall();
    volume = new TriggerVolume(2, 42, nullptr);
    volume->BeginEntries();
    volume->AppendEntry(entry);
    volume->Compare(false);
    volume->Release();
    EXPECT_EQ(heard.events.size(), 3u) << "uninstalled: the bus hears nothing more";
    g_eventBus->RemoveListener(&heard);
    DestroyWorldObject(g_eventBus);
}

}  // namespace
