#include "entity/components/SoundEmitterComponent.h"

#include <gtest/gtest.h>

#include <string>

#include "entity/character/tests/CharacterFileTables.h"
#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterComponentManagers.h"
#include "entity/components/CharacterSoundComponent.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/LocatorComponent.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "gameplay/PlayerController.h"
#include "platform/scene/SceneNode.h"
#include "render/LocatorSkeletonSource.h"
#include "sound/SoundDirector.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundEnvironment.h"
#include "sound/SoundManager.h"

namespace sound_emitter_test {

using namespace entity_test;

constexpr ComponentTypeIndex kSoundEmitterType = 9;
constexpr ComponentTypeIndex kCharacterType = 14;
constexpr ComponentTypeIndex kCharacterSoundType = 38;
constexpr ComponentTypeIndex kLocatorType = 41;
constexpr int32_t kFootLocator = 1302;
constexpr uint32_t kSoundSet = 4;
constexpr uint32_t kFeetGroup = 6;
constexpr uint32_t kStepMaterial = 31;  // footstep offset 19

// Bones "j_face" at (0, 5, 0) and "n_center" at (0, 1, 0) when present.
class FaceBones final : public LocatorSkeletonSource {
public:
    int32_t FindBoneIndex(const char* name) const override
    {
        const std::string bone(name);
        return bone == "j_face" && face ? 0 : bone == "n_center" && centre ? 1 : -1;
    }
    bool GetBoneTransformA(int32_t bone, Matrix44* out) const override
    {
        if (bone < 0) {
            return false;
        }
        *out = Matrix44::Identity();
        out->SetTranslation(Vector3{0.0f, bone == 0 ? 5.0f : 1.0f, 0.0f});
        return true;
    }
    bool GetBoneTransformB(int32_t bone, Matrix44* out) const override { return GetBoneTransformA(bone, out); }
    float GetHeight() const override { return 0.0f; }
    bool face = true;
    bool centre = true;
};

// Entities of kind 6 with the sound emitter component (and what a test adds), a sector to stand
// in, the sound manager, director and environment.
class SoundEmitterFixture : public EntityFixture {
protected:
    void SetUp() override
    {
        RegisterSoundEmitterComponentClasses();
        RegisterCharacterComponentClasses();
        RegisterCharacterSoundComponentClasses();
        extraTables = {213, 281, 616, 82};
        EntityFixture::SetUp();
        TableWriter locators(1);
        for (uint32_t id = 1000; id < 1400; ++id) {
            locators.AddRow({id}, TableWriter::Record({id, 0, 0, 0}));
        }
        Fill(213, locators);
        TableWriter soundSets(1);
        soundSets.AddRow({kSoundSet}, TableWriter::Record({0, 0, 0, 0, kFeetGroup}));
        Fill(281, soundSets);
        TableWriter groups(2);
        // Two foot rows: the second lists the locator a clip plays at.
        using character_files_test::FileRecord;
        groups.AddRow({kFeetGroup, 0}, FileRecord(16).Word(4, 5).Words(8, {1300, 1300, 1300, 1300}).Build());
        groups.AddRow({kFeetGroup, 1}, FileRecord(16).Word(4, 5).Words(8, {1301, kFootLocator, 1303, 1304}).Build());
        Fill(616, groups);
        TableWriter materials(1);
        std::vector<uint8_t> material(48, 0);
        material[40] = 19;
        materials.AddRow({kStepMaterial}, material);
        Fill(82, materials);

        sounds = SoundManager::Create();
        g_soundDirector = &director;
        g_soundEnvironment = &environment;
        environment.SetDefaultAreaValue(7);
        sector = SceneNodePool::Get()->CreateNode(0);
        bank = new Resource();
    }
    void TearDown() override
    {
        EntityFixture::TearDown();
        bank->Release();
        g_soundDirector = nullptr;
        g_soundEnvironment = nullptr;
        g_playerController = nullptr;
        SoundManager::Destroy();
        for (uint32_t row : {8u, 9u, 13u, 37u}) {
            BindComponentClass(row, nullptr);
        }
    }

    Entity* Make(std::vector<ComponentTypeIndex> types = {kSoundEmitterType})
    {
        declaring.declare = std::move(types);
        Entity* entity = manager->CreateEntityNow(KindSixRequest());
        if (entity != nullptr) {
            WorldPosition at;
            at.sector = sector;
            at.local = Vector3{10.0f, 0.0f, 0.0f};
            entity->SetWorldPosition(at);
        }
        return entity;
    }
    // An emitter of the component whose sound plays.
    SoundEmitter* Playing(SoundEmitterComponent& component, const SoundRequest& request = {})
    {
        SoundEmitter* emitter = component.AddSound(request);
        if (emitter != nullptr) {
            EXPECT_EQ(sounds->CreateStream(&emitter->GetSoundHandle(), "s.ogg"), kResultOk);
            EXPECT_EQ(sounds->PlaySound(&emitter->GetSoundHandle(), 0, 1.0f, 0.0f, 0.0f), kResultOk);
        }
        return emitter;
    }

    SoundManager* sounds = nullptr;
    SoundDirector director;
    SoundEnvironment environment;
    SceneNode* sector = nullptr;
    Resource* bank = nullptr;
};

void CountCompletion(void* user, SoundEmitter*)
{
    ++*static_cast<int*>(user);
}

TEST_F(SoundEmitterFixture, AutoRemoveEntriesGoOnceTheirSoundEndsAndPlacementFollowsTheFlags)
{
    Entity* entity = Make();
    ASSERT_NE(entity, nullptr);
    auto* component = entity->Get<SoundEmitterComponent>();
    ASSERT_NE(component, nullptr);

    int completions = 0;
    SoundRequest autoRemove;
    autoRemove.autoRemove = 1;
    autoRemove.completion = {&CountCompletion, &completions};
    SoundEmitter* finishing = Playing(*component, autoRemove);
    SoundEmitter* kept = Playing(*component);
    SoundRequest once;
    once.placeOnce = 1;
    once.offset = Vector3{0.0f, 1.0f, 0.0f};
    SoundEmitter* placedOnce = Playing(*component, once);
    SoundRequest follow;
    follow.follow = 1;
    SoundEmitter* following = Playing(*component, follow);
    ASSERT_EQ(component->GetEntryCount(), 4u);

    component->UpdateEmitters();
    EXPECT_EQ(component->GetEntryCount(), 4u) << "every sound still plays";
    EXPECT_EQ(placedOnce->GetPlacementCount(), 1u);
    EXPECT_FLOAT_EQ(placedOnce->GetPoint().x, 10.0f);
    EXPECT_FLOAT_EQ(placedOnce->GetPoint().y, 1.0f) << "the offset is added";
    EXPECT_EQ(placedOnce->GetLastAreaValue(), 0u) << "no own probe: occlusion instead";
    EXPECT_EQ(following->GetPlacementCount(), 1u);
    EXPECT_EQ(kept->GetOcclusionUpdateCount(), 1u) << "an entry that is not placed updates its occlusion";

    sounds->StopSound(&finishing->GetSoundHandle(), 0.0f);
    sounds->StopSound(&kept->GetSoundHandle(), 0.0f);
    component->UpdateEmitters();
    component->UpdateEmitters();
    EXPECT_EQ(completions, 1) << "the callback runs once";
    EXPECT_EQ(component->GetEntryCount(), 3u) << "only the auto-remove entry went";
    EXPECT_EQ(placedOnce->GetPlacementCount(), 1u) << "placed once, never again";
    EXPECT_EQ(following->GetPlacementCount(), 3u) << "a follow entry every update";

    component->RemoveSound(kept);
    component->RemoveSound(kept);
    EXPECT_EQ(component->GetEntryCount(), 2u);
}

TEST_F(SoundEmitterFixture, StateBitsPauseEveryPlayingEmitterExceptTheIgnoredOnes)
{
    Entity* entity = Make();
    ASSERT_NE(entity, nullptr);
    auto* component = entity->Get<SoundEmitterComponent>();
    SoundEmitter* a = Playing(*component);
    SoundEmitter* b = Playing(*component);
    a->SetVolume(0.5f);

    entity->SetStateFlag(9, false);
    EXPECT_FALSE(a->IsPaused()) << "bit 9 changes nothing";
    EXPECT_EQ(component->GetOffMask(), 0u);

    entity->SetStateFlag(5, false);
    EXPECT_TRUE(a->IsPaused());
    EXPECT_TRUE(b->IsPaused());
    EXPECT_FLOAT_EQ(sounds->GetSoundVolume(a->GetSoundHandle()), 0.0f);
    EXPECT_TRUE(component->AddSound(SoundRequest{})->IsPaused()) << "a new emitter starts paused";

    entity->SetStateFlag(5, true);
    EXPECT_FALSE(a->IsPaused());
    EXPECT_FLOAT_EQ(sounds->GetSoundVolume(a->GetSoundHandle()), 0.5f) << "its own volume again";
}

TEST_F(SoundEmitterFixture, MuteGroupsStopOnceAndRefuseWhileMuted)
{
    Entity* entity = Make();
    ASSERT_NE(entity, nullptr);
    auto* component = entity->Get<SoundEmitterComponent>();
    SoundRequest grouped;
    grouped.muteGrouped = 1;
    SoundEmitter* inGroup = Playing(*component, grouped);
    SoundEmitter* outside = Playing(*component);

    component->SetSoundsEnabled(false);
    EXPECT_TRUE(sounds->IsSoundStopped(inGroup->GetSoundHandle()));
    EXPECT_FALSE(sounds->IsSoundStopped(outside->GetSoundHandle()));
    sounds->PlaySound(&inGroup->GetSoundHandle(), 0, 1.0f, 0.0f, 0.0f);
    component->SetSoundsEnabled(false);
    EXPECT_FALSE(sounds->IsSoundStopped(inGroup->GetSoundHandle())) << "already muted: nothing is stopped again";
    EXPECT_EQ(component->AddSound(grouped), nullptr);
    EXPECT_NE(component->AddSound(SoundRequest{}), nullptr) << "an ungrouped request still plays";

    component->SetSoundsEnabled(true);
    EXPECT_NE(component->AddSound(grouped), nullptr);
}

TEST_F(SoundEmitterFixture, TheVoiceProbeSitsAtTheFirstFacePointThatExists)
{
    LocatorComponent locators;
    FaceBones bones;
    Vector3 at;
    EXPECT_FALSE(SoundEmitterComponent::FindVoiceOffset(&locators, nullptr, &at)) << "none of the four";
    ASSERT_TRUE(locators.GetSet().Add(1011, nullptr, "", Vector3{0.0f, 2.0f, 0.0f}, Vector3{}));
    bones.face = false;
    ASSERT_TRUE(SoundEmitterComponent::FindVoiceOffset(&locators, &bones, &at));
    EXPECT_FLOAT_EQ(at.y, 2.0f) << "no locator 1201, no j_face: locator 1011 before n_center";
    bones.face = true;
    ASSERT_TRUE(SoundEmitterComponent::FindVoiceOffset(&locators, &bones, &at));
    EXPECT_FLOAT_EQ(at.y, 5.0f) << "the bone j_face before locator 1011";
    ASSERT_TRUE(locators.GetSet().Add(1201, nullptr, "", Vector3{0.0f, 3.0f, 0.0f}, Vector3{}));
    ASSERT_TRUE(SoundEmitterComponent::FindVoiceOffset(&locators, &bones, &at));
    EXPECT_FLOAT_EQ(at.y, 3.0f) << "locator 1201 first";
    EXPECT_TRUE(SoundEmitterComponent::FindVoiceOffset(nullptr, &bones, &at));
    EXPECT_FLOAT_EQ(at.y, 5.0f);
    bones.face = false;
    ASSERT_TRUE(SoundEmitterComponent::FindVoiceOffset(nullptr, &bones, &at));
    EXPECT_FLOAT_EQ(at.y, 1.0f) << "n_center last";
}

TEST_F(SoundEmitterFixture, TheVoiceProbeIsPlacedWithARangeOfAtLeastThirty)
{
    Entity* entity = Make({kSoundEmitterType, kLocatorType});
    ASSERT_NE(entity, nullptr);
    auto* component = entity->Get<SoundEmitterComponent>();
    ASSERT_TRUE(entity->Get<LocatorComponent>()->GetSet().Add(1201, nullptr, "", Vector3{0.0f, 1.5f, 0.0f}, Vector3{}));

    component->UpdateVoiceProbe();
    EXPECT_EQ(environment.GetProbeUpdateCount(), 0u) << "no probe before a voice needs one";
    SoundRequest voiced;
    voiced.withVoiceProbe = 1;
    SoundEmitter* emitter = Playing(*component, voiced);
    ASSERT_NE(component->GetVoiceProbe(), nullptr);
    EXPECT_EQ(emitter->GetSharedProbe(), component->GetVoiceProbe());
    EXPECT_EQ(component->GetVoiceProbe()->state.areaValue, 7u) << "reset to the default area";

    component->UpdateVoiceProbe();
    EXPECT_EQ(environment.GetProbeUpdateCount(), 1u);
    EXPECT_FLOAT_EQ(component->GetVoiceProbe()->state.range, 30.0f);
    EXPECT_FLOAT_EQ(component->GetVoiceProbe()->state.position.y, 1.5f);
    EXPECT_FLOAT_EQ(component->GetVoiceProbe()->state.position.x, 10.0f);
    sounds->SetMaxAudibleDistance(emitter->GetSoundHandle(), 45.0f);
    EXPECT_FLOAT_EQ(component->VoiceRange(12.0f), 45.0f) << "the farthest audible sound";
    EXPECT_FLOAT_EQ(component->VoiceRange(60.0f), 60.0f) << "the voice source's range";

    PlayerController player;
    player.controlledEntityId = entity->GetId();
    g_playerController = &player;
    component->UpdateVoiceProbe();
    EXPECT_EQ(environment.GetProbeUpdateCount(), 1u) << "the player's character has no voice probe update";
    g_playerController = nullptr;
}

TEST_F(SoundEmitterFixture, ATeleportBeforeTheProbeExistsOnlyMarksTheEmitters)
{
    Entity* entity = Make();
    ASSERT_NE(entity, nullptr);
    auto* component = entity->Get<SoundEmitterComponent>();
    SoundEmitter* emitter = component->AddSoundDefault();
    ASSERT_EQ(component->GetVoiceProbe(), nullptr);
    component->OnTeleported();
    EXPECT_TRUE(emitter->IsMoved());

    component->EnsureVoiceProbe();
    ASSERT_NE(component->GetVoiceProbe(), nullptr);
    component->GetVoiceProbe()->state.gain = 0.25f;
    component->OnTeleported();
    EXPECT_FLOAT_EQ(component->GetVoiceProbe()->state.gain, 1.0f) << "the probe is reset to its defaults";
}

TEST_F(SoundEmitterFixture, AClipsMotionSoundPlaysAtItsLocatorThroughTheEmitterComponent)
{
    Entity* entity = Make({kSoundEmitterType, kCharacterType, kCharacterSoundType, kLocatorType});
    ASSERT_NE(entity, nullptr);
    auto* voice = entity->Get<CharacterSoundComponent>();
    ASSERT_NE(voice, nullptr);
    EXPECT_FALSE(voice->PlayMotionSound(4, kFootLocator, 0.8f, kStepMaterial)) << "no sound set yet";
    entity->GetCharacterComponent()->footContactRowId = kSoundSet;
    LocatorComponent* locators = entity->Get<LocatorComponent>();
    for (int32_t id : {1300, 1301, kFootLocator, 1303, 1304}) {
        ASSERT_TRUE(locators->GetSet().Add(id, nullptr, "", Vector3{0.0f, 0.0f, id == kFootLocator ? 2.0f : 0.0f}, Vector3{}));
    }
    voice->SetBank(CharacterSoundComponent::kFootstepBank, bank);
    voice->ConfigureDetectors(*entity);
    auto* emitters = entity->Get<SoundEmitterComponent>();
    EXPECT_NE(emitters->GetVoiceProbe(), nullptr) << "configuring a character's detectors makes its voice probe";
    EXPECT_EQ(voice->SoundSpace(), emitters->GetVoiceProbe());

    voice->materialOverride = kStepMaterial;
    voice->parameterOverride = 0.25f;
    // With no sound system behind the director nothing is heard, but the request reaches it.
    voice->PlayMotionSound(4, kFootLocator, 0.8f, 0);
    EXPECT_EQ(director.GetPlayRequestCount(), 1u);
    const SoundDirector::PlayRequest& played = director.GetLastPlayRequest();
    EXPECT_EQ(played.sound, bank);
    EXPECT_FLOAT_EQ(played.volume, 0.8f);
    EXPECT_FLOAT_EQ(played.parameter, 0.25f) << "the listed foot row takes the overrides";
    EXPECT_FLOAT_EQ(played.position.local.z, 2.0f) << "at the locator";
    EXPECT_FLOAT_EQ(played.position.local.x, 10.0f);
    EXPECT_EQ(emitters->GetEntryCount(), 0u) << "a one-shot leaves no entry";

    voice->PlayMotionSound(4, 1399, 0.5f, kStepMaterial);
    EXPECT_EQ(director.GetPlayRequestCount(), 2u);
    EXPECT_FLOAT_EQ(director.GetLastPlayRequest().parameter, 0.0f) << "no row lists it: the given material, parameter 0";
    voice->PlayMotionSound(5, kFootLocator, 0.5f, kStepMaterial);
    EXPECT_EQ(director.GetPlayRequestCount(), 2u) << "channel 5 has no sound";
}

}  // namespace sound_emitter_test
