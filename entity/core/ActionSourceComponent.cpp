#include "entity/core/ActionSourceComponent.h"

#include "entity/core/ActionRequestComponent.h"
#include "entity/core/ActionSource.h"
#include "entity/core/Entity.h"

TORVALE_DEFINE_RUNTIME_TYPE(ActionSourceComponent, Component);

ActionSourceComponent::~ActionSourceComponent()
{
    delete m_source;
}

void ActionSourceComponent::SetSource(ActionSource* source)
{
    if (source == m_source) {
        return;
    }
    if (m_source != nullptr) {
        m_source->OnReplaced();
        delete m_source;
    }
    m_source = source;
    if (source == nullptr) {
        return;
    }
    source->OnAttached();
    if (auto* requests = GetEntity() != nullptr ? GetEntity()->Get<ActionRequestComponent>() : nullptr) {
        requests->SetCurrentSource(source);
        requests->SetFallbackSource(source);
    }
}

void ActionSourceComponent::Shutdown(Entity* entity)
{
    if (m_source == nullptr) {
        return;
    }
    if (auto* requests = entity != nullptr ? entity->Get<ActionRequestComponent>() : nullptr) {
        if (requests->GetFallbackSource() == m_source) {
            requests->SetFallbackSource(nullptr);
        }
        if (requests->GetCurrentSource() == m_source) {
            requests->FallBackToFallbackSource();
        }
    }
    m_source->OnDetached();
    delete m_source;
    m_source = nullptr;
}
