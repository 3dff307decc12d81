#include "render/RenderObjectHolder.h"

#include "platform/scene/SceneNode.h"
#include "render/RenderObject.h"

RenderObjectHolder::~RenderObjectHolder()
{
    ReleaseRenderObject();
    SetOwnNode(nullptr);
    SetOwnNodeB(nullptr);
}

namespace {

void HolderReplaceNode(SceneNode*& slot, SceneNode* node)
{
    SceneNode* old = slot;
    slot = node;
    if (old != nullptr && old != node) {
        old->Release();
    }
}

}  // namespace

void RenderObjectHolder::SetOwnNode(SceneNode* node)
{
    HolderReplaceNode(m_ownNode, node);
}

void RenderObjectHolder::SetOwnNodeB(SceneNode* node)
{
    HolderReplaceNode(m_ownNodeB, node);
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
