#pragma once
// ScriptTaskTable: the script system's task nodes by request key. A start request of a known key
// makes its node run (at once, or held back when deferred) and tells the request's receiver; a
// stop finishes it. So far it keeps only the node states that the script-side task handles ask
// about. Main thread only.
#include <cstdint>
#include <cstring>
#include <vector>

// 32 bytes naming a task; a first word of 0 names none.
struct ScriptTaskKey {
    uint32_t words[8] = {};
    bool IsSet() const { return words[0] != 0; }
    bool operator==(const ScriptTaskKey& other) const { return std::memcmp(words, other.words, sizeof(words)) == 0; }
};

// Told when the task it asked for starts and when it finishes.
class ScriptTaskReceiver {
public:
    virtual void OnTaskStarted() = 0;
    virtual void OnTaskFinished() = 0;

protected:
    ~ScriptTaskReceiver() = default;
};

struct ScriptTaskRequest {
    ScriptTaskKey key;
    uint64_t argument = 0;
    uint8_t deferred = 0;
    uint8_t option = 0;
    ScriptTaskReceiver* receiver = nullptr;
};

struct ScriptTaskStartResult {
    bool started = false;
    int32_t nodeState = 0;
};

class ScriptTaskTable {
public:
    static constexpr int32_t kNodeRunning = 1;
    static constexpr int32_t kNodeHeld = 2;
    static constexpr int32_t kNodeFinished = 3;

    // The tasks the loaded scripts offer (unknown keys start nothing).
    void Define(const ScriptTaskKey& key);
    ScriptTaskStartResult Start(const ScriptTaskRequest& request);
    void Stop(const ScriptTaskKey& key, uint64_t argument);
    // Signals the running node of the key; false without one.
    bool Signal(const ScriptTaskKey& key);
    // The node of the key ended on its own.
    void Finish(const ScriptTaskKey& key);
    // Forgets every result link to the receiver.
    void Detach(const ScriptTaskReceiver* receiver);
    // Finished, or without a running node none of the key's script slots is busy.
    bool IsIdle(const ScriptTaskKey& key) const;
    void SetSlotsBusy(const ScriptTaskKey& key, bool busy);

    int32_t GetNodeState(const ScriptTaskKey& key) const;
    uint32_t GetSignalCount(const ScriptTaskKey& key) const;
    uint32_t GetStopCount() const { return m_stops; }

private:
    struct Node {
        ScriptTaskKey key;
        int32_t state = 0;
        uint32_t signals = 0;
        bool slotsBusy = false;
        ScriptTaskReceiver* receiver = nullptr;
    };
    Node* FindNode(const ScriptTaskKey& key);
    const Node* FindNode(const ScriptTaskKey& key) const;
    std::vector<Node> m_nodes;
    uint32_t m_stops = 0;
};
