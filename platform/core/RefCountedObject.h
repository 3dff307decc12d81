#pragma once
// The base of every object whose lifetime is shared. The creator owns the first reference
// (the count starts at 1); the Release that takes the count from 1 to 0 calls OnFinalRelease
// once and then Destroy. AddRef and Release may be called from any thread: each is one
// sequentially consistent atomic read-modify-write, and only the thread that saw the count 1
// runs the final release.
//
// Classes that recycle their memory override Destroy (the default deletes the object) or
// Release. Destroying an object whose "counted" flag is set while references remain
// reports 0x96030008 and still completes.
#include "platform/core/RuntimeType.h"

#include <atomic>
#include <cstdint>

class RefCountedObject : public TypedObject {
public:
    static constexpr uint32_t kFlagCounted = 1;

    RefCountedObject() = default;
    RefCountedObject(const RefCountedObject&) = delete;
    RefCountedObject& operator=(const RefCountedObject&) = delete;
    ~RefCountedObject() override;

    TORVALE_DECLARE_RUNTIME_TYPE();

    // Both return the count as it was before the change.
    virtual int32_t AddRef();
    virtual int32_t Release();
    // Takes a reference only while the count is not 0 (the object is not being destroyed).
    bool TryAddRef();

    int32_t ReferenceCount() const { return m_count.load(std::memory_order_seq_cst); }
    uint32_t Flags() const { return m_flags; }

protected:
    // Called once by the last Release, before destruction.
    virtual void OnFinalRelease() {}
    // Destroys and frees the object; derived classes free through their own allocator or pool.
    virtual void Destroy() { delete this; }

    uint32_t m_flags = kFlagCounted;

private:
    std::atomic<int32_t> m_count{1};
};

// Makes `slot` hold `value` (a reference added) in place of what it held, which is released
// afterwards, so that assigning the held object again keeps it alive.
template <class T>
void AssignCounted(T*& slot, T* value)
{
    if (value != nullptr) {
        value->AddRef();
    }
    T* old = slot;
    slot = value;
    if (old != nullptr) {
        old->Release();
    }
}
