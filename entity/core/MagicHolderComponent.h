#pragma once
// MagicHolderComponent (component type 27): the component of a magic-owning entity. It holds up to
// 64 live magic objects (one reference each), updates them in an early and a late pass per frame
// (an object's late-run flag chooses), steps their elements between the passes, retires an object
// once all its elements are done and asks for its entity's destruction whenever a pass ends with
// nothing held. Combat and AI ask it about its objects; messages go to every element and listener.
// Main thread: the three frame phases run serially over the live list.
#include <cstdint>
#include <vector>

#include "entity/core/Component.h"
#include "entity/core/PooledComponentManager.h"

class DeltaTimer;
class MagicObject;
struct WorldPosition;

// Told of every message a holder passes on.
class MagicHolderListener {
public:
    virtual ~MagicHolderListener() = default;
    virtual void OnMagicMessage(int64_t message) = 0;
};

class MagicHolderComponent final : public TypedComponent<MagicHolderComponent> {
public:
    static constexpr uint32_t kSlotCount = 64;
    static constexpr uint32_t kEarlyPass = 0;
    static constexpr uint32_t kLatePass = 1;

    MagicHolderComponent();
    ~MagicHolderComponent() override;

    // Holds the object in the first free slot; with all 64 in use nothing happens (false) and the
    // caller keeps its reference.
    bool AddMagicObject(MagicObject* object);
    // The first held object (in slot order) of the caster whose magic id is in the list.
    MagicObject* FindByCaster(uint32_t casterId, const uint32_t* magicIds, uint32_t count) const;
    // A held object of the magic id and variant (0: any) nearer than the distance.
    bool IsAnyWithin(const WorldPosition& position, float distance, uint32_t magicId, uint32_t variant) const;
    // Every element of every held object hears it (notification 8), then every listener.
    void Notify(int64_t message);
    void AddListener(MagicHolderListener* listener);

    // One pass (0 early, 1 late) over the objects whose late-run flag equals it; see the class
    // comment. The entity's destruction is asked for when nothing is held at its end.
    void UpdatePass(const DeltaTimer& timer, uint32_t pass);
    // Every element of every held object takes its step.
    void StepElements(const DeltaTimer& timer);
    // Releases every held object (its elements first) and frees every slot.
    void ReleaseAll();
    void Shutdown(Entity* entity) override { (void)entity; ReleaseAll(); }

    uint32_t GetHeldCount() const;
    // The object in slot i, or null.
    MagicObject* GetSlot(uint32_t i) const { return i < kSlotCount ? m_objects[i] : nullptr; }

private:
    void FreeSlot(uint32_t slot);

    MagicObject* m_objects[kSlotCount] = {};
    // The free slots in the order they are taken.
    uint8_t m_free[kSlotCount];
    uint32_t m_freeCount = 0;
    std::vector<MagicHolderListener*>* m_listeners = nullptr;
};

// The manager of type 27: the early pass, the elements' steps and the late pass as three frame
// steps; magic-owning entities (origin row 6 of category 0) require the type with types 6 and 7.
class MagicHolderComponentManager final : public PooledComponentManager<MagicHolderComponent> {
public:
    static constexpr uint32_t kMagicOriginRow = 6;

    using PooledComponentManager::PooledComponentManager;
    ~MagicHolderComponentManager() override;

    bool Initialize() override;
    void Release() override;
    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;

    void EarlyPassPhase(DeltaTimer& timer);
    void ElementsPhase(DeltaTimer& timer);
    void LatePassPhase(DeltaTimer& timer);
    // The holder entities of the caster's objects that do not follow its time run at the scale.
    void SetCastTimeScale(uint32_t casterId, float scale);

private:
    void UnregisterSteps();
    bool m_stepsRegistered = false;
};
