#include "story/ClipEffectPlayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tools/content/ClipEffectBlockWriter.h"
#include "vfx/EffectInstance.h"

namespace {

// Makes instances and remembers what it was asked.
class TestClipHost final : public ClipEffectHost {
public:
    EffectInstance* CreateInstance(const ClipSpawnRequest& request) override
    {
        paths.emplace_back(request.resourcePath);
        names.emplace_back(request.effectName);
        modes.push_back(request.description->mode);
        if (refuse)
            return nullptr;
        auto* instance = new EffectInstance();
        instance->SetHasTargetSlots(targetSlots);
        made.push_back(instance);
        instance->AddRef();  // the test's own reference, to look at it afterwards
        return instance;
    }
    void BindTargetProvider(EffectInstance&, void* provider, uint32_t index) override { bound.emplace_back(provider, index); }
    bool IsOwnerBusy(uint32_t) override { return busy; }

    ~TestClipHost() override
    {
        for (EffectInstance* instance : made)
            instance->Release();
    }

    bool refuse = false;
    bool targetSlots = true;
    bool busy = false;
    std::vector<std::string> paths;
    std::vector<std::string> names;
    std::vector<uint32_t> modes;
    std::vector<EffectInstance*> made;
    std::vector<std::pair<void*, uint32_t>> bound;
};

// Two parameter entries (the second disabled), a colour and a float setting, both texts, groups
// 36/37/38 = 4/5/6, seed 99.
std::vector<uint8_t> SampleBlock(uint32_t flags, uint8_t stopOutright)
{
    ClipEffectBlockWriter block;
    block.flags = flags;
    block.endGroup = 4;
    block.heldGroup = 5;
    block.busyGroup = 6;
    block.stopOutright = stopOutright;
    block.seed = 99;
    block.path = "effects/spark";
    block.name = "spark_small";
    ClipEffectBlockWriter::Parameter first;
    first.kind = 3;
    first.alternativeId = 17;  // id 0: the alternative id is used
    first.vector[0] = 1.5;
    first.values[0] = 2.5f;
    ClipEffectBlockWriter::Parameter second;
    second.enabled = 0;
    second.id = 9;
    block.parameters = {first, second};
    ClipEffectBlockWriter::Setting colour;
    colour.targetIndex = 2;
    colour.hasColour = 1;
    colour.kind = 1;
    colour.rgba[0] = 255;
    colour.rgba[3] = 255;
    ClipEffectBlockWriter::Setting number;
    number.targetIndex = 3;
    number.kind = 4;
    number.value = 0.75f;
    block.settings = {colour, number};
    return block.Build();
}

// Where the sample block's path text starts.
constexpr uint32_t kSamplePathOffset = 48 + 2 * 88 + 2 * 28;

class ClipEffectPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClipEffectPlayer::SetHost(&host);
        player.SetOwner(321, 2);
    }
    void TearDown() override { ClipEffectPlayer::SetHost(nullptr); }

    TestClipHost host;
    ClipEffectPlayer player;
};

}  // namespace

TEST_F(ClipEffectPlayerTest, ASpawnAppliesTheBlock)
{
    const std::vector<uint8_t> block = SampleBlock(ClipEffectPlayer::kBindProviderBit, 0);
    player.SetEffectData(block.data(), static_cast<uint32_t>(block.size()));
    ASSERT_TRUE(player.HasValidData());
    player.SetKeepBit0(false);
    int provider = 0;
    ClipSpawnDescription description;
    description.mode = ClipSpawnDescription::kModePlaced;
    description.targetProvider = &provider;
    const uint32_t groups[] = {2, 20};
    description.disabledGroups = groups;
    description.disabledGroupCount = 2;
    description.values[0] = 8;
    description.setFlag8 = 1;
    player.Restart(description);
    EffectInstance* instance = player.Current();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(host.paths[0], "effects/spark");
    EXPECT_EQ(host.names[0], "spark_small");
    ASSERT_EQ(instance->GetParameters().size(), 1u);
    EXPECT_EQ(instance->GetParameters()[0].id, 17u);
    EXPECT_EQ(instance->GetParameters()[0].kind, 3u);
    EXPECT_EQ(instance->GetParameters()[0].vector[0], 1.5);
    EXPECT_EQ(instance->GetParameters()[0].values[0], 2.5f);
    ASSERT_EQ(instance->GetTargets().size(), 2u);
    EXPECT_EQ(instance->GetTargets()[0].index, 1002u);
    EXPECT_FLOAT_EQ(instance->GetTargets()[0].value[0], 1.0f);
    EXPECT_FLOAT_EQ(instance->GetTargets()[0].value[1], 0.0f);
    EXPECT_EQ(instance->GetTargets()[1].index, 1003u);
    EXPECT_FLOAT_EQ(instance->GetTargets()[1].value[0], 0.75f);
    EXPECT_TRUE(instance->IsGroupDisabled(2));
    EXPECT_EQ(instance->GetFollowedEntity(), 321u);
    EXPECT_EQ(instance->secondFlags & EffectInstance::kSecondKeep, 0u);
    EXPECT_EQ(host.bound, (std::vector<std::pair<void*, uint32_t>>{{&provider, 5}}));
    EXPECT_EQ(instance->GetRandomSeed(), 99u);
    EXPECT_NE(instance->flags & EffectInstance::kFlag8, 0u);
    EXPECT_NE(instance->flags & EffectInstance::kHeldByClip, 0u);
    EXPECT_TRUE(instance->IsPlaying());
}

TEST_F(ClipEffectPlayerTest, EndingAClip)
{
    struct Case {
        const char* name;
        uint32_t flags;
        uint8_t stopOutright;
        bool busy;
        float timeValue;
        bool force;
        bool stopped;
        int groupOff;  // -1: none
    };
    const Case cases[] = {
        {"positive time keeps the effect with group 36 off", 0, 0, false, 0.5f, false, false, 4},
        {"positive time and byte 44 stop it", 0, 1, false, 0.5f, false, true, -1},
        {"positive time forced stops it", 0, 0, false, 0.5f, true, true, -1},
        {"time 0 stops it", 0, 0, false, 0.0f, false, true, -1},
        {"time 0 with bit 0 switches group 37 off", 1, 0, false, 0.0f, false, false, 5},
        {"time 0 with bit 2 while busy switches group 38 off", 4, 0, true, 0.0f, false, false, 6},
        {"time 0 with bit 2 while idle stops it", 4, 0, false, 0.0f, false, true, -1},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> block = SampleBlock(c.flags, c.stopOutright);
        ClipEffectPlayer clip;
        clip.SetEffectData(block.data(), static_cast<uint32_t>(block.size()));
        host.busy = c.busy;
        ClipSpawnDescription description;
        description.mode = ClipSpawnDescription::kModeEntityEffect;
        clip.Restart(description);
        EffectInstance* instance = clip.Current();
        ASSERT_NE(instance, nullptr) << c.name;
        clip.End(c.timeValue, c.force);
        EXPECT_EQ(clip.Current(), nullptr) << c.name;
        EXPECT_EQ(instance->IsStopped(), c.stopped) << c.name;
        for (int group : {4, 5, 6})
            EXPECT_EQ(instance->IsGroupDisabled(group), group == c.groupOff) << c.name << " " << group;
        EXPECT_EQ(instance->flags & EffectInstance::kHeldByClip, 0u) << c.name;
    }
}

TEST_F(ClipEffectPlayerTest, BlocksThatDoNotFitSpawnNothing)
{
    struct Case {
        const char* name;
        uint32_t word;
        uint32_t value;
    };
    const Case cases[] = {
        {"parameter offset past the end", 0, 1000},
        {"too many parameters", 1, 0x10000000},
        {"extra settings past the end", 2, 0xFFFFFFF0},
        {"too many extra settings", 3, 1000},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block = SampleBlock(0, 0);
        std::memcpy(&block[c.word * 4u], &c.value, 4);
        ClipEffectPlayer clip;
        clip.SetEffectData(block.data(), static_cast<uint32_t>(block.size()));
        EXPECT_FALSE(clip.HasValidData()) << c.name;
        EXPECT_EQ(clip.Spawn(ClipSpawnDescription()), nullptr) << c.name;
    }
    std::vector<uint8_t> shortBlock(20, 0);
    player.SetEffectData(shortBlock.data(), 20);
    EXPECT_FALSE(player.HasValidData());
    // A text that does not end inside the block reads as empty.
    std::vector<uint8_t> block = SampleBlock(0, 0);
    block.resize(kSamplePathOffset + 3);
    player.SetEffectData(block.data(), static_cast<uint32_t>(block.size()));
    ASSERT_TRUE(player.HasValidData());
    EffectInstance* instance = player.SpawnDetached(ClipSpawnDescription());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(host.paths.back(), "");
    EXPECT_EQ(instance->flags & EffectInstance::kHeldByClip, 0u);
}

TEST_F(ClipEffectPlayerTest, AdoptHoldsOneInstanceAndStopLetsItGo)
{
    auto* first = new EffectInstance();
    auto* second = new EffectInstance();
    player.Adopt(first);
    EXPECT_EQ(first->ReferenceCount(), 2);
    player.Adopt(second);
    EXPECT_EQ(first->ReferenceCount(), 1);
    EXPECT_EQ(player.Current(), second);
    player.Stop();
    EXPECT_TRUE(second->IsStopped());
    EXPECT_EQ(second->ReferenceCount(), 1);
    EXPECT_EQ(player.Current(), nullptr);
    first->Release();
    second->Release();
    // A character spawn needs a parameter entry; a refused spawn holds nothing.
    std::vector<uint8_t> block = SampleBlock(0, 0);
    const uint32_t none = 0;
    std::memcpy(&block[4], &none, 4);
    player.SetEffectData(block.data(), static_cast<uint32_t>(block.size()));
    ClipSpawnDescription character;
    character.mode = ClipSpawnDescription::kModeCharacter;
    EXPECT_EQ(player.Spawn(character), nullptr);
    EXPECT_TRUE(host.modes.empty());
    host.refuse = true;
    player.Restart(ClipSpawnDescription());
    EXPECT_EQ(player.Current(), nullptr);
    player.End(1.0f, false);
}
