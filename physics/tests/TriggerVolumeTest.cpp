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

namespace {

std::vector<uint32_t> g_events;

void RecordEvent(uint32_t eventId, const TriggerEntry& entry, uint32_t owner)
{
    g_events.push_back(eventId * 1000 + entry.keyA);
    EXPECT_EQ(owner, 42u);
}

TriggerEntry Confirmed(uint32_t keyA, uint32_t flags = TriggerEntry::kConfirmed)
{
    TriggerEntry entry = EntryOf(keyA, 1);
    entry.flags = flags;
    return entry;
}

TEST(TriggerVolumeCompare, ThePlayersVolumeReportsEntriesAndExitsAndSweptPassesInOneFrame)
{
    g_events.clear();
    SetTriggerEventSink(&RecordEvent);
    RecordingTriggerListener listener;
    auto* volume = new TriggerVolume(1, 42, nullptr);
    volume->AddListener(&listener);

    // Frame 1: three sources overlap.
    volume->BeginEntries();
    for (uint32_t key : {1u, 2u, 3u})
        volume->AppendEntry(Confirmed(key));
    volume->Compare(true);
    EXPECT_EQ(listener.entered, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(g_events, (std::vector<uint32_t>{300001, 304001, 300002, 304002, 300003, 304003}));

    // Frame 2: the same three (no reports), frame 3: only source 3 is left and source 9 was
    // passed through by the sweep alone.
    g_events.clear();
    volume->BeginEntries();
    for (uint32_t key : {1u, 2u, 3u})
        volume->AppendEntry(Confirmed(key));
    volume->Compare(true);
    EXPECT_TRUE(g_events.empty());
    volume->BeginEntries();
    volume->AppendEntry(Confirmed(3));
    volume->AppendSweptEntry(Confirmed(9, TriggerEntry::kConfirmed | TriggerEntry::kConfirmedBySweep));
    volume->Compare(true);
    EXPECT_EQ(g_events, (std::vector<uint32_t>{300009, 304009, 301009, 305009, 301001, 305001, 301002, 305002}));
    EXPECT_EQ(listener.left, (std::vector<uint32_t>{9, 1, 2}));

    // An unconfirmed entry new this frame is dropped; a skipped comparison reports nothing.
    g_events.clear();
    volume->BeginEntries();
    volume->AppendEntry(Confirmed(3));
    volume->AppendEntry(Confirmed(5, 0));
    volume->Compare(false);
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(volume->GetCurrentEntries().count, 1u);
    volume->flags |= TriggerVolume::kSkipNextComparison;
    volume->BeginEntries();
    volume->Compare(false);
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(volume->flags & TriggerVolume::kSkipNextComparison, 0u);

    // Destroying the volume reports what it holds as left (source 3 is still current).
    volume->BeginEntries();
    volume->AppendEntry(Confirmed(3));
    volume->Compare(false);
    g_events.clear();
    volume->Release();
    EXPECT_EQ(g_events, (std::vector<uint32_t>{301003}));
    SetTriggerEventSink(nullptr);
}

}  // namespace
