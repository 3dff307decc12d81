#pragma once
// GameEvent: one event delivered by the EventBus: up to eight typed arguments, each a kind and a
// 64-bit value (kind 1 the event id, kinds 2 to 5 integer parameters 1 to 4, kind 6 an entity
// id, kind 7 a second entity id). A plain value, built on the stack by whoever broadcasts.
#include <cstdint>

struct GameEventArgument {
    uint32_t kind = 0;
    uint64_t value = 0;
};

class GameEvent {
public:
    static constexpr uint32_t kMaxArguments = 8;
    static constexpr uint32_t kKindEventId = 1;
    static constexpr uint32_t kKindFirstParam = 2;
    static constexpr uint32_t kKindEntityId = 6;
    static constexpr uint32_t kKindLinkedEntityId = 7;

    // Arguments past the eighth are dropped.
    void Add(uint32_t kind, uint64_t value)
    {
        if (m_count < kMaxArguments) {
            m_arguments[m_count++] = {kind, value};
        }
    }
    uint32_t GetArgumentCount() const { return m_count; }
    const GameEventArgument& GetArgument(uint32_t i) const { return m_arguments[i]; }
    // The value of the first argument of `kind`, or `fallback` when there is none.
    uint64_t Find(uint32_t kind, uint64_t fallback = 0) const
    {
        for (uint32_t i = 0; i < m_count; ++i) {
            if (m_arguments[i].kind == kind) {
                return m_arguments[i].value;
            }
        }
        return fallback;
    }
    uint32_t GetEventId() const { return static_cast<uint32_t>(Find(kKindEventId)); }
    // The identifying arguments of an entity, in this order: its id (kind 5, the fourth integer
    // parameter), its placement id (kind 6) and its placed-object origin (kind 7, 0 when none).
    void AddEntityArguments(uint32_t entityId, uint32_t placementId, uint64_t placedObjectOrigin)
    {
        Add(kKindFirstParam + 3, entityId);
        Add(kKindEntityId, placementId);
        Add(kKindLinkedEntityId, placedObjectOrigin);
    }
    // Integer parameter 1 to 4.
    int64_t GetParam(uint32_t n) const { return static_cast<int64_t>(Find(kKindFirstParam + n - 1)); }
    int64_t GetParam1() const { return GetParam(1); }
    int64_t GetParam4() const { return GetParam(4); }

private:
    GameEventArgument m_arguments[kMaxArguments];
    uint32_t m_count = 0;
};

// What hears the bus.
class GameEventListener {
public:
    virtual void OnGameEvent(const GameEvent& event) = 0;

protected:
    ~GameEventListener() = default;
};
