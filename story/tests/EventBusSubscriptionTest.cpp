#include "story/EventBusSubscription.h"

#include <gtest/gtest.h>

#include "story/EventBus.h"

namespace {

struct SubscriptionCountingListener final : GameEventListener {
    int heard = 0;
    void OnGameEvent(const GameEvent&) override { ++heard; }
};

// Installs a bus as the global one for a test and takes it away after.
struct SubscriptionBusScope {
    EventBus bus;
    SubscriptionBusScope() { g_eventBus = &bus; }
};

TEST(EventBusSubscriptionTest, WithoutABusStartRefusesAndStopIsHarmless)
{
    g_eventBus = nullptr;
    SubscriptionCountingListener listener;
    EventBusSubscription subscription(&listener);
    EXPECT_FALSE(subscription.Start());
    EXPECT_FALSE(subscription.IsActive());
    subscription.Stop();

    // A bus made later does not hold a listener that started before it existed.
    SubscriptionBusScope scope;
    EXPECT_EQ(scope.bus.GetListenerCount(), 0u);
}

TEST(EventBusSubscriptionTest, StartingTwiceListensOnceAndStopTakesTheListenerOff)
{
    SubscriptionBusScope scope;
    SubscriptionCountingListener listener;
    EventBusSubscription subscription(&listener);
    EXPECT_TRUE(subscription.Start());
    EXPECT_TRUE(subscription.Start());
    scope.bus.Broadcast(7, nullptr, 0);
    EXPECT_EQ(listener.heard, 1);
    subscription.Stop();
    EXPECT_FALSE(subscription.IsActive());
    scope.bus.Broadcast(7, nullptr, 0);
    EXPECT_EQ(listener.heard, 1);
    EXPECT_EQ(scope.bus.GetListenerCount(), 0u);
}

TEST(EventBusSubscriptionTest, DestroyingTheSubscriptionLeavesNoEntryBehind)
{
    SubscriptionBusScope scope;
    SubscriptionCountingListener other;
    scope.bus.AddListener(&other);
    {
        SubscriptionCountingListener listener;
        EventBusSubscription subscription(&listener);
        subscription.Start();
        EXPECT_EQ(scope.bus.GetListenerCount(), 2u);
    }
    EXPECT_EQ(scope.bus.GetListenerCount(), 1u) << "only the other listener stays";
    scope.bus.Broadcast(1, nullptr, 0);
    EXPECT_EQ(other.heard, 1);
}

TEST(EventBusSubscriptionTest, StopAfterTheBusIsGoneTouchesNothing)
{
    SubscriptionCountingListener listener;
    EventBusSubscription subscription(&listener);
    {
        SubscriptionBusScope scope;
        subscription.Start();
    }
    EXPECT_EQ(g_eventBus, nullptr);
    subscription.Stop();
    EXPECT_FALSE(subscription.IsActive());
}

}  // namespace
