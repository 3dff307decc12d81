#include "world/InteractiveObjectManager.h"

InteractiveObjectManager* g_interactiveObjectManager = nullptr;

InteractiveObjectManager::~InteractiveObjectManager()
{
    g_interactiveObjectManager = nullptr;
}

bool InteractiveGate::Register(InteractiveGateWatcher* watcher)
{
    for (InteractiveGateWatcher* present : m_watchers) {
        if (present == watcher) {
            return true;
        }
    }
    if (m_watchers.size() >= kMaxWatchers) {
        return false;
    }
    m_watchers.push_back(watcher);
    return true;
}

void InteractiveGate::Unregister(InteractiveGateWatcher* watcher)
{
    for (size_t i = 0; i < m_watchers.size(); ++i) {
        if (m_watchers[i] == watcher) {
            m_watchers.erase(m_watchers.begin() + std::ptrdiff_t(i));
            return;
        }
    }
}

void InteractiveGate::Report(int32_t kind)
{
    const std::vector<InteractiveGateWatcher*> watchers = m_watchers;
    for (InteractiveGateWatcher* watcher : watchers) {
        watcher->OnGateReport(kind);
    }
}

InteractiveGate* InteractiveObjectManager::FindGate(uint32_t layoutId) const
{
    auto found = m_gates.find(layoutId);
    return found != m_gates.end() ? found->second.get() : nullptr;
}

InteractiveGate& InteractiveObjectManager::AddGate(uint32_t layoutId)
{
    std::unique_ptr<InteractiveGate>& gate = m_gates[layoutId];
    if (!gate) {
        gate = std::make_unique<InteractiveGate>();
    }
    return *gate;
}

void InteractiveObjectManager::RemoveGate(uint32_t layoutId)
{
    auto found = m_gates.find(layoutId);
    if (found == m_gates.end()) {
        return;
    }
    const std::vector<InteractiveGateWatcher*> watchers = found->second->GetWatchers();
    for (InteractiveGateWatcher* watcher : watchers) {
        watcher->OnGateRemoved();
    }
    m_gates.erase(found);
}
