#include "render/RenderObjectHolder.h"

#include "platform/scene/SceneNode.h"
#include "render/RenderObject.h"

RenderObjectHolder::~RenderObjectHolder()
{
    ReleaseRenderObject();
    SetOwnNode(nullptr);
}

void RenderObjectHolder::SetOwnNode(SceneNode* node)
{
    SceneNode* old = m_ownNode;
    m_ownNode = node;
    if (old != nullptr && old != node) {
        old->Release();
    }
}

void RenderObjectHolder::AttachUnder(SceneNode* parent)
{
    if (parent != nullptr && m_ownNode != nullptr && parent != m_ownNode) {
        AttachSceneNode(parent, m_ownNode);
    }
}

void RenderObjectHolder::SetCurveValue(float value)
{
    if (m_object != nullptr) {
        m_object->SetParameter(value);
    }
}

void RenderObjectHolderList::Append(RenderObjectHolder* holder)
{
    if (holder == nullptr || holder->holderList != nullptr) {
        return;
    }
    holder->holderPrev = m_last;
    holder->holderNext = nullptr;
    holder->holderList = this;
    (m_last != nullptr ? m_last->holderNext : m_first) = holder;
    m_last = holder;
    ++m_size;
}

void RenderObjectHolderList::Remove(RenderObjectHolder* holder)
{
    if (holder == nullptr || holder->holderList != this) {
        return;
    }
    (holder->holderPrev != nullptr ? holder->holderPrev->holderNext : m_first) = holder->holderNext;
    (holder->holderNext != nullptr ? holder->holderNext->holderPrev : m_last) = holder->holderPrev;
    holder->holderPrev = nullptr;
    holder->holderNext = nullptr;
    holder->holderList = nullptr;
    --m_size;
}

RenderObjectHolder* RenderObjectHolderList::PopFront()
{
    RenderObjectHolder* first = m_first;
    Remove(first);
    return first;
}
