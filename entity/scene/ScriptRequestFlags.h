#pragma once
// ScriptRequestFlags: the one arbiter of the 30 game-wide changes that scene and encounter scripts
// ask for (lock a feature, hold a music layer off, hold events back, point the streaming focus at
// an object, carry a transition's parameters ...). Each flag is exclusive (one holder at a time)
// or shared (any number); its first grant and its last release run its effect, and its holder
// writes the flag's small data block that other subsystems read.
//
// Holders are the scripts that take part in requests: each keeps a pointer to its RequestHolder
// record and passes the address of that pointer as its key; the arbiter knows a holder only by the
// record pointer. Sub-manager 0 of the ScriptSystem, which adopts and destroys it; reached through
// ScriptRequestFlags::Get. Main thread only, no locking; every refusal is silent.
#include <cstdint>

#include "entity/core/EntityReference.h"
#include "game/services/CountedHold.h"
#include "story/ScriptSystem.h"

class AllocatorRef;

// The flags a holder holds: bit n of word n / 32 for flag n.
struct RequestHolder {
    uint32_t bits[2] = {};
};
using RequestHolderKey = RequestHolder* const*;

// A script by kind and id; {0, 0} is none.
struct ScriptPair {
    int32_t kind = 0;
    int32_t id = 0;
    bool IsSet() const { return kind != 0 && id != 0; }
};

// Flag 0: where the script points the UI target.
struct ScriptTargetRequest {
    EntityReference targets[3];
    uint8_t use = 0;
    uint8_t enable = 1;
    uint32_t parameter = 0;
    uint16_t shortParameter = 0;
};

// Flag 2: the result screen the script asks for.
struct ResultScreenRequest {
    int32_t kind = 0;
    uint8_t on = 0;
    uint8_t option = 0;
    uint16_t spare = 0;
};

// Flag 28: an object the streaming should follow on behalf of a script.
struct StreamingFocusEntry {
    int32_t scriptKind = 0;
    int32_t scriptId = 0;
    uint32_t layoutId = 0;
    uint32_t spare = 0;
};

struct StreamingFocusList {
    static constexpr uint32_t kCapacity = 8;
    uint32_t count = 0;
    StreamingFocusEntry entries[kCapacity];  // most recent first
};

// Flag 29: the parameters of a scripted transition.
struct TransitionBlock {
    uint64_t value64 = 0;
    uint32_t value32 = 0;
    uint32_t values[3] = {};
    uint16_t flagWord = 0;  // low byte set: the block outlives the release
};

// The data blocks of the flags: written by the holder, read by the subsystems that follow the flag.
struct RequestFlagData {
    ScriptTargetRequest target;         // 0
    uint32_t uiTargetId = 0;            // 1
    uint8_t uiTargetFlag = 0;           // 1
    ResultScreenRequest result;         // 2
    ScriptPair transitionSource;        // 3
    uint32_t destinationLocation = 0;   // 4
    uint32_t restartPartySetting = 0;   // 5
    uint8_t flagBytes[30] = {};         // the flag byte of flags 6, 8, 9, 17, 23, 25, 26 and 27
    uint16_t value12 = 0;
    uint32_t lockOnRow13 = 0;
    uint64_t value14 = 0;
    uint32_t questId16 = 0;
    ScriptPair promptOwner18;
    uint32_t value18 = 0;
    ScriptPair script19;
    ScriptPair playerControl21;
    uint64_t value24 = 0;
    StreamingFocusList streamingFocus;  // 28
    TransitionBlock transition29;
};

class ScriptRequestFlags final : public ScriptSubManager {
public:
    static constexpr uint32_t kFlagCount = 30;
    static constexpr int32_t kShared = 0;
    static constexpr int32_t kExclusive = 1;
    // Frame steps between the last release of flag 20 and the end of its music hold.
    static constexpr uint32_t kMusicReleaseSteps = 2;
    static constexpr uint32_t kHeldMusicLayer = 7;

    // Holder records and list nodes come from `allocator` (the shared channel in the game).
    explicit ScriptRequestFlags(AllocatorRef* allocator);
    ~ScriptRequestFlags() override;
    ScriptRequestFlags(const ScriptRequestFlags&) = delete;
    ScriptRequestFlags& operator=(const ScriptRequestFlags&) = delete;

    // The script system's instance, or null.
    static ScriptRequestFlags* Get();

    // A new holder with no flags, appended to the holders; false (nothing changed, 0x96020000
    // reported) when it cannot be allocated.
    bool AddHolder(RequestHolder** holderKey);
    // Unlinks the holder and frees it; the flags it held count no more, their effects do not run.
    void RemoveHolder(RequestHolder** holderKey);
    // Gives up every flag the holder holds, in flag order, with their release effects.
    void ReleaseAll(RequestHolderKey holderKey);

    // True only when the flag was granted now.
    bool Request(RequestHolderKey holderKey, uint32_t flag);
    void Release(RequestHolderKey holderKey, uint32_t flag);
    bool IsHeldBy(RequestHolderKey holderKey, uint32_t flag) const;
    uint32_t CountHolders(uint32_t flag) const;
    uint32_t GetHolderCount() const { return m_holderCount; }

    // Data setters: they write only while the caller holds the flag.
    void SetTarget(RequestHolderKey holderKey, const ScriptTargetRequest& description);  // 0
    void SetResultRequest(RequestHolderKey holderKey, const ResultScreenRequest& request);  // 2
    void AddStreamingFocus(RequestHolderKey holderKey, const StreamingFocusEntry& entry);  // 28
    void RemoveStreamingFocus(RequestHolderKey holderKey, const StreamingFocusEntry& entry);  // 28

    // Whether `candidate` may become the transition source (flag 3's pair); a displaced stored
    // source is told so.
    bool MayReplaceTransitionSource(const ScriptPair& candidate) const;
    // Sets the controlled character's lock-on override row (0 clears it).
    static void SetPlayerBehaviourMode(uint32_t rowId);

    // The flag-20 music hold: counted down once per frame step after the last release.
    void StepMusicRelease();
    void EndMusicHoldNow();
    uint32_t GetMusicReleaseCountdown() const { return m_musicReleaseCountdown; }

    RequestFlagData& Data() { return m_data; }
    const RequestFlagData& Data() const { return m_data; }
    int32_t GetAdmission(uint32_t flag) const { return m_admission[flag]; }
    // 0 shared, 1 exclusive; any other code refuses every request.
    void SetAdmission(uint32_t flag, int32_t code) { m_admission[flag] = code; }
    const CountedHold& GetGameDataHold() const { return m_gameDataHold; }
    const CountedHold& GetEventRunnerHold() const { return m_eventRunnerHold; }

    // Sub-manager operations.
    void FrameUpdate(DeltaTimer& timer) override;
    void Shutdown() override;
    void OnMapLeft(bool reset) override;

private:
    struct Node {
        Node* next;
        Node* previous;
        RequestHolder* holder;
    };

    Node* FindNode(const RequestHolder* holder) const;
    void ApplyChange(uint32_t flag, bool granted);
    void RunGrantEffect(uint32_t flag);
    void RunReleaseEffect(uint32_t flag);
    // The flag byte of a shared flag, with the effects of flags 8 and 9.
    void SetFlagByte(uint32_t flag, bool on);

    AllocatorRef* m_allocator;
    Node m_sentinel;
    uint32_t m_holderCount = 0;
    int32_t m_admission[kFlagCount];
    RequestFlagData m_data;
    CountedHold m_gameDataHold;     // flag 10
    CountedHold m_eventRunnerHold;  // flag 11
    uint32_t m_musicReleaseCountdown = 0;
};
