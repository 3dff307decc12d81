#pragma once
// CharacterRenderObjectComponent (type 53): the small lights the camera makes for a character
// (a point or a direction), kept on the character's scene node, each paired with a source
// object of the character (an attached collision object) whose state decides whether the light
// is lit. Each frame the camera steps the component: it shows or hides the lights by its rules
// (never while the character's state bit 0 is set or the component is suppressed) and every
// light's lit flag follows its source. The battle side also hands the component the entity's
// kind-21 collision volumes. Holders come from the graphics parameter manager's light pool and
// go back at Shutdown. Main thread.
#include <cstdint>

#include "entity/core/Component.h"
#include "entity/core/PooledComponentManager.h"
#include "entity/core/RenderObjectList.h"

class CollisionBody;
struct Vector3;

// The battle side's receiver of the kind-21 volumes of a character.
class CharacterVolumeReceiver {
public:
    virtual void AcceptVolume(Entity& entity, CollisionBody* volume) = 0;

protected:
    ~CharacterVolumeReceiver() = default;
};

class CharacterRenderObjectComponent final : public TypedComponent<CharacterRenderObjectComponent>,
                                             public RenderObjectList {
public:
    static constexpr uint32_t kPairCapacity = 8;
    // Kind-21 volumes kept until the battle side takes them.
    static constexpr uint32_t kVolumeCapacity = 8;

    struct Pair {
        CollisionBody* source = nullptr;  // one reference
        RenderObjectHolder* light = nullptr;
    };

    ~CharacterRenderObjectComponent() override;

    // Stores the owner.
    bool Initialize(const ComponentBuildContext& context) override;
    // Clears the owner and the pairs and gives every light back.
    void Shutdown(Entity* entity) override;

    // A light of the light pool placed at `value` (or turned to it, with `isDirection`), hung
    // on the owner's node and paired with `source`; null when the eight pairs are taken, the
    // component has no owner, the pool is exhausted (0x96020000 reported) or the light cannot
    // be made.
    RenderObjectHolder* AddLight(CollisionBody* source, const Vector3& value, bool isDirection);
    uint32_t GetPairCount() const { return static_cast<uint32_t>(m_pairCount); }
    const Pair& GetPair(uint32_t index) const { return m_pairs[index < kPairCapacity ? index : 0]; }

    void SetSuppressed(bool suppressed) { m_suppressed = suppressed; }
    bool IsSuppressed() const { return m_suppressed; }
    // The camera's frame step: `cameraShows` is the camera's own rule; the lights are shown
    // when it holds, the owner's state bit 0 is clear and the component is not suppressed.
    // Each light is lit while its source has layer 0 enabled and is in the simulation.
    void Step(bool cameraShows);

    // A kind-21 volume of the owner: handed to the receiver when one is set, else kept (one
    // reference; false when the keep list is full or there is no volume).
    bool AcceptVolume(CollisionBody* volume);
    // Hands the kept volumes over and hands later ones straight on; null stops that.
    void SetVolumeReceiver(CharacterVolumeReceiver* receiver);
    uint32_t GetKeptVolumeCount() const { return m_volumeCount; }

    Entity* GetOwner() const { return m_owner; }

private:
    void ReleaseVolumes();

    Entity* m_owner = nullptr;
    uint64_t m_pairCount = 0;
    Pair m_pairs[kPairCapacity];
    bool m_suppressed = false;
    CharacterVolumeReceiver* m_receiver = nullptr;
    CollisionBody* m_volumes[kVolumeCapacity] = {};
    uint32_t m_volumeCount = 0;
};

// The type's manager: entities with a character row (data table 26) need the type; the camera
// steps every live component once a frame through StepAll.
class CharacterRenderObjectComponentManager final : public PooledComponentManager<CharacterRenderObjectComponent> {
public:
    using PooledComponentManager::PooledComponentManager;

    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;
    // The camera's rule for one component (true: its lights may show).
    using CameraRule = bool (*)(void* context, const CharacterRenderObjectComponent& component);
    void StepAll(CameraRule rule, void* context);
};
