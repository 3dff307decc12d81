#include "story/ScriptSystem.h"

#include <algorithm>

#include "story/ScriptMessage.h"

ScriptSystem* g_scriptSystem = nullptr;

ScriptSystem::~ScriptSystem()
{
    for (uint32_t i = 0; i < kSubManagerCount; ++i) {
        AdoptSubManager(i, nullptr);
    }
    AdoptSceneControllerList(nullptr);
    AdoptSceneOptionList(nullptr);
    g_scriptSystem = nullptr;
}

void ScriptSystem::Shutdown()
{
    for (ScriptSubManager* manager : m_owned) {
        if (manager != nullptr) {
            manager->Shutdown();
        }
    }
    if (m_sceneControllerList != nullptr) {
        m_sceneControllerList->Shutdown();
    }
}

void ScriptSystem::AdoptSceneControllerList(ScriptSubManager* list)
{
    ScriptSubManager* old = m_sceneControllerList;
    m_sceneControllerList = list;
    delete old;
}

void ScriptSystem::AdoptSceneOptionList(ScriptSubManager* list)
{
    ScriptSubManager* old = m_sceneOptionList;
    m_sceneOptionList = list;
    delete old;
}

bool ScriptSystem::IsReady()
{
    for (ScriptSubManager* manager : m_owned) {
        if (manager != nullptr && !manager->IsReady()) {
            return false;
        }
    }
    return true;
}

void ScriptSystem::AdoptSubManager(uint32_t index, ScriptSubManager* manager)
{
    ScriptSubManager* old = m_owned[index];
    m_owned[index] = manager;
    if (old != nullptr && m_subManagers[index] == old) {
        m_subManagers[index] = nullptr;
    }
    if (manager != nullptr) {
        m_subManagers[index] = manager;
    }
    delete old;
}

void ScriptSystem::NotifyMapLeft(bool reset)
{
    for (ScriptSubManager* manager : m_owned) {
        if (manager != nullptr) {
            manager->OnMapLeft(reset);
        }
    }
}

SceneScript* ScriptSystem::FindScript(int32_t kind, int32_t id) const
{
    auto found = m_scripts.find({kind, id});
    return found != m_scripts.end() ? found->second : nullptr;
}

SceneScript* ScriptSystem::FindScriptById(int32_t id) const
{
    for (const auto& [key, script] : m_scripts) {
        if (key.second == id) {
            return script;
        }
    }
    return nullptr;
}

void ScriptSystem::RegisterScript(int32_t kind, int32_t id, SceneScript* script)
{
    m_scripts[{kind, id}] = script;
}

void ScriptSystem::UnregisterScript(int32_t kind, int32_t id)
{
    m_scripts.erase({kind, id});
}

bool ScriptSystem::SendMessage(const ScriptMessage& message, uint32_t value)
{
    // A copy: a handler may remove itself while it hears the message.
    const std::vector<ScriptMessageHandler*> handlers = m_messageHandlers;
    for (ScriptMessageHandler* handler : handlers) {
        if (handler->OnScriptMessage(message, value)) {
            return true;
        }
    }
    return false;
}

void ScriptSystem::RemoveMessageHandler(ScriptMessageHandler* handler)
{
    m_messageHandlers.erase(std::remove(m_messageHandlers.begin(), m_messageHandlers.end(), handler),
                            m_messageHandlers.end());
}

// The script runtime's own frame work joins these once the runtime exists.
void ScriptSystem::Update(DeltaTimer&) {}
void ScriptSystem::UpdateLate(DeltaTimer&) {}

void ScriptSystem::RegisterScopeTree(const ScriptNode* root)
{
    if (root != nullptr && !IsScopeTreeRegistered(root)) {
        m_scopeTrees.push_back(root);
    }
}

void ScriptSystem::UnregisterScopeTree(const ScriptNode* root)
{
    m_scopeTrees.erase(std::remove(m_scopeTrees.begin(), m_scopeTrees.end(), root), m_scopeTrees.end());
}

bool ScriptSystem::IsScopeTreeRegistered(const ScriptNode* root) const
{
    return std::find(m_scopeTrees.begin(), m_scopeTrees.end(), root) != m_scopeTrees.end();
}

void ScriptSystem::RemoveListener(ScriptListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}
