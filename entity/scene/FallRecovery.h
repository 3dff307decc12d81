#pragma once
// FallRecovery: puts an entity that fell out of play back (game event 2019): party members warp
// back to the leader, other characters and objects go to a safe spot of their spawn source, and
// the stage restarts at the return location when the controlled character (or the mount it rides)
// is concerned. ReturnLocation computes where a restart puts the player: from a script, a quest
// override or the data of the current map. Both belong to the script system's handler block;
// main thread only.
#include <cstdint>

#include "entity/util/StateMachine.h"
#include "story/GameEvent.h"

class Entity;
struct WorldPosition;
struct LoadedMap;

// What ReturnLocation fills.
struct ReturnRequest {
    const LoadedMap* map = nullptr;
    uint8_t scriptData[32] = {};
    uint16_t markers[2] = {256, 0};
    int32_t flags = 0;
    int32_t location = 0;
    int32_t secondLocation = 0;
    bool notMainCharacter = false;
};

// What a script gives for a return: its location and four flag bytes (location given, second
// flag, direct location, fourth flag).
class ReturnLocationProvider {
public:
    virtual ~ReturnLocationProvider() = default;
    virtual void FillReturnData(ReturnRequest* out, bool useScript, int32_t* location, uint8_t flagBytes[4]) = 0;
};

class ReturnLocation {
public:
    static constexpr int32_t kFromMapDefaults = 1 << 0;
    static constexpr int32_t kDirectLocation = 1 << 1;
    static constexpr int32_t kFourthFlag = 1 << 2;
    static constexpr int32_t kScriptLocation = 1 << 7;
    static constexpr int32_t kSecondFlag = 1 << 8;

    // `provider` stands for the script of `ids` (null: none found).
    void Compute(ReturnRequest* out, const int32_t ids[2], bool useScript, ReturnLocationProvider* provider = nullptr) const;
    int32_t NearestReturnPoint() const;

    int32_t defaultLocation = 0;
};

class FallRecovery : public GameEventListener {
public:
    static constexpr uint32_t kEvent = 2019;

    void Initialize();
    void Reset();
    void OnGameEvent(const GameEvent& event) override;
    void WarpToLeader(uint32_t entityId);
    // Moves a character or object entity to a safe spot of its spawn source and returns its
    // character to idle.
    void RelocateToSpawn(Entity& entity);

    bool IsRestarting() const { return (m_flags & 1u) != 0; }
    uint32_t GetRestartCount() const { return m_restarts; }
    ReturnLocation returnLocation;

private:
    static void Idle(void* owner, int32_t event, void* argument);
    static void Restarting(void* owner, int32_t event, void* argument);
    static SimpleStateMachine::Handler Lookup(int32_t state);
    void Restart();
    // Where a relocated entity goes: the first placed point of the spawn script that placed it,
    // its instance's own position, or its placed object's stored position; false when none.
    static bool FindSpawnPosition(const Entity& entity, WorldPosition* out);

    SimpleStateMachine m_machine;
    uint32_t m_flags = 0;
    uint32_t m_restarts = 0;
};
