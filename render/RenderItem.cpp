#include "render/RenderItem.h"

#include "render/RenderObject.h"

void RenderItem::SetRenderFlag(uint32_t flag, bool value)
{
    if (m_object != nullptr) {
        m_object->SetRenderFlag(flag, value);
    }
}

void RenderItem::AdoptRenderObject(RenderObject* object)
{
    RenderObject* old = m_object;
    m_object = object;
    if (old != nullptr && old != object) {
        old->Release();
    }
}

void RenderItemList::Append(RenderItem* item)
{
    item->listPrev = m_last;
    item->listNext = nullptr;
    item->listOwner = this;
    if (m_last != nullptr) {
        m_last->listNext = item;
    } else {
        m_first = item;
    }
    m_last = item;
    ++m_size;
}

void RenderItemList::InsertAfter(RenderItem* position, RenderItem* item)
{
    if (position == nullptr || position->listOwner != this) {
        Append(item);
        return;
    }
    item->listOwner = this;
    item->listPrev = position;
    item->listNext = position->listNext;
    if (position->listNext != nullptr) {
        position->listNext->listPrev = item;
    } else {
        m_last = item;
    }
    position->listNext = item;
    ++m_size;
}

void RenderItemList::Remove(RenderItem* item)
{
    if (item == nullptr || item->listOwner != this) {
        return;
    }
    (item->listPrev != nullptr ? item->listPrev->listNext : m_first) = item->listNext;
    (item->listNext != nullptr ? item->listNext->listPrev : m_last) = item->listPrev;
    item->listPrev = nullptr;
    item->listNext = nullptr;
    item->listOwner = nullptr;
    --m_size;
}

void RenderItemList::TakeAll(RenderItemList& other)
{
    while (RenderItem* item = other.First()) {
        other.Remove(item);
        Append(item);
    }
}
