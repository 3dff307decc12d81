#pragma once
// EntityHandleRef: the owning pointer to an EntityHandle. Copying adds a reference, resetting or
// destroying releases one; an empty ref holds null. Any thread (as the handle's count).
#include <utility>

#include "entity/core/EntityHandle.h"

class EntityHandleRef {
public:
    EntityHandleRef() = default;
    // Takes over one reference the caller already holds.
    explicit EntityHandleRef(EntityHandle* adopted) : m_handle(adopted) {}
    EntityHandleRef(const EntityHandleRef& other) : m_handle(other.m_handle)
    {
        if (m_handle != nullptr) {
            m_handle->AddRef();
        }
    }
    EntityHandleRef(EntityHandleRef&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    EntityHandleRef& operator=(EntityHandleRef other) noexcept
    {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    ~EntityHandleRef() { Reset(); }

    void Reset()
    {
        if (EntityHandle* handle = std::exchange(m_handle, nullptr)) {
            handle->Release();
        }
    }

    EntityHandle* Get() const { return m_handle; }
    EntityHandle* operator->() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    // Holds a handle whose entity is there.
    bool IsValid() const { return m_handle != nullptr && m_handle->GetEntity() != nullptr; }

private:
    EntityHandle* m_handle = nullptr;
};
