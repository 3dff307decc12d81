#include "entity/core/EffectComponent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "entity/core/Component.h"
#include "entity/core/Entity.h"
#include "vfx/EffectInstance.h"
#include "vfx/EffectPresetSystem.h"
#include "vfx/EffectPresetTable.h"

namespace {

// Builds a preset resource block: header, 32-byte entries, then per entry two 8-byte text
// references and the texts.
class PresetBlock {
public:
    struct Entry {
        int32_t id;
        uint64_t flags;
        std::string effect;
        std::string sound;
    };

    std::vector<uint8_t> Build(const std::vector<Entry>& entries) const
    {
        std::vector<uint8_t> bytes(8 + entries.size() * 32, 0);
        Put32(bytes, 0, 8);
        Put32(bytes, 4, static_cast<int32_t>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            const size_t at = 8 + i * 32;
            Put32(bytes, at, entries[i].id);
            std::memcpy(&bytes[at + 16], &entries[i].flags, 8);
            Put32(bytes, at + 8, static_cast<int32_t>(AppendText(bytes, entries[i].effect) - at));
            Put32(bytes, at + 24, static_cast<int32_t>(AppendText(bytes, entries[i].sound) - at));
        }
        return bytes;
    }
    static void Put32(std::vector<uint8_t>& bytes, size_t at, int32_t value) { std::memcpy(&bytes[at], &value, 4); }

private:
    // Appends a text reference followed by its text; returns the reference's offset.
    static size_t AppendText(std::vector<uint8_t>& bytes, const std::string& text)
    {
        const size_t reference = bytes.size();
        bytes.resize(bytes.size() + 8, 0);
        Put32(bytes, reference + 4, 8);
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return reference;
    }
};

class EffectFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_effectPresetSystem = &presets;
        entity = std::make_unique<Entity>(EntityId(0x01000001u), 0x01000000u, nullptr);
        effects.SetEntity(entity.get());
    }
    void TearDown() override
    {
        effects.Shutdown(entity.get());
        for (EffectPresetResource* resource : resources) {
            resource->Release();
        }
        presets.Shutdown();
        g_effectPresetSystem = nullptr;
    }
    EffectPresetResource* Resource(const std::vector<PresetBlock::Entry>& entries)
    {
        blocks.push_back(PresetBlock().Build(entries));
        resources.push_back(new EffectPresetResource(blocks.back().data(), blocks.back().size()));
        return resources.back();
    }

    EffectPresetSystem presets;
    std::unique_ptr<Entity> entity;
    EffectComponent effects;
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<EffectPresetResource*> resources;
};

using EffectPresetTest = EffectFixture;
using EffectComponentTest = EffectFixture;

TEST_F(EffectPresetTest, TheEntitysTableComesBeforeTheGlobalOne)
{
    presets.GetGlobalTable()->AddResource(Resource({{1179, 0, "global.eff", ""}, {7, 0, "only.eff", ""}}));
    ASSERT_TRUE(effects.LoadEffectTable(Resource({{1179, 0, "own.eff", "own.snd"}})));
    ASSERT_NE(effects.FindPreset(1179), nullptr);
    EXPECT_STREQ(effects.FindPreset(1179)->effectPath, "own.eff");
    EXPECT_STREQ(effects.FindPreset(1179)->soundPath, "own.snd");
    EXPECT_STREQ(effects.FindPreset(7)->effectPath, "only.eff");
    EXPECT_EQ(effects.FindPreset(8), nullptr);
    EXPECT_EQ(effects.PlayEffect(8), nullptr) << "a missing preset gives null";
}

TEST_F(EffectPresetTest, LowerSlotsWinAndFlaggedEntriesAreListed)
{
    EffectPresetTable* table = presets.CreateTable();
    EffectPresetResource* first = Resource({{5, EffectPresetEntry::kEffectFlag, "a.eff", ""}, {6, 0x4, "b.eff", ""}});
    EffectPresetResource* second = Resource({{5, 0x8, "c.eff", ""}});
    table->AddResource(first);
    table->AddResource(second);
    EXPECT_STREQ(table->FindEntry(5)->effectPath, "a.eff");
    EXPECT_EQ(table->GetListedCount(), 2u) << "bit 36 alone is not listed";
    EXPECT_STREQ(table->FindListedEntry(0x8)->effectPath, "c.eff");
    table->RemoveResource(first);
    EXPECT_STREQ(table->FindEntry(5)->effectPath, "c.eff");
    EXPECT_EQ(table->GetListedCount(), 1u);
    table->Release();
}

TEST_F(EffectPresetTest, EntriesWhosePathsLeaveTheBlockAreSkipped)
{
    std::vector<uint8_t> bytes = PresetBlock().Build({{1, 0, "good.eff", ""}, {2, 0, "bad.eff", ""}, {3, 0, "cut", ""}});
    PresetBlock::Put32(bytes, 8 + 32 + 8, 0x7ffffff0);          // entry 2: reference far past the end
    PresetBlock::Put32(bytes, 8 + 64 + 24, -1000);               // entry 3: sound reference before the block
    auto* resource = new EffectPresetResource(bytes.data(), bytes.size());
    ASSERT_EQ(resource->GetEntries().size(), 1u);
    EXPECT_EQ(resource->GetEntries()[0].id, 1);
    EXPECT_EQ(resource->GetSkippedCount(), 2u);
    std::vector<uint8_t> unterminated = PresetBlock().Build({{4, 0, "x", ""}});
    unterminated.pop_back();  // the last text loses its terminator
    auto* open = new EffectPresetResource(unterminated.data(), unterminated.size());
    EXPECT_TRUE(open->GetEntries().empty());
    std::vector<uint8_t> header = {8, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f};
    auto* huge = new EffectPresetResource(header.data(), header.size());
    EXPECT_TRUE(huge->GetEntries().empty()) << "a count past the block has no entries";
    resource->Release();
    open->Release();
    huge->Release();
}

TEST_F(EffectComponentTest, KeptEffectsAreStoppedOnTheSecondSweepWithoutARefresh)
{
    auto* instance = new EffectInstance();
    instance->Start(0);
    EXPECT_TRUE(effects.KeepNamedEffect("aura", instance, 0, 0));
    EXPECT_FALSE(effects.KeepNamedEffect("aura", instance, 0, 0));
    effects.SweepKeptEffectsPhase();
    EXPECT_FALSE(instance->IsStopped()) << "fresh on the first sweep";
    EffectInstance* taken = effects.TakeNamedEffect("aura");
    ASSERT_EQ(taken, instance);
    EXPECT_TRUE(effects.KeepNamedEffect("aura", taken, 0, 0));
    taken->Release();
    effects.SweepKeptEffectsPhase();
    EXPECT_FALSE(instance->IsStopped()) << "refreshed before the sweep";
    effects.SweepKeptEffectsPhase();
    EXPECT_TRUE(instance->IsStopped()) << "the second sweep without a refresh stops it";
    EXPECT_EQ(effects.GetKeptCount(), 0u);
    instance->Release();
    EXPECT_EQ(EffectComponent::HashName(""), 0x811c9dc5u);
    EXPECT_EQ(EffectComponent::HashName("a"), (0x811c9dc5u * 16777619u) ^ 'a');
}

TEST_F(EffectComponentTest, StateBitsHideEffectsExceptBitsOneTwoAndNine)
{
    auto* instance = new EffectInstance();
    effects.AddOwnedEffect(instance);
    effects.OnEntityStateBit(EntityStateChange{1, 0, 0});
    EXPECT_TRUE(instance->IsShown());
    effects.OnEntityStateBit(EntityStateChange{3, 0, 0});
    EXPECT_FALSE(instance->IsShown());
    effects.OnEntityStateBit(EntityStateChange{3, 1, 0});
    EXPECT_TRUE(instance->IsShown());
    effects.RemoveOwnedEffect(instance);
    instance->Release();
}

TEST_F(EffectComponentTest, FollowersThatStopPlayingAreDropped)
{
    auto* instance = new EffectInstance();
    instance->Start(0);
    int calls = 0;
    effects.AddFollower(instance, [](void* context, EffectComponent&, EffectInstance&) { ++*static_cast<int*>(context); },
                        &calls);
    EXPECT_EQ(calls, 1);
    effects.UpdateFollowersPhase();
    EXPECT_EQ(calls, 2);
    instance->Stop();
    effects.UpdateFollowersPhase();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(effects.GetFollowerCount(), 0u);
    instance->Release();
}

TEST_F(EffectComponentTest, SetIdZeroDoesNothingAndNoSetRunsWithoutItsTable)
{
    effects.StartEffectSet(0, false);
    EXPECT_FALSE(effects.IsEffectSetRunning(0));
    effects.StartEffectSet(5, true);
    EXPECT_FALSE(effects.IsEffectSetRunning(5));
    EXPECT_EQ(effects.GetEffectSetEntryCount(5), 0u);
}

}  // namespace

#include "data/resource/Resource.h"
#include "entity/core/ComponentTypeTable.h"
#include "entity/core/LocatorComponentManager.h"
#include "tools/content/TestTableSet.h"
#include "vfx/EffectManager.h"
#include "data/resource/ResourceManager.h"

namespace {

// An effect manager with a loaded effect resource, so that instances are made through the
// component and listed by the manager.
class EffectManagerFixture : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        g_effectManager = &manager;
        resource.SetLoadState(Resource::kLoadFinished);
        resource.SetResultState(Resource::kResultLoaded);
    }
    void TearDown() override
    {
        EffectFixture::TearDown();
        for (EffectInstance* instance : made) {
            instance->Release();
        }
        g_effectManager = nullptr;
    }
    EffectInstance* Make(uint32_t followed, uint64_t flags = 0)
    {
        EffectInstance* instance = effects.StartEffectInstance(&resource, nullptr, -1.0f, 0, 0);
        instance->Start(0);
        instance->SetFollowEntity(followed, 3);
        instance->flags |= flags;
        made.push_back(instance);
        return instance;
    }

    EffectManager manager;
    ::Resource resource;
    std::vector<EffectInstance*> made;
};

using EffectStopAllTest = EffectManagerFixture;

TEST_F(EffectStopAllTest, StopsWhatFollowsTheEntityAndFollowersOfOthersButNotSurvivors)
{
    const uint32_t self = entity->GetId();
    EffectInstance* following = Make(self);
    EffectInstance* survivor = Make(self, EffectInstance::kSurvivesStopAll);
    EffectInstance* followerOfOther = Make(0x01000077u);
    EffectInstance* unrelated = Make(0x01000078u);
    auto noop = [](void*, EffectComponent&, EffectInstance&) {};
    effects.AddFollower(following, noop, nullptr);
    effects.AddFollower(followerOfOther, noop, nullptr);
    effects.StopAllEffects(true);
    EXPECT_TRUE(following->IsStopped());
    EXPECT_FALSE(survivor->IsStopped());
    EXPECT_TRUE(followerOfOther->IsStopped()) << "a follower that follows another entity";
    EXPECT_FALSE(unrelated->IsStopped());
}

TEST_F(EffectStopAllTest, WithoutImmediateTheEffectsDieOutThroughGroupZero)
{
    EffectInstance* following = Make(entity->GetId());
    effects.StopAllEffects(false);
    EXPECT_FALSE(following->IsStopped());
    EXPECT_TRUE(following->IsGroupDisabled(0));
    EXPECT_FALSE(following->IsGroupDisabled(1));
}

// Effect sets of data table 342 playing presets of the global table, whose effect file and a
// preset file of the entity's own are loaded from memory.
class EffectSetTest : public EffectManagerFixture {
protected:
    void SetUp() override
    {
        EffectManagerFixture::SetUp();
        ASSERT_TRUE(tables.Open({342}));
        file = ResourceManager::Get()->LoadFromMemory("fx/p.eff", effectBytes, sizeof(effectBytes));
        ASSERT_NE(file, nullptr);
        std::vector<PresetBlock::Entry> entries;
        for (int32_t id = 1; id <= 12; ++id) {
            entries.push_back({id, 0, "fx/p.eff", ""});
        }
        ASSERT_TRUE(presets.GetGlobalTable()->AddResource(Resource(entries)));
        TableWriter writer(2);
        for (uint32_t set = 1; set <= 9; ++set) {
            writer.AddRow({set, 0}, TableWriter::Record({set, set}));
        }
        for (uint32_t n = 0; n < 10; ++n) {
            writer.AddRow({20, n}, TableWriter::Record({20, n + 1}));
        }
        ASSERT_TRUE(tables.Fill(342, writer));
    }
    void TearDown() override
    {
        EffectManagerFixture::TearDown();
        if (file != nullptr) {
            file->Release();
        }
    }

    const uint8_t effectBytes[16] = {1};
    ::Resource* file = nullptr;
    TestTableSet tables;
};

TEST_F(EffectSetTest, EightSetsOfEightEntriesRunAndAnIdleOnlyStartLeavesARunningSet)
{
    for (uint32_t set = 1; set <= 8; ++set) {
        effects.StartEffectSet(set, false);
        EXPECT_TRUE(effects.IsEffectSetRunning(set)) << set;
    }
    effects.StartEffectSet(9, false);
    EXPECT_FALSE(effects.IsEffectSetRunning(9)) << "a ninth set has no slot";
    effects.StartEffectSet(1, true);
    EXPECT_EQ(effects.GetEffectSetEntryCount(1), 1u) << "an idle-only start leaves a running set alone";
    effects.StartEffectSet(1, false);
    EXPECT_EQ(effects.GetEffectSetEntryCount(1), 2u) << "a plain start plays its presets again";

    effects.StopEffectSet(8);
    effects.UpdateEffectSetsPhase();
    EXPECT_FALSE(effects.IsEffectSetRunning(8));
    EXPECT_TRUE(effects.IsEffectSetRunning(7));
    effects.StartEffectSet(20, false);
    EXPECT_EQ(effects.GetEffectSetEntryCount(20), 8u) << "ten rows, eight entries";
}

TEST_F(EffectSetTest, StoppingAllSetsEndsEveryRunningSet)
{
    effects.StopAllEffectSets();  // no sets made yet: nothing to stop
    for (uint32_t set : {2u, 5u, 20u}) {
        effects.StartEffectSet(set, false);
    }
    effects.StopAllEffectSets();
    effects.UpdateEffectSetsPhase();
    for (uint32_t set : {2u, 5u, 20u}) {
        EXPECT_FALSE(effects.IsEffectSetRunning(set)) << set;
    }
    effects.StartEffectSet(5, true);
    EXPECT_TRUE(effects.IsEffectSetRunning(5)) << "a stopped set may start again";
}

TEST_F(EffectSetTest, PresetsPlayThroughARequestAndAPresetFileJoinsTheEntitysTable)
{
    EffectInstance* preset = effects.PlayPreset(3);
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->spawnExtra, 1) << "presets are played through a request";
    preset->Release();
    EXPECT_EQ(effects.PlayPreset(404), nullptr);

    const std::vector<uint8_t> own = PresetBlock().Build({{404, 0, "fx/p.eff", ""}});
    ::Resource* ownFile = ResourceManager::Get()->LoadFromMemory("fx/own.pre", own.data(), own.size());
    ASSERT_NE(ownFile, nullptr);
    EXPECT_TRUE(effects.LoadEffectTable("fx/own.pre"));
    EXPECT_FALSE(effects.LoadEffectTable("fx/none.pre")) << "a file that has not loaded adds nothing";
    EffectInstance* entitys = effects.PlayPreset(404);
    EXPECT_NE(entitys, nullptr);
    if (entitys != nullptr) {
        entitys->Release();
    }
    ownFile->Release();
}

// A follower without a callback is bound to the entity's locators, now and at every follower
// phase.
class EffectLocatorTest : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        tables.Open({213});
        TableWriter writer(1);
        for (uint32_t id = 1000; id < 1100; ++id) {
            writer.AddRow({id}, TableWriter::Record({id, 0, 0, 0}));
        }
        tables.Fill(213, writer);
        ASSERT_TRUE(locatorManager.Initialize());
        locators = static_cast<LocatorComponent*>(locatorManager.CreateComponent(entity->GetId()));
        locators->SetEntity(entity.get());
        locators->Initialize(ComponentBuildContext{entity.get(), nullptr, nullptr});
        locators->flags |= LocatorComponent::kNoCarriedSearch;
        effects.SetLocatorComponent(locators);
    }
    void TearDown() override
    {
        EffectFixture::TearDown();
        locatorManager.Release();
    }
    static EffectInstance::TargetParameter Parameter(uint8_t kind, int32_t id, const char* name)
    {
        EffectInstance::TargetParameter parameter;
        parameter.kind = kind;
        parameter.locatorId = id;
        std::strncpy(parameter.name, name, sizeof(parameter.name) - 1);
        return parameter;
    }

    TestTableSet tables;
    LocatorComponentManager locatorManager{kComponentTypeTable[40]};
    LocatorComponent* locators = nullptr;
};

TEST_F(EffectLocatorTest, LocatorBoundParametersTakeTheirLocatorAfterTheLocalTransform)
{
    ASSERT_TRUE(locators->GetSet().Add(1011, nullptr, nullptr, Vector3{1, 2, 3}, Vector3{}));
    ASSERT_TRUE(locators->GetSet().Add(1001, nullptr, nullptr, Vector3{5, 0, 0}, Vector3{}));
    auto* instance = new EffectInstance();
    instance->Start(0);
    EffectInstance::TargetParameter local = Parameter(0, 1050, "Hand");
    local.hasLocal = true;
    local.local.SetTranslation(Vector3{0, 0, 10});
    instance->AddTargetParameter(local);                                  // remapped to 1011
    instance->AddTargetParameter(Parameter(1, 1011, "NotBound"));         // kind 1: skipped
    instance->AddTargetParameter(Parameter(0, 1001, "TargetNumber"));     // remapped to 1: skipped
    instance->AddTargetParameter(Parameter(0, 1099, "Missing"));          // no such locator
    instance->AddTargetParameter(Parameter(0, 1001, "Plain"));
    instance->SetTargetRemap(1050, 1011);
    effects.AddFollower(instance, nullptr, nullptr);
    instance->SetTargetRemap(1001, 1);
    Matrix44 transform;
    ASSERT_TRUE(instance->GetTargetTransform(0, &transform, nullptr));
    EXPECT_FLOAT_EQ(transform.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(transform.m[3][2], 13.0f) << "local x locator";
    EXPECT_FALSE(instance->GetTargetTransform(1, &transform, nullptr));
    EXPECT_TRUE(instance->GetTargetTransform(2, &transform, nullptr)) << "bound before the remap to 1";
    EXPECT_FALSE(instance->GetTargetTransform(3, &transform, nullptr));
    ASSERT_TRUE(instance->GetTargetTransform(4, &transform, nullptr));
    EXPECT_FLOAT_EQ(transform.m[3][0], 5.0f);

    auto* fresh = new EffectInstance();
    fresh->Start(0);
    fresh->AddTargetParameter(Parameter(0, 1001, "TargetNumber"));
    fresh->SetTargetRemap(1001, 1);
    effects.AddFollower(fresh, nullptr, nullptr);
    EXPECT_FALSE(fresh->GetTargetTransform(0, &transform, nullptr)) << "TargetNumber on locator 1 is left alone";
    effects.UpdateFollowersPhase();
    EXPECT_EQ(effects.GetFollowerCount(), 2u);
    instance->Release();
    fresh->Release();
}

TEST_F(EffectLocatorTest, TheCharacterColourReachesFollowersWithoutTheirOwnColour)
{
    EffectComponent::EntityHooks hooks;
    hooks.characterColour = [](const Entity&, uint32_t* rgba) {
        *rgba = 0x11223344u;
        return true;
    };
    EffectComponent::SetEntityHooks(hooks);
    auto* plain = new EffectInstance();
    auto* own = new EffectInstance();
    own->flags |= EffectInstance::kOwnColour;
    plain->Start(0);
    own->Start(0);
    effects.AddFollower(plain, nullptr, nullptr);
    effects.AddFollower(own, nullptr, nullptr);
    EffectComponent::SetEntityHooks({});
    EXPECT_EQ(plain->GetColor(), 0x11223344u);
    EXPECT_EQ(own->GetColor(), 0xffffffffu);
    plain->Release();
    own->Release();
}

}  // namespace
