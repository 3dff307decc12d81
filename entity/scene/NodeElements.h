#pragma once
// The elements of a node element set. Condition elements test the node's targets (a value set by
// its mode, or a group of child conditions with exclusion bits); action elements spawn the node's
// entries in waves (WaveElement, five states) or keep them alive and respawn them after a random
// delay (RespawnElement, six states). Spawning is done by script messages addressed to the
// entries. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "entity/core/EntityReference.h"
#include "entity/scene/AllocatorVector.h"
#include "entity/scene/SpawnSchedule.h"
#include "entity/util/StateMachine.h"
#include "game/world/WorldObject.h"
#include "platform/scene/WorldPosition.h"

class DeltaTimer;

// A node entry: the reference of a placed object or spawn point, its respawn marker and the
// argument of its spawn message.
struct NodeEntry {
    EntityReference reference;
    uint8_t respawnMarker = 0;
    uint8_t argument = 0;
};

// What an action element reads of its row.
struct NodeActionRow {
    int32_t field48 = 0;  // 3: the wave waits for commands 1 and 3
    bool placeFirst = false;  // the wave places a target at a spawn point before spawning it
    int32_t scheduleMode = 0;
    float scheduleStart = 0.0f;
    float scheduleEnd = 0.0f;
    int32_t rowKind = 0;  // 3: the respawn element is commanded as a group
    bool options[3] = {};  // respawn flags 3, 4 and 5
    float minDelay = 0.0f;
    float maxDelay = 0.0f;
};

class Entity;

// A candidate that a wave's sub-element offers for its targets: kind 3 names a placed object by
// its layout reference.
struct WaveCandidate {
    static constexpr int32_t kKindLayoutReference = 3;
    int32_t kind = 0;
    EntityReference reference;
};

// The sub-element a wave drives (a script runtime object).
class WaveDriver {
public:
    virtual ~WaveDriver() = default;
    // The candidates for the wave's targets; null when it has none.
    virtual const std::vector<WaveCandidate>* GetCandidates() const { return nullptr; }
    // Its initial sub-state.
    virtual int32_t Init() = 0;
    virtual void Start(int32_t argument) = 0;
    virtual bool Check() = 0;
    virtual int32_t GetState() const = 0;
    virtual bool IsReady() const = 0;
};

// Gives a respawn element a spawn point: a position and a facing.
class SpawnPointProvider {
public:
    virtual ~SpawnPointProvider() = default;
    virtual WorldPosition GetPosition() const = 0;
    virtual float GetFacing() const = 0;
};

// Told when an element starts or stops and which target finished.
class NodeElementListener {
public:
    virtual ~NodeElementListener() = default;
    virtual void OnElementStarted(bool allFinished) { (void)allFinished; }
    virtual void OnElementStopped() {}
    virtual void OnTargetFinished(uint32_t entityId) { (void)entityId; }
};

class ConditionElement {
public:
    virtual ~ConditionElement() = default;
    virtual void Init(int32_t payload) { (void)payload; }
    virtual void Reset() {}
    virtual void SetMode(int32_t mode) { (void)mode; }
    virtual bool Match(int32_t value) { (void)value; return false; }
    virtual bool IsFlagged() const { return false; }
    virtual bool IsSatisfied() const = 0;
    virtual int32_t GetValue() const { return 0; }
    // The id compared by a group's Match.
    virtual int32_t GetId() const { return 0; }

    int32_t ownerValue = 0;
    std::vector<EntityReference> targets;
};

// Satisfied while the value set by its mode is non-zero.
class ValueCondition final : public ConditionElement {
public:
    void SetMode(int32_t mode) override { m_value = mode; }
    bool IsSatisfied() const override { return m_value != 0; }
    int32_t GetValue() const override { return m_value; }

private:
    int32_t m_value = 0;
};

// Up to 64 child conditions: modes 0..4 give the children modes 0, 4, 6, 6, 5; in child mode 6 a
// match excludes a child and only the children not excluded are asked; mode 0 always holds.
class TargetGroupCondition final : public ConditionElement {
public:
    static constexpr uint32_t kMaxChildren = 64;
    void AddChild(std::unique_ptr<ConditionElement> child);
    void SetMode(int32_t mode) override;
    bool Match(int32_t value) override;
    bool IsSatisfied() const override;
    int32_t GetChildMode() const { return m_childMode; }
    uint64_t GetExclusions() const { return m_exclusions; }

private:
    std::vector<std::unique_ptr<ConditionElement>> m_children;
    int32_t m_mode = 0;
    int32_t m_childMode = 0;
    uint64_t m_exclusions = 0;
};

class ActionElement {
public:
    virtual ~ActionElement() = default;
    virtual void Init(const NodeActionRow& row) = 0;
    virtual void Reset() {}
    virtual void Command(int32_t command) = 0;
    // The frame update (event 1 of its machine).
    virtual void Update(DeltaTimer& timer) = 0;
    virtual bool IsFinished() const = 0;
    virtual bool Accepts(int32_t value) const { (void)value; return false; }

    bool Flag(uint32_t bit) const { return (flags >> bit & 1u) != 0; }
    void SetFlag(uint32_t bit, bool on) { flags = on ? flags | (1u << bit) : flags & ~(1u << bit); }
    int32_t GetState() const { return machine.GetState(); }

    int32_t index = 0;
    int32_t value = 0;
    uint32_t flags = 0;
    std::vector<NodeEntry> entries;
    NodeElementListener* listener = nullptr;
    SimpleStateMachine machine;

protected:
    void SendToEntries(uint32_t type) const;
};

class WaveElement final : public ActionElement {
public:
    struct Target {
        uint32_t entry = 0;
        float delay = 0.0f;
        bool finished = false;
        uint32_t spawnedId = 0;
        uint32_t assignedId = 0;  // the candidate entity given to the target
    };
    // The state value of a character entity (the character subsystem installs it); candidates
    // are taken only in states 15 and 16, and none without a query.
    using CharacterStateQuery = int32_t (*)(Entity& character);
    static void SetCharacterStateQuery(CharacterStateQuery query);

    void Init(const NodeActionRow& row) override;
    void Command(int32_t command) override;
    void Update(DeltaTimer& timer) override;
    bool IsFinished() const override { return Flag(1); }
    void CountDown(float seconds);
    bool AllReady() const;
    // On: gives each target in turn the nearest candidate character of the sub-element (assign
    // message); the first target without one ends the pass. Off: withdraws every assignment.
    void AssignTargets(bool on);

    WaveDriver* driver = nullptr;
    std::vector<Target> scheduled;
    int32_t step = 0;

private:
    static SimpleStateMachine::Handler Lookup(int32_t state);
    static void Idle(void* owner, int32_t event, void* argument);
    static void Armed(void* owner, int32_t event, void* argument);
    static void Wave(void* owner, int32_t event, void* argument);
    static void Spawning(void* owner, int32_t event, void* argument);
    static void Ending(void* owner, int32_t event, void* argument);
    int32_t DriverInit() { return driver != nullptr ? driver->Init() : 0; }
    void DriverStart(int32_t argument) { if (driver != nullptr) driver->Start(argument); }
    bool DriverCheck() { return driver == nullptr || driver->Check(); }
    int32_t DriverState() const { return driver != nullptr ? driver->GetState() : 0; }
    void RecomputeFinished(bool unsetFinished);
    void SpawnPass();
    NodeActionRow m_row{};
};

class RespawnElement final : public ActionElement {
public:
    struct Target {
        uint32_t entry = 0;
        int32_t state = 0;
        float timer = 0.0f;
        float baseDelay = 0.0f;
        uint32_t flags = 0;
    };
    // One per spawn point provider: scratch score and validity of a pick, seconds since the
    // point was last used (capped at kNeverUsed).
    struct SpawnPoint {
        float score = 0.0f;
        int32_t valid = 0;
        float sinceUse = 10000.0f;
        int32_t spare = 0;
    };
    static constexpr float kNeverUsed = 10000.0f;

    void Init(const NodeActionRow& row) override;
    void Command(int32_t command) override;
    void Update(DeltaTimer& timer) override;
    bool IsFinished() const override;
    void SetTargetState(Target& target, int32_t state);
    void SetRunning(bool on);
    void SpawnPass();

    SpawnPointProvider* const* providers = nullptr;
    uint32_t providerCount = 0;
    std::vector<Target> targets;
    AllocatorVector<SpawnPoint> spawnPoints{GetWorldObjectAllocator()};
    // Whether the entity of an entry still exists (the script runtime's answer; default: no).
    bool (*entityExists)(const NodeEntry& entry) = nullptr;

private:
    static SimpleStateMachine::Handler Lookup(int32_t state);
    static void State0(void* owner, int32_t event, void* argument);
    static void State1(void* owner, int32_t event, void* argument);
    static void SpawnOnce(void* owner, int32_t event, void* argument);
    static void KeepAlive(void* owner, int32_t event, void* argument);
    static void State4(void* owner, int32_t event, void* argument);
    static void State5(void* owner, int32_t event, void* argument);
    void Age(float seconds);
    bool AnyUnfinished() const;
    NodeActionRow m_row{};
};
