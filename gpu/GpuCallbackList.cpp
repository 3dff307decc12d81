#include "gpu/GpuCallbackList.h"

#include <cstring>
#include <new>

GpuCallbackList::GpuCallbackList(uint32_t inlineNodes) : m_inline(inlineNodes)
{
    for (uint32_t i = inlineNodes; i-- > 0;)
        m_free.push_back(&m_inline[i]);
}

GpuCallbackList::Node* GpuCallbackList::Insert(void* function, void* userData, const void* data, size_t bytes,
                                               bool atFront)
{
    if (bytes > kStorageBytes)
        return nullptr;
    Node* node = nullptr;
    if (!m_free.empty()) {
        node = m_free.back();
        m_free.pop_back();
    } else {
        std::unique_ptr<Node> made(new (std::nothrow) Node());
        if (made == nullptr)
            return nullptr;
        node = made.get();
        m_extra.push_back(std::move(made));
    }
    *node = Node();
    node->function = function;
    node->userData = userData;
    if (bytes != 0)
        std::memcpy(node->storage, data, bytes);
    if (atFront) {
        node->next = m_head;
        (m_head != nullptr ? m_head->prev : m_tail) = node;
        m_head = node;
    } else {
        node->prev = m_tail;
        (m_tail != nullptr ? m_tail->next : m_head) = node;
        m_tail = node;
    }
    ++m_count;
    return node;
}

GpuCallbackList::Node* GpuCallbackList::Add(Callback callback, void* userData, const void* data, size_t bytes)
{
    return Insert(reinterpret_cast<void*>(callback), userData, data, bytes, false);
}

GpuCallbackList::Node* GpuCallbackList::AddResize(ResizeCallback callback, void* userData, const void* data,
                                                  size_t bytes)
{
    return Insert(reinterpret_cast<void*>(callback), userData, data, bytes, false);
}

GpuCallbackList::Node* GpuCallbackList::AddResizeFront(ResizeCallback callback, void* userData, const void* data,
                                                       size_t bytes)
{
    return Insert(reinterpret_cast<void*>(callback), userData, data, bytes, true);
}

void GpuCallbackList::Remove(Node* node)
{
    if (node == nullptr)
        return;
    (node->prev != nullptr ? node->prev->next : m_head) = node->next;
    (node->next != nullptr ? node->next->prev : m_tail) = node->prev;
    node->next = node->prev = nullptr;
    node->userData = nullptr;
    m_free.push_back(node);
    --m_count;
}

void GpuCallbackList::Run()
{
    for (Node* node = m_head; node != nullptr; node = node->next)
        if (node->userData != nullptr)
            reinterpret_cast<Callback>(node->function)(node->userData, node->storage);
}

void GpuCallbackList::RunResize(void* window, void* width, void* height)
{
    for (Node* node = m_head; node != nullptr; node = node->next)
        if (node->userData != nullptr)
            reinterpret_cast<ResizeCallback>(node->function)(node->userData, node->storage, window, width, height);
}
