#pragma once
// Reference counting of the storage-queue device's objects: made with one reference, deleted
// (or, for objects the factory owns, handed back) when the last Release comes.
#include <atomic>
#include <cstdint>

namespace host::dstorage {

class RefCounted {
public:
    uint32_t AddRef() { return m_references.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t Release()
    {
        const uint32_t left = m_references.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) OnLastRelease();
        return left;
    }

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;
    virtual void OnLastRelease() { delete this; }

private:
    std::atomic<uint32_t> m_references{1};
};

}  // namespace host::dstorage
