#pragma once
// BehaviourModule: one way of controlling a character (a movement style, a mode, a special
// state), made by the behaviour-module factory from a row of data table 71 and held in the
// character's behaviour-module component. The character-state subsystem fills in the module
// classes; the component calls the operations below and reads the fields. Main thread.
#include <cstdint>

class DeltaTimer;
class Entity;
class TargetingState;
struct DataRow;
class InputActionState;
struct MovementCommand;

class BehaviourModule {
public:
    virtual ~BehaviourModule() = default;

    virtual void UpdateTargeting(const DeltaTimer& frame, const InputActionState* input, Entity* entity,
                                 TargetingState* targeting)
    {
        (void)frame, (void)input, (void)entity, (void)targeting;
    }
    virtual void UpdateTop(const DeltaTimer& frame) { (void)frame; }
    virtual void UpdateAny(const DeltaTimer& frame) { (void)frame; }
    virtual void BeginInput(const DeltaTimer& frame, const InputActionState* input, Entity* entity, MovementCommand* command)
    {
        (void)frame, (void)input, (void)entity, (void)command;
    }
    virtual void PeekInput(const DeltaTimer& frame, const InputActionState* input, Entity* entity, MovementCommand* command)
    {
        (void)frame, (void)input, (void)entity, (void)command;
    }
    virtual void HandleTopInput(const DeltaTimer& frame, const InputActionState* input, Entity* entity,
                                MovementCommand* command)
    {
        (void)frame, (void)input, (void)entity, (void)command;
    }
    // True when the module took the input (later modules do not see it).
    virtual bool ConsumeInput(const DeltaTimer& frame, const InputActionState* input, Entity* entity, MovementCommand* command)
    {
        (void)frame, (void)input, (void)entity, (void)command;
        return false;
    }
    virtual void EndInput(const DeltaTimer& frame, const InputActionState* input, Entity* entity, MovementCommand* command)
    {
        (void)frame, (void)input, (void)entity, (void)command;
    }
    virtual void AfterInput(const DeltaTimer& frame, const InputActionState* input, Entity* entity, MovementCommand* command)
    {
        (void)frame, (void)input, (void)entity, (void)command;
    }
    virtual uint8_t LateUpdate(const DeltaTimer& frame)
    {
        (void)frame;
        return 0;
    }
    virtual void OnReset(uint8_t reason) { (void)reason; }
    virtual bool IsActive() const { return true; }
    virtual void OnAdded() {}
    virtual void OnRemoved(uint8_t reason) { (void)reason; }
    virtual void OnBecameTop() {}
    virtual void OnLostTop() {}
    virtual void OnNotifyA(uint64_t value) { (void)value; }
    virtual void OnNotifyB(uint64_t value) { (void)value; }
    virtual void OnNotifyC(uint64_t a, uint64_t b) { (void)a, (void)b; }
    virtual void OnNotifyD(uint64_t value) { (void)value; }

    // The module's row of data table 71 (null reads as the all-zero row: id 0, priority 0).
    const DataRow* row = nullptr;
    // The mode object's row, when the module has a mode.
    bool hasMode = false;
    const DataRow* modeRow = nullptr;
    // The rows of the module's steps and the current step's index.
    const DataRow* const* stepRows = nullptr;
    uint32_t stepCount = 0;
    uint32_t currentStep = 0;
    // Set by the module itself when it wants to go.
    uint8_t removalRequested = 0;
    // The state byte of module 76.
    uint8_t stateByte = 0;
};

// Makes the module of a row of data table 71 for its owner with the six creation words; null
// when no class is registered for the id, the class makes none, or the row is missing.
BehaviourModule* CreateBehaviourModule(uint32_t rowId, uint32_t ownerEntityId, const uint64_t* parameters);
// The maker of a module id (null removes it). Main thread, before the modules are made.
using BehaviourModuleMaker = BehaviourModule* (*)(uint32_t rowId, uint32_t ownerEntityId, const uint64_t* parameters);
void RegisterBehaviourModuleClass(uint32_t rowId, BehaviourModuleMaker maker);
