#pragma once
// ActionCommandSource: a generic act to perform (an action id, a value, parameters and an optional
// target position or target point) that can be issued to a character: it becomes a request for
// battle action row 3 with the default command row (row 10 of data table 15). A plain record that
// holds one reference to its target point; main thread.
#include <cstdint>

#include "entity/core/EntityId.h"
#include "platform/scene/WorldPosition.h"

class ActionRequestComponent;
class TargetPoint;
struct BattleActionRequest;
struct CurrentAction;

class ActionCommandSource {
public:
    // The battle action row every issued source asks for.
    static constexpr uint32_t kGenericActionRow = 3;
    // Parameter word 11's bit for the source's flag byte.
    static constexpr uint32_t kFlagParameterBit = 1u << 3;

    ActionCommandSource() = default;
    ActionCommandSource(const ActionCommandSource&) = delete;
    ActionCommandSource& operator=(const ActionCommandSource&) = delete;
    ~ActionCommandSource();

    // Holds `point` (a reference is added) in place of the current one.
    void SetTargetPoint(TargetPoint* point);
    TargetPoint* GetTargetPoint() const { return m_targetPoint; }

    // Writes the source into the request; the target is the source's point, or a new fixed point
    // at the source's position when that has a sector node, or none.
    void FillRequest(BattleActionRequest& request) const;
    // Resets the action's command to the default row and assigns it the filled request.
    void AssignToAction(CurrentAction& action) const;
    // Hands the request to the character: to its current action, or as its pending request.
    // Nothing without the component.
    void Issue(ActionRequestComponent* component) const;
    // Whether the entity is carrying out this source's act; false for an entity that is gone.
    bool IsRunningOn(EntityId entity) const;

    WorldPosition position;
    uint32_t actionId = 0;
    float value = 0.0f;
    float parameters[3] = {};
    uint8_t flag = 0;

private:
    TargetPoint* m_targetPoint = nullptr;
};

// The value of the entity's AI combat component chosen by its mode; 0 without the component.
uint32_t GetAiCombatModeValue(EntityId entity);
