#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/resource/Resource.h"
#include "entity/character/tests/CharacterFileTables.h"
#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterSoundComponent.h"
#include "entity/core/ComponentTypeTable.h"
#include "entity/core/Entity.h"
#include "entity/core/LocatorComponent.h"
#include "entity/core/LocatorComponentManager.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "platform/core/ResultLog.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneNodePool.h"
#include "sound/MotionDetector.h"
#include "sound/MotionSoundEmitter.h"
#include "sound/PositionalSoundEngine.h"

namespace {

using character_files_test::FileRecord;

constexpr uint32_t kStepMaterial = 31;  // footstep offset 19
constexpr uint32_t kFeetGroup = 5;

// Locators 1 to 60 exist, each at (id, 0, 0).
class NumberedLocators final : public LocatorPoints {
public:
    bool Find(uint32_t id, Vector3* out) const override
    {
        if (id == 0 || id > 60) {
            return false;
        }
        *out = Vector3{static_cast<float>(id), 0.0f, 0.0f};
        return true;
    }
};

class CharacterSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(InitializeResultLogWithHost(std::make_unique<entity_test::RecordingHost>(&reports)), 0);
        ASSERT_TRUE(tables.Open({82, 616}));
        TableWriter materials(1);
        materials.AddRow({kStepMaterial}, FileRecord(48).Byte(40, 19).Build());
        ASSERT_TRUE(tables.Fill(82, materials));
        TableWriter groups(2);
        uint32_t sub = 0;
        // Nine foot rows of four locators: the ninth has no foot slot left.
        for (uint32_t i = 0; i < 9; ++i) {
            groups.AddRow({kFeetGroup, sub++}, FileRecord(16).Word(4, 5).Words(8, {1 + i, 2 + i, 3 + i, 4 + i}).Build());
        }
        // A primary row listing six locators (skipped), a foot row listing three (counted, not
        // filled), and a swing row of two.
        groups.AddRow({kFeetGroup, sub++}, FileRecord(16).Word(4, 1).Words(8, {1, 2, 3, 4, 5, 6}).Build());
        groups.AddRow({kFeetGroup, sub++}, FileRecord(16).Word(4, 5).Words(8, {20, 21, 22}).Build());
        groups.AddRow({kFeetGroup, sub++}, FileRecord(16).Word(4, 7).Words(8, {30, 31}).Build());
        groups.AddRow({kFeetGroup, sub++}, FileRecord(16).Word(4, 7).Words(8, {70, 71}).Build());
        ASSERT_TRUE(tables.Fill(616, groups));
        bankA = Bank("sound/motion.sab");
        bankB = Bank("sound/foot.sab");
    }
    void TearDown() override
    {
        tables.Close();
        bankA->Release();
        bankB->Release();
        DestroyResultLog();
    }
    static Resource* Bank(const char* path)
    {
        auto* resource = new Resource();
        resource->SetPath(path);
        return resource;
    }
    uint32_t NoEngineReports() const
    {
        uint32_t n = 0;
        for (const entity_test::Report& report : reports) {
            n += report.code == ResultCode(0x96060001) && report.level == kLevelError ? 1 : 0;
        }
        return n;
    }

    std::vector<entity_test::Report> reports;
    TestTableSet tables;
    Resource* bankA = nullptr;
    Resource* bankB = nullptr;
};

TEST_F(CharacterSoundTest, EventChannelsChooseFootstepsAndMotionSounds)
{
    CharacterSoundComponent component;
    component.SetBank(CharacterSoundComponent::kBodyMotionBank, bankA);
    component.SetBank(CharacterSoundComponent::kFootstepBank, bankB);
    const struct {
        uint32_t channel;
        int32_t material;
        Resource* bank;
        uint32_t index;
        const char* why;
    } cases[] = {
        {4, kStepMaterial, bankB, 99, "footstep 20 x 4 + 19"},
        {0, kStepMaterial, bankB, 19, "the first foot channel"},
        {4, 77, bankB, 0, "a material without a row plays sound 0"},
        {5, kStepMaterial, nullptr, 0, "channel 5 plays nothing"},
        {6, 0, bankA, 0, "the first motion sound"},
        {17, 0, bankA, 11, "the last motion sound"},
        {18, 0, nullptr, 0, "past the motion sounds"},
    };
    for (const auto& c : cases) {
        const CharacterSoundComponent::Choice choice = component.SelectSound(c.channel, c.material, 0.5f);
        EXPECT_EQ(choice.bank, c.bank) << c.why;
        EXPECT_EQ(choice.index, c.index) << c.why;
    }
    EXPECT_EQ(component.SelectSound(4, kStepMaterial, 0.5f).parameter, 0.5f);
    EXPECT_EQ(component.SelectSound(7, 0, 0.5f).parameter, 0.0f);
    CharacterSoundComponent onlyMotion;
    onlyMotion.SetBank(CharacterSoundComponent::kBodyMotionBank, bankA);
    EXPECT_EQ(onlyMotion.SelectSound(2, kStepMaterial, 0.0f).bank, nullptr) << "no footstep bank";
}

TEST_F(CharacterSoundTest, AnEventPlaysTheChosenSoundOfItsFootSlot)
{
    CharacterSoundComponent component;
    component.SetBank(CharacterSoundComponent::kFootstepBank, bankB);
    component.footMaterial[2] = kStepMaterial;
    component.footParameter[2] = 0.25f;
    MotionSoundEmitter* emitter = nullptr;
    MotionSoundConfig config;
    config.callback = &CharacterSoundComponent::OnMotionEvent;
    config.owner = &component;
    ASSERT_TRUE(MotionSoundEmitter::Create(&emitter, config));
    emitter->RaiseEvent(1, 2);
    EXPECT_EQ(emitter->GetPlayCount(), 1u);
    EXPECT_EQ(emitter->GetLastIndex(), 39u);
    EXPECT_EQ(emitter->GetLastParameter(), 0.25f);
    emitter->RaiseEvent(5, 2);
    EXPECT_EQ(emitter->GetPlayCount(), 1u);
    delete emitter;
}

TEST_F(CharacterSoundTest, DetectorRowsAreCountedAndFilledByTheirLocators)
{
    const CharacterSoundComponent::DetectorCounts counts =
        CharacterSoundComponent::CountDetectorRows(kFeetGroup, NumberedLocators());
    EXPECT_EQ(counts.feet, 10u) << "nine rows of four and the row of three";
    EXPECT_EQ(counts.swings, 1u) << "the swing row whose locators do not exist takes no part";
    EXPECT_EQ(counts.limbs, 0u);

    CharacterSoundComponent component;
    component.materialOverride = kStepMaterial;
    component.parameterOverride = 0.75f;
    ASSERT_TRUE(component.CreateEmitter(MotionSoundConfig{}));
    component.FillDetectors(kFeetGroup, NumberedLocators(), 0);
    const MotionDetector& detector = *component.GetEmitter()->GetEngineObject();
    for (uint32_t slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(detector.GetFoot(slot).writes, 1u) << slot;
        EXPECT_EQ(detector.GetFoot(slot).pointCount, 4u) << slot;
        EXPECT_EQ(detector.GetFoot(slot).material, static_cast<int32_t>(kStepMaterial)) << slot;
    }
    EXPECT_FLOAT_EQ(detector.GetFoot(7).points[0].x, 8.0f) << "the eighth row's first locator";
    EXPECT_EQ(detector.GetPrimary().writes, 0u) << "a row listing six locators is skipped";
    EXPECT_EQ(detector.GetSwing(0).writes, 1u);
    EXPECT_EQ(detector.GetSwing(1).writes, 0u);
    EXPECT_EQ(NoEngineReports(), 0u);
}

TEST_F(CharacterSoundTest, EveryWriteWithoutAnEngineObjectIsReported)
{
    CharacterSoundComponent component;
    ASSERT_TRUE(component.CreateEmitter(MotionSoundConfig{}));
    component.GetEmitter()->DropEngineObject();
    component.FillDetectors(kFeetGroup, NumberedLocators(), 0);
    // Eight foot rows and the swing row would have written.
    EXPECT_EQ(NoEngineReports(), 9u);
}

TEST_F(CharacterSoundTest, MuteBitsSwitchTheEngineObject)
{
    CharacterSoundComponent component;
    ASSERT_TRUE(component.CreateEmitter(MotionSoundConfig{}));
    MotionDetector& detector = *component.GetEmitter()->GetEngineObject();
    component.SetMute(1, false);
    EXPECT_FALSE(detector.IsEnabled());
    component.SetMute(0, false);
    component.SetMute(1, true);
    EXPECT_FALSE(detector.IsEnabled()) << "bit 0 still set";
    component.SetMute(0, true);
    EXPECT_TRUE(detector.IsEnabled());
    EXPECT_EQ(component.GetMuteBits(), 0u);
}

// A foot slot without an override follows the character's foot contact while it touches
// ground, and keeps its last material once the foot is lifted.
TEST_F(CharacterSoundTest, FootSlotsTakeTheMaterialOfTheirTouchingContact)
{
    CharacterComponent character;
    character.footContacts[1].enabled = 1;
    character.footContacts[1].surfaceRowId = kStepMaterial;
    character.footContacts[1].surfaceValue = 0.5f;
    CharacterSoundComponent component;
    component.footMaterial[0] = 9;
    ASSERT_TRUE(component.CreateEmitter(MotionSoundConfig{}));
    component.FillDetectors(kFeetGroup, NumberedLocators(), 0, &character);
    const MotionDetector& detector = *component.GetEmitter()->GetEngineObject();
    EXPECT_EQ(detector.GetFoot(1).material, static_cast<int32_t>(kStepMaterial));
    EXPECT_FLOAT_EQ(detector.GetFoot(1).parameter, 0.5f);
    EXPECT_EQ(detector.GetFoot(0).material, 9) << "a lifted foot keeps its material";
    character.footContacts[1].enabled = 0;
    character.footContacts[1].surfaceRowId = 3;
    component.FillDetectors(kFeetGroup, NumberedLocators(), 0, &character);
    EXPECT_EQ(component.footMaterial[1], static_cast<int32_t>(kStepMaterial));
    component.materialOverride = 4;
    component.parameterOverride = 0.125f;
    character.footContacts[1].enabled = 1;
    component.FillDetectors(kFeetGroup, NumberedLocators(), 0, &character);
    EXPECT_EQ(component.footMaterial[1], 4) << "the override wins over a contact";
    EXPECT_FLOAT_EQ(component.footParameter[1], 0.125f);
}

// The detectors' points in the game are the entity's locators turned with the entity and put
// at its place; a locator the entity lacks is not found.
class EntityLocatorPointsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SceneNodePoolParameters parameters;
        parameters.capacity = 64;
        ASSERT_TRUE(SceneNodePool::Create(parameters));
        ASSERT_TRUE(tables.Open({213}));
        TableWriter rows(1);
        for (uint32_t id = 1000; id < 1100; ++id) {
            rows.AddRow({id}, TableWriter::Record({id, 0, 0, 0}));
        }
        ASSERT_TRUE(tables.Fill(213, rows));
        ASSERT_TRUE(locators.Initialize());
    }
    void TearDown() override
    {
        locators.Release();
        tables.Close();
        SceneNodePool::Destroy();
    }
    TestTableSet tables;
    LocatorComponentManager locators{kComponentTypeTable[40]};
};

TEST_F(EntityLocatorPointsTest, LocatorsTurnWithTheEntityAndStandAtItsPlace)
{
    SceneNode* node = SceneNodePool::Get()->CreateNode(1);
    ASSERT_NE(node, nullptr);
    const float place[3] = {10.0f, 0.0f, 5.0f};
    const float quarterTurn[3] = {0.0f, 1.5707964f, 0.0f};
    node->SetLocalTransform(place, quarterTurn, 1.0f);
    Entity entity(1, 0x01000001u, node);
    auto* component = static_cast<LocatorComponent*>(locators.CreateComponent(1));
    component->SetEntity(&entity);
    ASSERT_TRUE(component->GetSet().Add(1001, nullptr, nullptr, Vector3{0.0f, 0.0f, 2.0f}, Vector3{}));

    const EntityLocatorPoints points(entity, *component);
    Vector3 at{7.0f, 7.0f, 7.0f};
    ASSERT_TRUE(points.Find(1001, &at));
    // A quarter turn about Y takes +z to +x.
    EXPECT_NEAR(at.x, 12.0f, 1e-4f);
    EXPECT_NEAR(at.y, 0.0f, 1e-4f);
    EXPECT_NEAR(at.z, 5.0f, 1e-4f);
    Vector3 untouched{7.0f, 7.0f, 7.0f};
    EXPECT_FALSE(points.Find(1002, &untouched));
    EXPECT_EQ(untouched.x, 7.0f);
    locators.DestroyComponent(1);
}

TEST_F(EntityLocatorPointsTest, BeyondTheListenersRangeTheDetectorsStartAfresh)
{
    Entity entity(1, 0x01000001u, nullptr);
    CharacterSoundComponent component;
    EXPECT_FALSE(component.IsWithinListenerRange(entity, 100.0f)) << "no listener to measure from";
    PositionalSoundEngine engine;
    g_positionalSoundEngine = &engine;
    EXPECT_FALSE(component.IsWithinListenerRange(entity, 100.0f)) << "the listener is not known yet";
    const float listener[3] = {30.0f, 40.0f, 0.0f};
    engine.SetListenerPosition(listener);
    EXPECT_TRUE(component.IsWithinListenerRange(entity, 50.0f)) << "exactly at the radius still hears";
    EXPECT_FALSE(component.NeedsRefresh());
    EXPECT_FALSE(component.IsWithinListenerRange(entity, 49.9f));
    EXPECT_TRUE(component.NeedsRefresh());
    g_positionalSoundEngine = nullptr;
}

}  // namespace
