#include <gtest/gtest.h>

#include "ai/AiTask.h"
#include "entity/character/AttackList.h"
#include "entity/character/TaskSlotPool.h"
#include "gameplay/AttackVolume.h"

namespace {

TEST(SharedRoutinesTest, ReleasingAReferenceNullsItAndOnlyTheLastFreesTheVolume)
{
    AttackVolumePool pool;
    AttackVolume* volume = pool.Create();
    ASSERT_NE(volume, nullptr);
    volume->AddRef();
    AttackVolume* first = volume;
    AttackVolume* second = volume;
    EXPECT_EQ(ReleaseAttackVolumeRef(first), 2);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(pool.GetLiveCount(), 1u) << "not the last reference";
    EXPECT_EQ(ReleaseAttackVolumeRef(second), 1);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(pool.GetLiveCount(), 0u) << "the last release frees it through its pool";
    AttackVolume* none = nullptr;
    EXPECT_EQ(ReleaseAttackVolumeRef(none), 0);
}

TEST(SharedRoutinesTest, TheAttackListReleasesItsVolumesOnceEach)
{
    AttackVolumePool pool;
    AttackVolume* kept = pool.Create();
    AttackVolume* dropped = pool.Create();
    {
        AttackList list;
        ASSERT_TRUE(list.Append(kept));
        ASSERT_TRUE(list.Append(dropped));
        dropped->Release();  // the list holds the only reference now
        kept->perTargetCount = 3;
        EXPECT_EQ(list.GetCount(), 2u);
        list.ReleaseAll();
        EXPECT_EQ(list.GetCount(), 0u);
        EXPECT_EQ(kept->perTargetCount, 0u) << "counts reset when the attacker lets go";
        EXPECT_EQ(pool.GetLiveCount(), 1u);
        ASSERT_TRUE(list.Append(kept));
        ASSERT_TRUE(list.Append(kept));
        EXPECT_EQ(kept->ReferenceCount(), 3);
        // The list's destruction (DestroyHitList) drops both of its references.
    }
    EXPECT_EQ(kept->ReferenceCount(), 1);
    kept->Release();
    EXPECT_EQ(pool.GetLiveCount(), 0u);
}

TEST(SharedRoutinesTest, TheTaskPoolHoldsThirtyTwoTasks)
{
    TaskSlotPool<AiTask> pool;
    AiTask* tasks[32] = {};
    for (uint32_t i = 0; i < 32; ++i) {
        tasks[i] = pool.Acquire(i, 100 + i, 7u);
        ASSERT_NE(tasks[i], nullptr) << i;
    }
    EXPECT_EQ(tasks[5]->GetTaskRow(), 5u);
    EXPECT_EQ(tasks[5]->GetTargetEntityId(), 105u);
    EXPECT_EQ(tasks[5]->GetParameter(), 7u);
    EXPECT_EQ(pool.GetUsedMask(), 0xFFFFFFFFu);
    EXPECT_EQ(pool.Acquire(99u, 0u, 0u), nullptr) << "the 33rd";
    EXPECT_EQ(pool.GetActiveCount(), 32u);
    EXPECT_EQ(pool.GetUsedMask(), 0xFFFFFFFFu) << "a refused acquire changes nothing";
    ASSERT_TRUE(pool.Release(tasks[3]));
    EXPECT_EQ(pool.GetActiveCount(), 31u);
    AiTask* again = pool.Acquire(40u, 0u, 0u);
    EXPECT_EQ(again, tasks[3]) << "the first free slot";
    EXPECT_EQ(pool.GetActive(31), again) << "appended to the active list";
    EXPECT_FALSE(pool.Release(nullptr));
}

}  // namespace
