#pragma once
// BattleMusicController: an encounter's battle music. The encounter's commands (start, next
// phase, success, abort ...) drive a three-state machine (0 idle, 1 playing, 2 ending) that asks
// the script system's music requests for rows and music of table 553 values; layer 8 carries a
// continuing battle theme, other layers the closing music. It may hold request flag 20 while a
// hold command is in force and flag 19 while any phase bit is set. Embedded in the encounter
// notifier; main thread only.
#include <cstdint>

#include "entity/scene/ScriptMusicRequests.h"
#include "entity/util/StateMachine.h"

struct RequestHolder;
class SceneScript;

struct BattleMusic {
    int32_t value = 0;
    int32_t layer = 0;
    int32_t musicId = 0;
    int32_t row = 0;
};

// The table 553 row of a value (all zero without one).
BattleMusic LookupBattleMusic(int32_t value);
// The live script that plays a value itself: a row of type 6 whose condition list's first value
// is the script's id. Null for other rows, an empty list or a script that is gone.
SceneScript* FindBattleMusicScript(int32_t value);
// Plays a value's row and music on its layer straight away, past the request queues.
void PlayBattleMusicNow(int32_t value);
// What a timeline clip does with a battle music value: hands it to the script that plays it, or
// plays it now.
void PlayBattleMusicClip(int32_t value);

class BattleMusicController final : public MusicRequester {
public:
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kPlaying = 1;
    static constexpr int32_t kEnding = 2;
    // Command types.
    static constexpr int32_t kHold = 0;
    static constexpr int32_t kStart = 1;
    static constexpr int32_t kHoldAndStart = 2;
    static constexpr int32_t kAdvance = 3;
    static constexpr int32_t kAdvanceToo = 4;
    static constexpr int32_t kFinish = 5;
    static constexpr int32_t kAdvanceAndEnd = 6;
    static constexpr int32_t kStopAndFinish = 7;

    void Start(ScriptMusicRequests* requests, int32_t ownerKind, int32_t ownerId);
    void Command(int32_t type, int32_t value);
    void SetPhaseBit(bool on, uint32_t bit);

    uint32_t GetMusicPriority() const override { return m_priority; }
    int32_t GetMusicState() const override { return m_machine.GetState(); }
    void OnBecameFirst() override { m_machine.Send(6, nullptr); }

    bool holdsMusicFlag = false;
    bool usesPhaseFlag = false;
    bool restartOnHold = false;
    bool enabled = true;
    const BattleMusic& GetCurrent() const { return m_current; }
    bool IsEnded() const { return m_ended; }

private:
    static SimpleStateMachine::Handler Lookup(int32_t state);
    static void IdleHandler(void* owner, int32_t event, void* argument);
    static void PlayingHandler(void* owner, int32_t event, void* argument);
    static void EndingHandler(void* owner, int32_t event, void* argument);
    void RequestRowAndMusic(int32_t layer);
    void ResumeIfMusic(int32_t layer);
    // The change of value common to states 1 and 2: the old music gives way.
    void ReplaceCurrent();
    void Restart();
    RequestHolder* const* OwnerKey() const;

    ScriptMusicRequests* m_requests = nullptr;
    int32_t m_ownerKind = 0;
    int32_t m_ownerId = 0;
    bool m_musicFlagHeld = false;
    bool m_pending = false;
    SimpleStateMachine m_machine;
    BattleMusic m_current;
    int32_t m_commanded = 0;
    uint64_t m_phaseBits = 0;
    uint32_t m_priority = 0;
    bool m_ended = false;
};
