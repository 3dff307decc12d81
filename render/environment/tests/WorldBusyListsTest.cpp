#include "render/environment/WindSystem.h"
#include "render/environment/WorldBusyLists.h"
#include "render/environment/WorldBusyObject.h"
#include "render/scene/ForceFieldVolume.h"

#include <gtest/gtest.h>

namespace {

class BusyObject : public WorldBusyObject {
public:
    bool IsBusy() const override { return busy; }
    bool busy = false;
};

TEST(WorldBusyListsTest, MasksFollowTheBusyObjectsOfEachWorld)
{
    WorldBusyLists lists;
    BusyObject a;
    BusyObject b;
    BusyObject c;
    EXPECT_TRUE(RegisterWorldBusyObject(lists, 0, 4, &a));
    EXPECT_TRUE(RegisterWorldBusyObject(lists, 0, 1, &b));
    EXPECT_TRUE(RegisterWorldBusyObject(lists, 2, 3, &c));
    EXPECT_FALSE(RegisterWorldBusyObject(lists, 4, 1, &c)) << "no world 4";
    EXPECT_EQ(a.GetWorldId(), 0u);
    EXPECT_EQ(a.GetBusyKind(), 4u);
    a.busy = true;
    c.busy = true;
    lists.RebuildMasks();
    EXPECT_EQ(lists.GetBusyMask(0), 0x10u);
    EXPECT_EQ(lists.GetBusyMask(2), 0x8u);
    UnregisterWorldBusyObject(lists, &a);
    UnregisterWorldBusyObject(lists, &a);  // not in the list any more: nothing changes
    EXPECT_EQ(lists.Count(0), 1u);
    lists.RebuildMasks();
    EXPECT_EQ(lists.GetBusyMask(0), 0u);
}

TEST(WindSystemTest, RemovingAForceFieldMovesTheLastIntoItsPlace)
{
    WindSystem wind;
    ForceFieldVolume* volumes[3] = {new ForceFieldVolume(), new ForceFieldVolume(), new ForceFieldVolume()};
    for (ForceFieldVolume* volume : volumes)
        ASSERT_TRUE(volume->SetRegistered(wind.GetForceList(), true));
    EXPECT_EQ(wind.GetForceCount(), 3u);
    volumes[0]->SetWindSlot(7);
    wind.RemoveForceField(volumes[0]);
    EXPECT_EQ(volumes[0]->GetListIndex(), -1);
    EXPECT_EQ(volumes[0]->GetWindSlot(), -1);
    EXPECT_EQ(wind.GetForceCount(), 2u);
    EXPECT_EQ(wind.GetForceList().volumes[0], volumes[2]);
    EXPECT_EQ(volumes[2]->GetListIndex(), 0);
    wind.RemoveForceField(volumes[0]);  // not listed: nothing
    EXPECT_EQ(wind.GetForceCount(), 2u);
    volumes[0]->Release();
    // The upkeep takes out the volumes only the list still holds, from the last one down.
    volumes[2]->Release();
    wind.RemoveUnreferencedForceFields();
    EXPECT_EQ(wind.GetForceCount(), 1u);
    EXPECT_EQ(wind.GetForceList().volumes[0], volumes[1]);
    EXPECT_EQ(volumes[1]->GetListIndex(), 0);
    volumes[1]->Release();
    wind.RemoveUnreferencedForceFields();
    EXPECT_EQ(wind.GetForceCount(), 0u);
}

}  // namespace
