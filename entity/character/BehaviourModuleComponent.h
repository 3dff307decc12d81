#pragma once
// BehaviourModuleComponent (component type 35): the behaviour modules of a character of kind 1
// or 9, in one list ordered by their rows' priority (the highest first; among equal priorities
// a newer module comes later); the last module is the top one, which drives the character. Game
// code changes the list at once (AddModule, RemoveModule) or through the request block that
// ApplyRequests works off at the start of the character's frame steps. It also embeds the
// character's lock-on targeting state and runs the player controller's three frame steps for
// the controlled character. Made by its manager's pool; main thread.
#include <cstdint>
#include <vector>

#include "entity/core/Component.h"
#include "gameplay/ControlObject.h"
#include "gameplay/TargetingState.h"

class BehaviourModule;
class DeltaTimer;
struct DataRow;
class InputActionState;
struct MovementCommand;

class BehaviourModuleComponent final : public TypedComponent<BehaviourModuleComponent> {
public:
    static constexpr uint32_t kRemovalSlots = 4;
    static constexpr uint32_t kParameterWords = 6;
    static constexpr uint32_t kGaugeModule = 49;
    static constexpr uint32_t kModeModule = 72;
    static constexpr uint32_t kCommandModule = 76;
    static constexpr uint32_t kModuleEvent = 4003;

    BehaviourModuleComponent() = default;
    ~BehaviourModuleComponent() override;
    BehaviourModuleComponent(const BehaviourModuleComponent&) = delete;
    BehaviourModuleComponent& operator=(const BehaviourModuleComponent&) = delete;

    // Keeps the owner in the targeting state and the controlled-character record and caches
    // row 0 of data table 327.
    bool Initialize(const ComponentBuildContext& context) override;
    // Shuts the targeting down, restores the player controller's override pair and removes
    // every module.
    void Shutdown(Entity* entity) override;
    // Before activation: the owner's combat component goes to the targeting state, and its body
    // point seeds the state's seven targets.
    void BindTargeting();

    // The module list.
    // Makes and inserts the module of the id (nothing for 0, an id already listed, or an id
    // the factory makes nothing for); the top change is announced to the old and new top.
    void AddModule(uint32_t id, const uint64_t* parameters);
    // Removes the first module of the id; in every case the pending removals of the id clear.
    void RemoveModule(uint32_t id, uint8_t reason);
    void RemoveAllModules();
    // A return to idle: every module resets, those whose row byte 137 is set go.
    void ResetModules(uint8_t reason);
    // Drops the modules whose row byte 135 is set (an interruption).
    void DropInterruptibleModules(uint8_t reason);
    // Snaps the special gauge down to the next of 25200, 16800, 8400 and 0 below it (unless
    // `keepGauge`, the game-wide hold or the parameters' flag 0x400), then removes module 49.
    void EndGaugeModule(bool keepGauge);

    // Requests.
    void RequestAddModule(uint32_t id) { m_pendingAdd = id; }
    void RequestReplaceModules(uint32_t id) { m_pendingReplace = id; }
    // Answers the slot index the scan stopped at (4 when all were full and slot 0 was replaced).
    uint32_t RequestRemoveModule(uint32_t id);
    uint64_t* GetCreationParameters() { return m_parameters; }
    uint32_t GetPendingAdd() const { return m_pendingAdd; }
    uint32_t GetPendingRemoval(uint32_t slot) const { return slot < kRemovalSlots ? m_removals[slot] : 0; }
    void ApplyRequests();

    // Queries (from the top module down unless said otherwise).
    BehaviourModule* GetTopModule(bool activeOnly) const;
    uint32_t GetTopModuleId() const;
    BehaviourModule* FindModule(uint32_t id) const;
    bool HasModule(uint32_t id) const { return FindModule(id) != nullptr; }
    // Whether some module is active.
    bool HasActiveModule() const { return GetTopModule(true) != nullptr; }
    // Every module's id from the first to the last.
    void CollectModuleIds(std::vector<uint32_t>* ids) const;
    uint32_t GetModuleCount() const { return static_cast<uint32_t>(m_modules.size()); }
    bool IsTopModuleSpecial() const;
    bool GetTopModuleStepFlag() const;
    uint32_t GetTopModuleMovementRowId() const;
    uint32_t GetActionRowId() const;
    bool AllModulesFlag145() const;
    bool AnyModuleFlag158() const;
    uint32_t GetSetId() const;
    // Every module's row byte 151 is set, and the controlled character's current action row
    // (when it has a key) has byte 312.
    bool AllModulesFlag151() const;
    // The mode row of the first module, top down, that has a mode (null: none).
    const DataRow* GetTopMode() const;
    // Mode row value 60 + 4 x index: of the top active module, or the first non-zero among the
    // active modules with a mode.
    uint32_t GetModeParameter(uint32_t index, bool topActiveOnly) const;
    // Mode row values: module 72's when it has a mode, else the first non-zero.
    uint32_t GetModeRowValue80() const;
    uint32_t GetTopModeRowValue80() const;
    uint32_t GetModeRowValue68() const;
    uint32_t GetModeRowValue72() const;
    // The top active module's mode actions (mode row 52 / 56), overridden by module 72's mode,
    // the player controller's condition 82 (394) and condition 76 with ability set 9 (352 / 353).
    uint32_t GetTopModeAction52() const;
    uint32_t GetTopModeAction56() const;
    // The command row (data table 728): module 76 and ability set 7 first, then the first
    // non-zero module row value 104 top down, skipping modules flagged for removal.
    uint32_t GetCommandRowId() const;
    // Column index + 1 of the command row (0 without one).
    uint32_t GetCommandValue(uint32_t index) const;
    // The top module's ability row (data table 619) column index + 1, else the current ability
    // set's value.
    int32_t GetAbilityValue(uint32_t index) const;
    uint32_t GetAbilityRowId() const;
    // Whether the controlled character may take a command now.
    bool CanTakeCommand() const;

    // The notifications, passed to every module from the top down.
    void NotifyA(uint64_t value);
    void NotifyB(uint64_t value);
    void NotifyC(uint64_t a, uint64_t b);
    void NotifyD(uint64_t value);

    // The player controller's frame steps for the controlled character.
    void UpdateStep(const DeltaTimer& frame);
    void InputStep(const DeltaTimer& frame, const InputActionState* input, Entity* entity, MovementCommand* command);
    void LateStep(const DeltaTimer& frame);

    // Broadcasts event 4003 for the entity (nothing for 0).
    static void AnnounceModuleEvent(uint32_t entityId);

    TargetingState targeting;
    ControlObject controlObject;

    // The controlled-character record.
    struct ControlledRecord {
        Entity* owner = nullptr;
        float countdownA = 0.0f;  // scaled seconds
        float countdownB = 0.0f;  // unscaled seconds
        uint8_t replacing = 1;
        uint8_t inputFlag = 0;
        uint8_t resetFlag = 0;
        uint32_t inputValue = 0;
        uint8_t pendingResult = 0;
    };
    ControlledRecord controlled;

    // The lock-on state: override rows by slot (0: none), the target it is forced onto and its
    // flag word (bit 3: a forced target is set).
    struct LockOnState {
        static constexpr uint32_t kForcedTargetBit = 1u << 3;
        uint32_t overrideRows[2] = {};
        uint64_t forcedTarget = 0;
        uint32_t flags = 0;
    };
    LockOnState lockOn;
    // The component's own flag word; while any of bits 2 to 4 is set the character plays no idle
    // variant.
    static constexpr uint32_t kNoIdleVariantBits = (1u << 2) | (1u << 3) | (1u << 4);
    uint32_t flags = 0;

private:
    bool IsOwnerControlled() const;
    uint32_t FirstActiveModeValue(uint32_t column) const;
    uint32_t TopModeAction(uint32_t column) const;
    void RecordAddedForPlayer(uint32_t id, const uint64_t* parameters);
    // Unlinks, tells and destroys the module at `index`.
    void DropAt(size_t index, uint8_t reason);
    void DropFlagged(uint32_t rowByte, uint8_t reason, bool reset);

    // First module first; the last is the top module.
    std::vector<BehaviourModule*> m_modules;
    uint64_t m_parameters[kParameterWords] = {};
    uint32_t m_pendingAdd = 0;
    uint32_t m_removals[kRemovalSlots] = {};
    uint32_t m_pendingReplace = 0;
};
