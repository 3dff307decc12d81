#include "entity/scene/ScriptTaskHandle.h"

#include "story/ScriptSystem.h"

namespace {

ScriptTaskTable* TaskTable() { return g_scriptSystem != nullptr ? &g_scriptSystem->GetTaskTable() : nullptr; }

}  // namespace

ScriptTaskHandle::~ScriptTaskHandle()
{
    if (ScriptTaskTable* table = TaskTable()) {
        table->Detach(this);
    }
}

void ScriptTaskHandle::Reset()
{
    Stop();
    m_key = ScriptTaskKey{};
    m_argument = 0;
    m_finished = false;
    m_deferred = false;
    m_option = 0;
}

ScriptTaskStartResult ScriptTaskHandle::Start(bool startNow)
{
    m_running = false;
    m_finished = false;
    m_deferred = !startNow;
    ScriptTaskStartResult result;
    if (ScriptTaskTable* table = TaskTable()) {
        result = table->Start(ScriptTaskRequest{m_key, m_argument, uint8_t(m_deferred), m_option, this});
    }
    if (!result.started) {
        m_finished = true;
    }
    return result;
}

void ScriptTaskHandle::Signal()
{
    ScriptTaskTable* table = TaskTable();
    if (m_key.IsSet() && table != nullptr) {
        table->Signal(m_key);
    }
}

void ScriptTaskHandle::Stop()
{
    if (!m_key.IsSet()) {
        return;
    }
    m_deferred = false;
    if (ScriptTaskTable* table = TaskTable()) {
        table->Detach(this);
        table->Stop(m_key, m_argument);
    }
}

bool ScriptTaskHandle::IsIdle() const
{
    const ScriptTaskTable* table = TaskTable();
    return table == nullptr || table->IsIdle(m_key);
}
