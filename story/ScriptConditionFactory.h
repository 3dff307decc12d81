#pragma once
// ScriptConditionFactory: makes the script runtime's condition objects (kinds 101, 10, 21, 104 and
// 107) for an owner script; a condition object takes frame updates and game events and answers
// whether it is done or busy; it is told to end before it is released. Main thread only.
#include <cstdint>

#include "platform/core/RefCountedObject.h"

class DeltaTimer;
class GameEvent;

class ScriptCondition : public RefCountedObject {
public:
    virtual void Update(DeltaTimer& timer) = 0;
    virtual void OnEvent(const GameEvent& event) = 0;
    virtual bool IsDone() const = 0;
    virtual bool IsBusy() const = 0;
    virtual void End(int32_t extraValue, int32_t value) = 0;
    int32_t kind = 0;
};

struct ScriptConditionDesc {
    int32_t kind = 0;
    int32_t ownerKind = 0;
    int32_t ownerId = 0;
    int32_t value = 0;
    int32_t extraValue = 0;
};

class ScriptConditionFactory {
public:
    // A new condition object with one reference, or null.
    virtual ScriptCondition* Create(const ScriptConditionDesc& desc) = 0;

protected:
    ~ScriptConditionFactory() = default;
};
