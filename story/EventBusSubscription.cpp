#include "story/EventBusSubscription.h"

#include "story/EventBus.h"

bool EventBusSubscription::Start()
{
    if (!m_active && g_eventBus != nullptr) {
        g_eventBus->AddListener(m_listener);
        m_active = true;
    }
    return m_active;
}

void EventBusSubscription::Stop()
{
    // A bus destroyed meanwhile has dropped its list already; a new one never had this listener.
    if (m_active && g_eventBus != nullptr) {
        g_eventBus->RemoveListener(m_listener);
    }
    m_active = false;
}
