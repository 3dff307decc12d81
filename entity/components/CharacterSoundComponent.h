#pragma once
// CharacterSoundComponent (component type 38): makes a character's body sound as it moves. It
// owns a MotionSoundEmitter whose motion detectors watch points of the body (chosen by the
// detector group rows of the character's sound set and the entity's locators), feeds them the
// points every frame, and answers each sound event with a footstep by ground material or one of
// twelve body-motion sounds from the character's two sound banks. Made on the creation path;
// UpdateDetectors runs on job workers, one component per item, writing only its own emitter.
#include <cstdint>

#include "entity/core/CharacterBodyListener.h"
#include "entity/core/Component.h"
#include "entity/core/PooledComponentManager.h"
#include "platform/core/Matrix44.h"
#include "platform/core/Vector3.h"

class CharacterComponent;
class DeltaTimer;
class LocatorComponent;
class MotionSoundEmitter;
struct MotionSoundConfig;
class Resource;

// Where the detectors' points are: the absolute point of a locator id, false when the entity
// has no such locator.
class LocatorPoints {
public:
    virtual ~LocatorPoints() = default;
    virtual bool Find(uint32_t locatorId, Vector3* out) const = 0;
};

// The points of an entity's locators: each locator's offset turned by the entity's rotation and
// put at the entity's absolute position. An absent locator answers false and leaves `out` as
// it was. Lives for one frame step of one component.
class EntityLocatorPoints final : public LocatorPoints {
public:
    EntityLocatorPoints(const Entity& entity, LocatorComponent& locators);
    bool Find(uint32_t locatorId, Vector3* out) const override;

private:
    LocatorComponent* m_locators;
    Matrix44 m_rotation;
    Vector3 m_origin;
};

class CharacterSoundComponent final : public TypedComponent<CharacterSoundComponent>, public CharacterBodyListener {
public:
    static constexpr uint32_t kFootSlots = 8;
    static constexpr uint32_t kMaxRowLocators = 5;
    enum Bank : uint32_t { kBodyMotionBank, kFootstepBank, kDetectorBank, kBankCount };

    struct Choice {
        Resource* bank = nullptr;
        uint32_t index = 0;
        float parameter = 0.0f;
    };
    struct DetectorCounts {
        uint32_t feet = 0;
        uint32_t limbs = 0;
        uint32_t swings = 0;
        uint32_t groups = 0;
    };

    CharacterSoundComponent() = default;
    ~CharacterSoundComponent() override;

    // Registers with the body and takes the three banks of the character's body row.
    bool Initialize(const ComponentBuildContext& context) override;
    void Shutdown(Entity* entity) override;
    // Mute bit 0 follows whether any entity state bit is set.
    void OnEntityStateBit(const EntityStateChange& change) override;
    void OnTeleported(CharacterBodyComponent& body, uint32_t reason) override { OnBodyTeleported(body, reason); }
    void OnMoved(CharacterBodyComponent&) override {}
    // Any reason but an immediate teleport rebuilds the detectors' motion.
    void OnBodyTeleported(CharacterBodyComponent& body, uint32_t reason);
    // Sets mute bit 0 or 1 (clears it when `clear`); the emitter plays only with no bit set.
    void SetMute(uint32_t bit, bool clear);

    // Before activation: makes the emitter with the detector counts of the sound set's rows.
    void ConfigureDetectors(Entity& entity);
    // One frame: the detectors get their points, then the emitter runs; its result.
    int32_t UpdateDetectors(const DeltaTimer& timer);
    // The emitter's event callback.
    static void OnMotionEvent(void* owner, MotionSoundEmitter& emitter, uint32_t channel, uint32_t index);
    // Channels 0-4: footstep 20 x channel + the material's offset from bank B; 6-17: body-motion
    // sound channel - 6 from bank A; otherwise none.
    Choice SelectSound(uint32_t channel, int32_t material, float parameter) const;

    // The rows of the detector group that take part (one of their locators exists), counted by
    // kind.
    static DetectorCounts CountDetectorRows(uint32_t groupId, const LocatorPoints& points);
    // Writes the points of every taking-part row that lists at most five locators and exactly
    // the number its kind needs into the emitter's detector; without an engine object each
    // write is reported (0x96060001). A foot slot takes the overrides when set, else, while
    // the character's foot contact of that slot touches ground, its material and parameter;
    // otherwise it keeps what it had.
    void FillDetectors(uint32_t groupId, const LocatorPoints& points, uint32_t characterFlags,
                       const CharacterComponent* character = nullptr);

    // Makes the emitter from the configuration unless the component has one.
    bool CreateEmitter(const MotionSoundConfig& config);
    MotionSoundEmitter* GetEmitter() const { return m_emitter; }
    Resource* GetBank(Bank bank) const { return m_banks[bank]; }
    void SetBank(Bank bank, Resource* resource);
    uint32_t GetMuteBits() const { return m_mute; }
    bool NeedsRefresh() const { return m_refresh != 0; }

    int32_t footMaterial[kFootSlots] = {};
    float footParameter[kFootSlots] = {};
    int32_t materialOverride = 0;
    float parameterOverride = -1.0f;

    // True while the listener can be read and the entity is within `radius` of it; beyond it
    // the detectors are marked for a fresh start.
    bool IsWithinListenerRange(const Entity& entity, float radius);

    // A timeline clip's motion sound at a locator: the foot row listing the locator gives the
    // material (the overrides, else that slot's foot record without a contact test); without
    // one the given material with parameter 0. Played once through the entity's sound-emitter
    // component; false when a component, the sound set row or the bank is missing, or nothing
    // could play it.
    bool PlayMotionSound(uint32_t channel, int32_t locatorId, float volume, int32_t material);
    // The audible range of the character's voice source (0 without one).
    float GetVoiceRange() const;
    // The sound space the character's sounds play in: its sound-emitter component's voice probe
    // (none for the player's character).
    const void* SoundSpace() const;

private:
    MotionSoundEmitter* m_emitter = nullptr;
    CharacterBodyComponent* m_body = nullptr;
    Resource* m_banks[kBankCount] = {};
    uint32_t m_mute = 0;
    uint8_t m_refresh = 0;
    uint8_t m_option = 0;
    uint32_t m_soundSet = 0;
};

class CharacterSoundComponentManager final : public PooledComponentManager<CharacterSoundComponent> {
public:
    using PooledComponentManager::PooledComponentManager;
    ~CharacterSoundComponentManager() override;

    bool Initialize() override;
    void Release() override;
    // Bank C of the character's body row joins the creation's request.
    bool CollectCharacterResources(const CharacterResourceKey& key, const CharacterKeyContext& context,
                                   ResourceRequestSet* request) override;
    // Type 38 for a character whose body row names bank C and bank A or B.
    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;
    void OnBeforeActivation(EntityManager& manager, Entity& entity) override;
    void OnBeforeDestruction(EntityManager& manager, Entity& entity) override;
    // The frame step: every component's UpdateDetectors.
    void UpdatePhase(DeltaTimer& timer);

private:
    bool m_stepRegistered = false;
};

// Binds the character sound component's manager to its row before an entity manager is made.
void RegisterCharacterSoundComponentClasses();
