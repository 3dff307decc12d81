#pragma once
// BodyLayerSwitchComponent (component type 37): the object body of an entity built from an
// object row (origin kind 2): its row of data table 37, the collision bodies of its parts (at
// most 32) whose layer 13 it switches, a state handler of priority 100, and the fade-in and
// grounding it does for the object: faded in when it activates (unless made with creation flag
// 0x100000), dropped onto the ground once per stage. The bodies belong to their parts; main
// thread, except the grounding step, which the object pass runs on job workers.
#include <cstdint>

#include "entity/core/CharacterStateComponent.h"
#include "entity/core/Component.h"

class CollisionBody;
struct DataRow;

class BodyLayerSwitchComponent final : public TypedComponent<BodyLayerSwitchComponent> {
public:
    static constexpr uint32_t kMaxBodies = 32;
    static constexpr uint32_t kLayer = 13;
    static constexpr uint32_t kLayerOn = 0x1;
    static constexpr uint32_t kGrounded = 0x2;
    static constexpr uint32_t kFadeIn = 0x4;
    static constexpr uint32_t kStageActive = 0x8;
    // Creation flag of an object shown at once.
    static constexpr uint32_t kCreateNoFadeIn = 0x100000;

    // Only for object-row entities: the object row, the state handler, the fade-in choice.
    bool Initialize(const ComponentBuildContext& context) override;
    void Shutdown(Entity* entity) override;

    // Lists a body (false when 32 are listed) and gives it the current layer state.
    bool AddBody(CollisionBody* body);
    // Applies the layer to every listed body.
    void SetLayerOn(bool on);
    // As SetLayerOn, only when the state changes.
    void SetCollisionEnabled(bool on);
    bool IsLayerOn() const { return (flags & kLayerOn) != 0; }
    uint32_t GetBodyCount() const { return m_count; }

    // Drops the object onto the ground below it; false while its body stands on something.
    bool SnapToGround();
    // The before-activation step: layer 13 on, and the fade-in when asked for.
    void OnBeforeActivation();
    // One object of the grounding pass: the stage byte is kept, and the object is grounded once
    // per stage.
    void GroundingStep(bool stageActive);

    const DataRow* GetObjectRow() const { return m_objectRow; }
    const CharacterStateHandler& GetHandler() const { return m_handler; }

    uint32_t flags = kFadeIn;

private:
    CollisionBody* m_bodies[kMaxBodies] = {};
    uint32_t m_count = 0;
    CharacterStateHandler m_handler{100};
    const DataRow* m_objectRow = nullptr;
};
