#pragma once
// ScriptTaskHandle: a script's handle on one task node of the script system's task table: start it
// (at once or deferred), signal it, stop it and ask whether it is idle. The table reports start and
// finish back to the handle. A handle without a key does nothing. Embedded by value in its script;
// main thread only. The table is the script system's; without a script system nothing starts.
#include <cstdint>

#include "story/ScriptTaskTable.h"

class ScriptTaskHandle final : public ScriptTaskReceiver {
public:
    ScriptTaskHandle() = default;
    ~ScriptTaskHandle();
    ScriptTaskHandle(const ScriptTaskHandle&) = delete;
    ScriptTaskHandle& operator=(const ScriptTaskHandle&) = delete;

    void SetTask(const ScriptTaskKey& key, uint64_t argument, uint8_t option = 0)
    {
        m_key = key;
        m_argument = argument;
        m_option = option;
    }
    // Stops, then forgets the key, the argument and the state bytes.
    void Reset();
    // Asks the table to start the task; when nothing was started the handle counts as finished.
    ScriptTaskStartResult Start(bool startNow);
    void Signal();
    void Stop();
    bool IsIdle() const;

    bool IsRunning() const { return m_running; }
    bool IsFinished() const { return m_finished; }
    bool IsDeferred() const { return m_deferred; }
    const ScriptTaskKey& GetKey() const { return m_key; }

    void OnTaskStarted() override { m_running = true; }
    void OnTaskFinished() override
    {
        m_running = false;
        m_finished = true;
    }

private:
    ScriptTaskKey m_key;
    uint64_t m_argument = 0;
    bool m_running = false;
    bool m_finished = false;
    bool m_deferred = false;
    uint8_t m_option = 0;
};
