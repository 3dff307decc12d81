#pragma once
// AnimationComponent (component type 4): the animated body of a character entity. It owns the
// character's CharacterAnimationBinding (which ties the entity to its PhysicsCharacter), the
// CharacterTimelinePlayer that plays the character's timelines, and a scene node for the model.
// At Initialize it finds the entity's CharacterFileSet, checks that the files have loaded and
// binds them: skeletons with the face and head attached, physics feature data, animation
// entries, level-of-detail data and locators. Each frame its manager steps the timeline player,
// the physics character and the root-motion hand-over. Made, initialised and detached on the
// entity manager's creation and destruction path; Update, ReadPhysicsState and
// SyncPhysicsPosition run on job workers, one component per call, touching only this component,
// its binding and its physics character. Listens to its body's teleports.
#include <cstdint>

#include "data/resource/CharacterResourceKey.h"
#include "entity/core/CharacterBodyListener.h"
#include "entity/core/Component.h"
#include "gameplay/CharacterSlotBlock.h"
#include "platform/core/Vector3.h"
#include "story/CharacterTimelinePlayer.h"

class CharacterAnimationBinding;
class CharacterBodyComponent;
class DeltaTimer;
class DetailLevelComponent;
class LocatorComponent;
class SceneNode;
struct CharacterFileSet;

// Root motion handed from the timeline player to the character: two records and whether the
// first counts.
struct RootMotionRecord {
    Vector3 translation;
    Vector3 rotation;  // Euler change x, y, z
    float targetYawChange = 0.0f;
    uint8_t local = 0;
};
struct RootMotion {
    RootMotionRecord records[2];
    uint8_t useFirst = 0;
};

class AnimationComponent final : public TypedComponent<AnimationComponent>, public CharacterBodyListener {
public:
    // Flag bits.
    static constexpr uint32_t kPoseResetRequested = 1u << 0;
    static constexpr uint32_t kFullPoseReset = 1u << 1;
    static constexpr uint32_t kPhysicsFlag = 1u << 2;
    static constexpr uint32_t kReadContactValues = 1u << 3;
    // Locator files of a variant row taken at most.
    static constexpr uint32_t kMaxLocatorFiles = 6;

    AnimationComponent() = default;
    ~AnimationComponent() override;

    bool Initialize(const ComponentBuildContext& context) override;
    // Releases the scene node; clears the key and the timeline event target.
    void Shutdown(Entity* entity) override;
    // Before destruction: leaves the body's listeners, stops the player and lets the binding's
    // physics character and links go.
    void Detach();

    bool BindCharacterResources(Entity& entity, const CharacterFileSet& set, const EntityCreateInfo& info);
    // Skeletons (with the face and head attached) and feature data; false (binding flag bit 2)
    // when a named skeleton has not loaded.
    static bool AttachFaceAndHead(const CharacterFileSet& set, const EntityCreateInfo& info,
                                  CharacterAnimationBinding& binding);
    // For an object entity (origin kind 2) whose creation names a feature profile (its variation
    // id, a row of data table 265 with +8 set): the binding's feature mask becomes the features
    // the profile lists (data table 742, the profile from the object's variant row +152, 4 when
    // 0); otherwise the mask is left as it is.
    static void ComputeFeatureMask(const EntityCreateInfo& info, CharacterAnimationBinding& binding);
    // The animations of the file set's packs: for timeline sets A then B the loaded "anmb"
    // members of the common and then the weapon timeline pack, then every loaded member of the
    // face and head animation packs, each bound to the physics character by its name.
    static void BindAnimationPacks(const CharacterFileSet& set, CharacterAnimationBinding& binding);
    // The map timelines of the entity's world: the list file of the first of the character's
    // timeline sets (file set A and B, then the variant's +36 and +148) that the world's
    // timeline folder entry lists; each loaded animation it names is bound by that name.
    static void BindMapTimelines(const Entity& entity, const CharacterFileSet& set, CharacterAnimationBinding& binding);
    // For a binding made ahead of its entity: the key's file set (cached or built), then
    // AttachFaceAndHead.
    static bool PrepareCharacterBinding(const CharacterResourceKey& key, const EntityCreateInfo& info,
                                        CharacterAnimationBinding& binding);

    // Teleports: reason 1 asks for a full pose reset; others (unless held) a plain one.
    void OnBodyEvent(CharacterBodyComponent& body, uint32_t reason);
    void OnTeleported(CharacterBodyComponent& body, uint32_t reason) override { OnBodyEvent(body, reason); }
    void OnMoved(CharacterBodyComponent&) override {}

    // One frame of the player and the physics character; true when the physics character is
    // to be scheduled this frame.
    bool Update(const DeltaTimer& time);
    void ApplyRootMotion(const RootMotion& motion);
    void ReadPhysicsState(bool timeAdvanced);
    // The ground slope under the character (radians) when the physics character knows it.
    bool GetSlopeAngle(float* out) const;
    void SyncPhysicsPosition();

    // Takes over a binding made elsewhere (the character preload's, made ahead of the entity):
    // it becomes the owned and active one and the player's.
    void AdoptBinding(CharacterAnimationBinding* binding);

    CharacterTimelinePlayer& GetTimelinePlayer() { return m_player; }
    const CharacterTimelinePlayer& GetTimelinePlayer() const { return m_player; }
    // The look-at input the character's slot block publishes its combined mask into.
    LookAtInput& GetLookAtInput() { return m_lookAt; }
    // The look-point input its look motion turns to.
    LookPointInput& GetLookPointInput() { return m_lookPoint; }
    CharacterAnimationBinding* GetBinding() const { return m_active; }
    SceneNode* GetSceneNode() const { return m_node; }
    const CharacterResourceKey& GetKey() const { return m_key; }
    // The mode word: the variant row's +172 (1 without a row); 3 is the alternate mode that the
    // character's hit volumes follow.
    int32_t GetModeWord() const { return m_modeWord; }
    // Locators of the variant's locator files bound at Initialize.
    uint32_t GetBoundLocatorCount() const { return m_boundLocators; }
    bool IsTimelineEventTargetSet() const { return m_eventTarget != nullptr; }
    // Locators the frame steps read: the lighting sample point and the scene node's place.
    static constexpr int32_t kLightingLocator = 1131;
    static constexpr int32_t kNodePlaceLocator = 1011;
    // Where the lighting is sampled, relative to the entity: locator 1131's offset, else the
    // origin raised by the body's shape (a capsule its half length and radius, a sphere its
    // radius).
    Vector3 GetLightingSamplePoint() const;
    // The frame's lighting sample: reset to the default, then the graphics parameter manager's
    // sample for the entity's world at that point (handle 0 without a manager).
    void SampleLighting();
    // Puts the component's scene node at locator 1011's offset when the entity has that
    // locator; the node is left alone (and not marked dirty) otherwise or when nothing moved.
    void PlaceSceneNode();
    // The lighting sample at the character (refreshed each frame) and its handle.
    void ResetLightingSample()
    {
        lightingSample[0] = lightingSample[1] = lightingSample[2] = lightingSample[3] = 1.0f;
        lightingHandle = 0;
    }

    uint32_t flags = 0;
    int32_t hold = 0;
    float factors[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float lightingSample[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint64_t lightingHandle = 0;

private:
    bool BindFrom(Entity& entity, const CharacterFileSet& set, const EntityCreateInfo& info);
    void BindLocators(const CharacterFileSet& set);
    // The variant row's effect list (+124 offset, +128 count) becomes the timeline player's
    // effect resources; an empty list leaves the player's as they are.
    void BindVariantEffects(const CharacterFileSet& set);
    // A model of the entity's model component for each model slot whose resource is a model:
    // the one built ahead for (request id, slot) from the same resource when there is one, else
    // a new one; under the component's scene node, with its slot and its slot's render part; the
    // binding keeps them.
    void MakeModelInstances(Entity& entity, CharacterAnimationBinding& binding, uint32_t requestId);

    CharacterAnimationBinding* m_owned = nullptr;
    CharacterAnimationBinding* m_active = nullptr;
    CharacterTimelinePlayer m_player;
    LookAtInput m_lookAt;
    LookPointInput m_lookPoint;
    SceneNode* m_node = nullptr;
    LocatorComponent* m_locators = nullptr;
    DetailLevelComponent* m_detailLevel = nullptr;
    CharacterBodyComponent* m_body = nullptr;
    CharacterResourceKey m_key;
    Entity* m_eventTarget = nullptr;
    int32_t m_modeWord = 1;
    uint32_t m_boundLocators = 0;
};
