#pragma once
// InteractiveObjectManager: the two-state interactive world objects. One instance, created by the
// world-system builder and reached through g_interactiveObjectManager from then until the builder's
// destroy pass; its world-system operations do nothing yet. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "game/world/WorldObject.h"

// A controller registered with a gate: told the gate's reports and that the gate goes away.
class InteractiveGateWatcher {
public:
    virtual void OnGateReport(int32_t kind) = 0;
    virtual void OnGateRemoved() = 0;

protected:
    ~InteractiveGateWatcher() = default;
};

// A two-position interactive object (type 20): at rest closed (position 0) or open (1), or moving
// between them. Open and close start a move (the time value in hundredths of a second, at most
// 10000); the object's own update ends it. Up to four controllers register with it.
class InteractiveGate {
public:
    static constexpr uint32_t kMaxWatchers = 4;
    static constexpr int32_t kMaxTimeValue = 10000;

    bool IsMoving() const { return m_moving; }
    bool IsOpen() const { return !m_moving && m_position == 1; }
    bool IsClosed() const { return !m_moving && m_position == 0; }
    void Open(int32_t timeValue, bool flag) { StartMove(1, timeValue, flag); }
    void Close(int32_t timeValue) { StartMove(0, timeValue, false); }
    // The move under way reaches its position.
    void FinishMove()
    {
        m_moving = false;
        m_position = m_target;
    }
    void SetPosition(int32_t position)
    {
        m_moving = false;
        m_position = m_target = position;
    }
    // False when four are registered already.
    bool Register(InteractiveGateWatcher* watcher);
    void Unregister(InteractiveGateWatcher* watcher);
    // Tells every registered controller (a copy of the list: they may unregister meanwhile).
    void Report(int32_t kind);
    uint32_t GetWatcherCount() const { return uint32_t(m_watchers.size()); }
    const std::vector<InteractiveGateWatcher*>& GetWatchers() const { return m_watchers; }

    // The last move asked for.
    int32_t GetTarget() const { return m_target; }
    int32_t GetLastTimeValue() const { return m_timeValue; }
    bool GetLastOpenFlag() const { return m_openFlag; }
    uint32_t GetMoveCount() const { return m_moveCount; }

private:
    void StartMove(int32_t target, int32_t timeValue, bool flag)
    {
        m_moving = true;
        m_target = target;
        m_timeValue = timeValue < kMaxTimeValue ? timeValue : kMaxTimeValue;
        m_openFlag = flag;
        ++m_moveCount;
    }
    std::vector<InteractiveGateWatcher*> m_watchers;
    int32_t m_position = 0;
    int32_t m_target = 0;
    int32_t m_timeValue = 0;
    bool m_openFlag = false;
    bool m_moving = false;
    uint32_t m_moveCount = 0;
};

class InteractiveObjectManager : public WorldObject<InteractiveObjectManager> {
public:
    InteractiveObjectManager() = default;
    ~InteractiveObjectManager() override;

    // The gate of a layout id (null: none).
    InteractiveGate* FindGate(uint32_t layoutId) const;
    InteractiveGate& AddGate(uint32_t layoutId);
    // Its registered controllers are told before it goes.
    void RemoveGate(uint32_t layoutId);

private:
    std::map<uint32_t, std::unique_ptr<InteractiveGate>> m_gates;
};

extern InteractiveObjectManager* g_interactiveObjectManager;
