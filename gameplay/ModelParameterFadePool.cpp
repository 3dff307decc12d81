#include "gameplay/ModelParameterFadePool.h"

#include "platform/core/RefCountedObject.h"

ModelParameterFadePool::ModelParameterFadePool()
{
    m_active.next = m_active.previous = &m_active;
    m_free.next = m_free.previous = &m_free;
    for (Node& node : m_nodes) {
        LinkBefore(&m_free, &node);
    }
}

ModelParameterFadePool::~ModelParameterFadePool()
{
    ReleaseAll();
}

void ModelParameterFadePool::Unlink(Node* node)
{
    node->previous->next = node->next;
    node->next->previous = node->previous;
    node->next = node->previous = node;
}

void ModelParameterFadePool::LinkBefore(Node* head, Node* node)
{
    node->next = head;
    node->previous = head->previous;
    head->previous->next = node;
    head->previous = node;
}

ModelParameterFade* ModelParameterFadePool::Start(const char* name, uint32_t kind, RefCountedObject* heldObject,
                                                  float delay, float duration)
{
    Node* node = m_free.next;
    if (node == &m_free) {
        return nullptr;
    }
    Unlink(node);
    ModelParameterFade* fade = &m_payloads[node - m_nodes];
    *fade = ModelParameterFade{};
    fade->name = name != nullptr ? name : "";
    fade->kind = kind;
    fade->delay = delay;
    fade->duration = duration;
    if (heldObject != nullptr) {
        heldObject->AddRef();
        fade->heldObject = heldObject;
    }
    node->payload = fade;
    LinkBefore(&m_active, node);
    return fade;
}

void ModelParameterFadePool::End(Node* node)
{
    Unlink(node);
    ModelParameterFade* fade = node->payload;
    node->payload = nullptr;
    LinkBefore(&m_free, node);
    if (fade->heldObject != nullptr) {
        fade->heldObject->Release();
    }
    *fade = ModelParameterFade{};
}

void ModelParameterFadePool::Update(float seconds)
{
    for (Node* node = m_active.next; node != &m_active;) {
        Node* next = node->next;
        node->payload->Update(seconds);
        if (node->payload->IsFinished()) {
            End(node);
        }
        node = next;
    }
}

void ModelParameterFadePool::ReleaseAll()
{
    while (m_active.next != &m_active) {
        End(m_active.next);
    }
}

uint32_t ModelParameterFadePool::EndMatching(const char* name, uint32_t kindMask)
{
    const std::string wanted = name != nullptr ? name : "";
    uint32_t ended = 0;
    for (Node* node = m_active.next; node != &m_active;) {
        Node* next = node->next;
        const ModelParameterFade& fade = *node->payload;
        if (fade.kind < 32 && ((kindMask >> fade.kind) & 1) != 0 && fade.name == wanted) {
            End(node);
            ++ended;
        }
        node = next;
    }
    return ended;
}

uint32_t ModelParameterFadePool::GetActiveCount() const
{
    uint32_t count = 0;
    for (const Node* node = m_active.next; node != &m_active; node = node->next) {
        ++count;
    }
    return count;
}

const ModelParameterFade* ModelParameterFadePool::GetActive(uint32_t index) const
{
    for (const Node* node = m_active.next; node != &m_active; node = node->next, --index) {
        if (index == 0) {
            return node->payload;
        }
    }
    return nullptr;
}
