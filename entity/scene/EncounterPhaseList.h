#pragma once
// EncounterPhaseList: the stages of a scene or encounter script that fights in stages, in creation
// order (a phase's position is its phase index): up to 24 phases, created while the script sets
// itself up, started together, driven by commands and frame updates, asked about over a leading
// range and destroyed when the script ends. Embedded in its script; main thread only.
#include <cstdint>

#include "entity/scene/EncounterPhase.h"

struct NodeBuildDesc;

struct EncounterPhaseDesc {
    EncounterOwner* owner = nullptr;
    bool counted = false;
    bool tagged = false;
    uint8_t tag = 0;
};

struct EncounterPhaseConfig {
    int32_t kind = 1;
    EncounterConditionPair pairs[3];
    bool optionA = false;
    bool optionB = false;
    EncounterTaskSetup tasks;
    bool useNotices = false;
};

struct EncounterPhaseCommand {
    int32_t target = 0;
    int32_t phase = 0;
    bool allPhases = false;
    bool upTo = false;
    bool upToThen5 = false;
    bool resendAfter = false;
    bool fallback = false;
    bool wholeRange = false;
};

struct EncounterRange {
    int32_t taskStop = -1;
    int32_t treeReset = -1;
    int32_t activation = -1;
    bool passA = false;
    bool modeA = false;
    bool modeB = false;
    bool closeNotice = false;
};

struct EncounterTotals {
    bool complete = true;
    uint64_t total = 0;
    uint64_t alive = 0;
    uint32_t kinds = 0;
    uint64_t aliveUpTo = 0;
};

class EncounterPhaseList {
public:
    static constexpr uint32_t kMaxPhases = 24;

    EncounterPhaseList() = default;
    ~EncounterPhaseList() { ReleaseAll(); }
    EncounterPhaseList(const EncounterPhaseList&) = delete;
    EncounterPhaseList& operator=(const EncounterPhaseList&) = delete;

    // False only when the phase cannot be allocated; a 25th phase is destroyed at once.
    bool AddPhase(const EncounterPhaseDesc& desc);
    // Links the description's node under the last phase (at most 24 per phase) and has the
    // owner's builder build it. False when there is no phase, no node or no room.
    bool AddNodeToLastPhase(const NodeBuildDesc& desc);
    // Ends the set-up of the last phase: its kind, conditions, options and tasks; the builder no
    // longer files into the phase's request list.
    void ConfigureLastPhase(const EncounterPhaseConfig& config);
    void StartAll();
    void LinkPhases();
    void DestroyAll();
    void ReleaseAll();
    void ApplyRanges(const EncounterRange& range);
    void ApplyCommand(const EncounterPhaseCommand& command);
    void SendUpdateCheck();
    void Update(DeltaTimer& timer);
    void OnGameEvent(const GameEvent& event);
    EncounterTotals CountTotals(int32_t upTo);
    void EnterPhaseNotice(uint32_t index);
    void SetHold(bool on);
    bool IsReady() const { return true; }
    bool FindDoneCondition(uint32_t from, uint32_t* index) const;
    bool IsBusy(uint32_t index) const;
    uint8_t HighestLevel(int32_t upTo) const;
    // Whether a node of the trees of phases 0..upTo carries the value (false for a negative upTo).
    bool FindValue(int32_t upTo, int32_t value) const;
    // Registers (on) or unregisters every phase's tree with the script system's node registry.
    void RegisterTrees(bool on);
    // Runs the root visitor of every phase with the value.
    void ForEachRoot(int32_t value);

    // Range queries over phases 0..upTo: all-of a flag, any-of a flag (false for an empty list or
    // a negative upTo); `tested` counts the phases looked at.
    bool AllOf(int32_t upTo, uint32_t flag, uint32_t* tested = nullptr) const;
    bool AnyOf(int32_t upTo, uint32_t flag, uint32_t* tested = nullptr) const;
    bool AnyTaskPairPending(int32_t upTo) const;

    uint64_t count = 0;
    EncounterPhase* phases[kMaxPhases] = {};

private:
    EncounterPhase* Last() const { return count != 0 ? phases[count - 1] : nullptr; }
    template <class Test>
    bool Range(int32_t upTo, bool all, Test&& test, uint32_t* tested) const;
};
