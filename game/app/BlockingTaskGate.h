#pragma once
// BlockingTaskGate: holds the game while a blocking task runs. Event steps and event timeline
// clips register the task's handler; while it is registered the gate keeps hold flag 5 of the
// GameFrameClock requested (so every frame node that includes that flag waits) and the UI flow
// in its blocking mode. The game-loop step polls the handler and ends the blocking; the event
// code that registered it may also clear it.
//
// One instance, created by the world-system builder and reached through g_blockingTaskGate until
// the destroy pass. Main thread only.
#include <cstdint>

#include "game/world/WorldObject.h"

// A handler: a function of its user data and a 16-byte payload that answers true once the task
// has finished.
struct BlockingTaskHandler {
    using Function = bool (*)(void* userData, const uint8_t* payload);

    Function function = nullptr;
    void* userData = nullptr;
    uint8_t payload[16] = {};

    bool IsSet() const { return function != nullptr; }
    bool IsFinished() const { return function == nullptr || function(userData, payload); }
};

class BlockingTaskGate : public WorldObject<BlockingTaskGate> {
public:
    static constexpr int kHoldFlag = 5;

    BlockingTaskGate() = default;
    ~BlockingTaskGate() override;

    // Registers the handler and holds the game. False, holding nothing, when the handler already
    // reports finished or when another handler is registered (that one stays).
    bool Start(const BlockingTaskHandler& handler);
    // Holds the game: hold flag 5 requested from the next frame on, the UI flow blocking.
    void BeginBlocking();

    bool HasHandler() const { return m_handler.IsSet(); }
    const BlockingTaskHandler& Handler() const { return m_handler; }
    void ClearHandler() { m_handler = BlockingTaskHandler{}; }
    bool IsBlocking() const { return m_blocking != 0; }
    void ClearBlocking() { m_blocking = 0; }

private:
    BlockingTaskHandler m_handler;
    uint8_t m_blocking = 0;
};

extern BlockingTaskGate* g_blockingTaskGate;
