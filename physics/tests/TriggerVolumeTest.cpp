#include "physics/TriggerVolumeSystem.h"

#include <gtest/gtest.h>

#include <vector>

#include "physics/AttachedCollisionObject.h"
#include "physics/TriggerSource.h"
#include "physics/TriggerVolume.h"
#include "platform/core/Result.h"

namespace {

class RecordingTriggerListener final : public TriggerVolumeListener {
public:
    void OnEntered(const TriggerEntry& entry) override { entered.push_back(entry.keyA); }
    void OnLeft(const TriggerEntry& entry) override { left.push_back(entry.keyA); }
    std::vector<uint32_t> entered;
    std::vector<uint32_t> left;
};

TriggerEntry EntryOf(uint32_t keyA, uint32_t keyB)
{
    TriggerEntry entry;
    entry.keyA = keyA;
    entry.keyB = keyB;
    return entry;
}

class TriggerVolumeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(system.Initialize()); }
    void TearDown() override
    {
        object->Release();
        other->Release();
        system.Shutdown();
    }

    TriggerVolumeSystem system;
    AttachedCollisionObject* object = new AttachedCollisionObject();
    AttachedCollisionObject* other = new AttachedCollisionObject();
};

TEST_F(TriggerVolumeTest, IdsSkipZeroWhenTheCounterWraps)
{
    system.SetIdCounters(0xFFFFFFFFu, 0xFFFFFFFEu);
    EXPECT_EQ(system.NextVolumeId(), 1u);
    EXPECT_EQ(system.NextVolumeId(), 2u);
    EXPECT_EQ(system.NextSourceId(), 0xFFFFFFFFu);
    EXPECT_EQ(system.NextSourceId(), 1u);
}

TEST_F(TriggerVolumeTest, VolumesAreListedUntilTheirLastReleaseReportsWhatTheyHeld)
{
    TriggerVolume* volume = system.CreateVolume(7, 0x02000001u);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(system.GetVolumeCount(), 1u);
    RecordingTriggerListener listener;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(volume->AddListener(&listener));
    }
    RecordingTriggerListener fifth;
    EXPECT_FALSE(volume->AddListener(&fifth));
    EXPECT_EQ(volume->GetListenerCount(), 4u);

    volume->SetWatchedObject(object);
    EXPECT_EQ(object->GetVolumeKind(), TriggerVolume::kLinkKind);
    EXPECT_EQ(object->Owner().linkTarget, volume);
    EXPECT_EQ(object->ReferenceCount(), 2);

    volume->BeginEntries();
    EXPECT_TRUE(volume->AppendEntry(EntryOf(3, 9)));
    volume->BeginEntries();
    EXPECT_EQ(volume->GetCurrentEntries().count, 0u);
    EXPECT_EQ(volume->GetPreviousEntries().count, 1u);
    EXPECT_TRUE(volume->AppendEntry(EntryOf(4, 9)));

    volume->Release();
    EXPECT_EQ(system.GetVolumeCount(), 0u);
    EXPECT_EQ(listener.left, (std::vector<uint32_t>{4, 4, 4, 4}));
    EXPECT_EQ(object->GetVolumeKind(), 0);
    EXPECT_EQ(object->ReferenceCount(), 1);
}

TEST_F(TriggerVolumeTest, AVolumeKeepsAtMostSixtyFourEntries)
{
    TriggerVolume* volume = system.CreateVolume(1, 1);
    for (uint32_t i = 0; i < TriggerEntryList::kCapacity; ++i) {
        EXPECT_TRUE(volume->AppendEntry(EntryOf(i + 1, 1)));
    }
    EXPECT_FALSE(volume->AppendEntry(EntryOf(100, 1)));
    EXPECT_EQ(volume->GetCurrentEntries().count, TriggerEntryList::kCapacity);
    EXPECT_EQ(volume->GetCurrentEntries().Find(EntryOf(100, 1)), nullptr);
    EXPECT_NE(volume->GetCurrentEntries().Find(EntryOf(64, 1)), nullptr);
    volume->Release();
}

TEST_F(TriggerVolumeTest, ANewWatchedObjectResetsTheOldOneUnlessAnotherVolumeTookIt)
{
    TriggerVolume* first = system.CreateVolume(1, 1);
    TriggerVolume* second = system.CreateVolume(2, 1);
    first->SetWatchedObject(object);
    first->SetWatchedObject(other);
    EXPECT_EQ(object->GetVolumeKind(), 0);
    EXPECT_EQ(object->Owner().linkTarget, nullptr);
    EXPECT_EQ(other->Owner().linkTarget, first);

    second->SetWatchedObject(other);
    first->SetWatchedObject(nullptr);
    EXPECT_EQ(other->GetVolumeKind(), TriggerVolume::kLinkKind);
    EXPECT_EQ(other->Owner().linkTarget, second);
    first->Release();
    second->Release();
    EXPECT_EQ(other->GetVolumeKind(), 0);
}

TEST_F(TriggerVolumeTest, SourcesLinkBodiesAndUnlinkThemAtTheirLastRelease)
{
    TriggerEntry entry = EntryOf(5, 0x02000003u);
    entry.flags = TriggerEntry::kConfirmed | TriggerEntry::kConfirmedBySweep;
    TriggerSource* source = system.CreateSource(entry);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(system.GetSourceCount(), 1u);
    EXPECT_EQ(source->GetId(), 5u);
    source->LinkBody(object);
    source->LinkBody(other);
    EXPECT_EQ(source->GetLinkedCount(), 2u);
    EXPECT_EQ(object->GetVolumeKind(), TriggerSource::kLinkKind);
    EXPECT_EQ(object->Owner().linkTarget, source);
    source->Release();
    EXPECT_EQ(system.GetSourceCount(), 0u);
    EXPECT_EQ(object->GetVolumeKind(), 0);
    EXPECT_EQ(other->Owner().linkTarget, nullptr);
    EXPECT_EQ(object->ReferenceCount(), 1);
}

TEST(TriggerVolumeSystemTest, WithoutPoolsNothingIsMadeAndTheFailureIsReported)
{
    TriggerVolumeSystem system;
    ASSERT_EQ(InitializeResultLog(), 0);
    EXPECT_EQ(system.CreateVolume(1, 1), nullptr);
    EXPECT_EQ(system.CreateSource(TriggerEntry{}), nullptr);
    EXPECT_EQ(GetFirstRecordedResult(), ResultCode(0x96020000));
    DestroyResultLog();
    EXPECT_EQ(system.GetVolumeCount(), 0u);
}

}  // namespace
