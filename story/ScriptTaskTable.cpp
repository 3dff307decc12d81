#include "story/ScriptTaskTable.h"

ScriptTaskTable::Node* ScriptTaskTable::FindNode(const ScriptTaskKey& key)
{
    for (Node& node : m_nodes) {
        if (node.key == key) {
            return &node;
        }
    }
    return nullptr;
}

const ScriptTaskTable::Node* ScriptTaskTable::FindNode(const ScriptTaskKey& key) const
{
    return const_cast<ScriptTaskTable*>(this)->FindNode(key);
}

void ScriptTaskTable::Define(const ScriptTaskKey& key)
{
    if (key.IsSet() && FindNode(key) == nullptr) {
        m_nodes.push_back(Node{key});
    }
}

ScriptTaskStartResult ScriptTaskTable::Start(const ScriptTaskRequest& request)
{
    Node* node = FindNode(request.key);
    if (node == nullptr) {
        return {};
    }
    node->receiver = request.receiver;
    node->state = request.deferred != 0 ? kNodeHeld : kNodeRunning;
    if (node->state == kNodeRunning && node->receiver != nullptr) {
        node->receiver->OnTaskStarted();
    }
    return ScriptTaskStartResult{true, node->state};
}

void ScriptTaskTable::Stop(const ScriptTaskKey& key, uint64_t argument)
{
    (void)argument;
    ++m_stops;
    Finish(key);
}

bool ScriptTaskTable::Signal(const ScriptTaskKey& key)
{
    Node* node = FindNode(key);
    if (node == nullptr || node->state != kNodeRunning) {
        return false;
    }
    ++node->signals;
    return true;
}

void ScriptTaskTable::Finish(const ScriptTaskKey& key)
{
    Node* node = FindNode(key);
    if (node == nullptr || node->state == 0 || node->state == kNodeFinished) {
        return;
    }
    node->state = kNodeFinished;
    if (ScriptTaskReceiver* receiver = node->receiver) {
        node->receiver = nullptr;
        receiver->OnTaskFinished();
    }
}

void ScriptTaskTable::Detach(const ScriptTaskReceiver* receiver)
{
    for (Node& node : m_nodes) {
        if (node.receiver == receiver) {
            node.receiver = nullptr;
        }
    }
}

bool ScriptTaskTable::IsIdle(const ScriptTaskKey& key) const
{
    const Node* node = FindNode(key);
    if (node == nullptr) {
        return true;
    }
    if (node->state == kNodeFinished) {
        return true;
    }
    return node->state != kNodeRunning && !node->slotsBusy;
}

void ScriptTaskTable::SetSlotsBusy(const ScriptTaskKey& key, bool busy)
{
    if (Node* node = FindNode(key)) {
        node->slotsBusy = busy;
    }
}

int32_t ScriptTaskTable::GetNodeState(const ScriptTaskKey& key) const
{
    const Node* node = FindNode(key);
    return node != nullptr ? node->state : 0;
}

uint32_t ScriptTaskTable::GetSignalCount(const ScriptTaskKey& key) const
{
    const Node* node = FindNode(key);
    return node != nullptr ? node->signals : 0;
}
