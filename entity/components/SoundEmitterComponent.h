#pragma once
// SoundEmitterComponent (component type 9): the positional sound emitters of an entity. Each
// entry plays at an offset from the entity, one of its locators or a scene node; it follows the
// entity every frame or is placed once, and an auto-remove entry goes away (its callback run
// once) when its sound has finished. The component pauses every playing emitter while one of the
// entity's state bits that hide it is off, silences its mute-grouped sounds on request, marks its
// emitters moved when the entity's body jumps, and keeps the entity's voice probe: a
// sound-environment probe placed at the character's face each frame. Made with the entity by its
// manager; adding and removing sounds happens on the game-logic thread, the two per-frame updates
// run as posted calls (one component per call, touching only what it owns).
#include <cstdint>
#include <vector>

#include "entity/core/CharacterBodyListener.h"
#include "entity/core/Component.h"
#include "entity/core/PooledComponentManager.h"
#include "platform/core/Vector3.h"

class DeltaTimer;
class LocatorComponent;
class LocatorSkeletonSource;
class SceneNode;
class SoundEmitter;
class SoundEnvironment;
struct SoundEnvironmentProbe;
struct WorldPosition;

// Called when an auto-remove entry goes: (user data, the entry's emitter).
struct SoundCompletion {
    void (*function)(void* user, SoundEmitter* emitter) = nullptr;
    void* user = nullptr;
};

// What AddSound is asked for.
struct SoundRequest {
    int32_t locatorId = 0;
    uint8_t autoRemove = 0;
    uint8_t follow = 0;
    uint8_t placeOnce = 0;
    uint8_t withVoiceProbe = 0;
    uint8_t muteGrouped = 0;
    Vector3 offset;
    Vector3 secondVector;
    SoundCompletion completion;
    SceneNode* sceneNode = nullptr;
};

class SoundEmitterComponent final : public TypedComponent<SoundEmitterComponent> {
public:
    // Entry flags.
    static constexpr uint32_t kEntryAutoRemove = 0x1;
    static constexpr uint32_t kEntryFollow = 0x2;
    static constexpr uint32_t kEntryPlaceOnce = 0x4;
    static constexpr uint32_t kEntryMuteGrouped = 0x8;
    // Component flag bit 0: the mute-grouped sounds are silenced.
    static constexpr uint8_t kFlagMuted = 0x1;
    // State bits that never pause the emitters.
    static constexpr uint32_t kIgnoredStateBits = (1u << 1) | (1u << 2) | (1u << 9);
    // The voice probe's points, in order of preference, and its least range.
    static constexpr int32_t kVoiceLocator = 1201;
    static constexpr int32_t kCentreLocator = 1011;
    static constexpr float kMinVoiceRange = 30.0f;

    struct SoundEntry {
        SoundEmitter* emitter = nullptr;
        int32_t locatorId = 0;
        uint32_t flags = 0;
        Vector3 offset;
        Vector3 secondVector;
        SoundCompletion completion;
        SceneNode* sceneNode = nullptr;
    };

    SoundEmitterComponent();
    ~SoundEmitterComponent() override;

    // Registers the body listener with the entity's body (a full list leaves it unregistered).
    bool Initialize(const ComponentBuildContext& context) override;
    // Frees the voice probe (detaching every emitter first), releases every emitter and leaves
    // the body's listeners.
    void Shutdown(Entity* entity) override;
    // Bits 1, 2 and 9 change nothing; any other bit records whether it is off, and when the
    // record turns non-zero or back to zero every playing emitter is paused or resumed.
    void OnEntityStateBit(const EntityStateChange& change) override;

    // A new emitter owned by a new entry; null while muted for a mute-grouped request, or when
    // no emitter can be made.
    SoundEmitter* AddSound(const SoundRequest& request);
    SoundEmitter* AddSoundDefault() { return AddSound(SoundRequest{}); }
    // Removes the emitter's entry and releases the emitter; nothing for an emitter without one.
    void RemoveSound(SoundEmitter* emitter);
    // Enabling clears the muted flag; disabling sets it and stops the mute-grouped sounds once.
    void SetSoundsEnabled(bool enable);
    // Plays a sound once at the request's offset (through its locator); no entry remains.
    bool PlayOneShotAt(const void* sound, const SoundRequest& request, float volume, float parameter,
                       uint32_t soundIndex);
    // The sound-environment probe of the entity's voice: made on first need (not for the
    // player's character) when the environment uses probes. Returns the environment (or null).
    SoundEnvironment* EnsureVoiceProbe();

    // The per-frame steps.
    void UpdateEmitters();
    void UpdateVoiceProbe();

    // The world position of an offset from the entity through a locator (0: none) and the
    // entity's rotation; false without an entity.
    bool PlaceOffset(int32_t locatorId, const Vector3& offset, WorldPosition* out) const;

    // The offset of the face: locator 1201, else bone "j_face", else locator 1011, else bone
    // "n_center"; false when none exists.
    static bool FindVoiceOffset(LocatorComponent* locators, const LocatorSkeletonSource* bones, Vector3* out);
    // The probe's range: 30, or the voice source's range, or the farthest audible distance of a
    // sound the entries play, whichever is largest.
    float VoiceRange(float voiceSourceRange) const;

    // Told by the body: every emitter is marked moved and the voice probe is reset.
    void OnTeleported();

    uint32_t GetEntryCount() const { return static_cast<uint32_t>(m_entries.size()); }
    const SoundEntry& GetEntry(uint32_t i) const { return m_entries[i]; }
    SoundEnvironmentProbe* GetVoiceProbe() const { return m_voiceProbe; }
    // The space the entity's sounds are sampled in: its voice probe, or none.
    const void* GetSoundSpace() const { return m_voiceProbe; }
    uint32_t GetOffMask() const { return m_offMask; }
    bool IsMuted() const { return (m_flags & kFlagMuted) != 0; }
    bool IsListeningToBody() const { return m_bodyRegistered; }

private:
    class BodyListener final : public CharacterBodyListener {
    public:
        explicit BodyListener(SoundEmitterComponent* owner) : m_owner(owner) {}
        void OnTeleported(CharacterBodyComponent&, uint32_t) override { m_owner->OnTeleported(); }

    private:
        SoundEmitterComponent* m_owner;
    };

    SoundEmitter* CreateEmitter(bool withVoiceProbe);
    void ReleaseEntry(SoundEntry& entry);
    void FreeVoiceProbe();
    uint32_t AreaValue() const;

    BodyListener m_bodyListener;
    std::vector<SoundEntry> m_entries;
    SoundEnvironmentProbe* m_voiceProbe = nullptr;
    uint32_t m_offMask = 0;
    uint8_t m_flags = 0;
    bool m_bodyRegistered = false;
};

// The manager of type 9: two frame steps, each posting one call type over the live list (the
// emitters' update and the voice probes' update); both do nothing while the list is empty.
class SoundEmitterComponentManager final : public PooledComponentManager<SoundEmitterComponent> {
public:
    using PooledComponentManager::PooledComponentManager;
    ~SoundEmitterComponentManager() override;

    bool Initialize() override;
    void Release() override;
    void UpdateEmittersPhase(DeltaTimer& timer);
    void UpdateVoiceProbesPhase(DeltaTimer& timer);

private:
    void UnregisterSteps();
    bool m_stepsRegistered = false;
};

// Binds the sound emitter component's manager to its row before an entity manager is made.
void RegisterSoundEmitterComponentClasses();
