#pragma once
// GpuResourceImpl: the native side of a buffer or texture handle. It owns the native resource,
// its memory and its upload records; the handle (GpuResource) owns it and calls these hooks on
// its way out. Concrete buffers and textures derive from it.
#include <cstdint>

class GpuResource;
class ResourceStateTracker;

class GpuResourceImpl {
public:
    explicit GpuResourceImpl(GpuResource* owner) : m_owner(owner) {}
    virtual ~GpuResourceImpl() = default;

    GpuResource* Owner() const { return m_owner; }
    // Set while a staging record exists with the upload manager: the release queue then runs
    // PrepareDeferredDestroy before the handle waits.
    bool IsRegistered() const { return m_registered != 0; }
    void SetRegistered(bool registered) { m_registered = registered ? 1 : 0; }

    // Frees the native resource, its memory and its upload records.
    virtual void ReleaseContents() {}
    // The dispatcher's hooks: at each frame's begin (objects in its per-frame set) and at the
    // mid-frame flush (objects put into its flush set).
    virtual void OnFrameBegin() {}
    virtual void Flush() {}
    // Enter or leave the per-frame set of the resource update dispatcher.
    virtual void ScheduleFrameWork() {}
    virtual void UnscheduleFrameWork() {}
    virtual void OnDeviceLost() {}
    virtual bool OnDeviceRestored() { return true; }
    virtual void PrepareDeferredDestroy() {}

    // The states the command contexts track for the native resource; null for memory kinds whose
    // resources are never transitioned (PerFrame, Shadowed) and before creation. Owned by the
    // concrete buffer or texture.
    ResourceStateTracker* StateTracker() const { return m_tracker; }

protected:
    ResourceStateTracker* m_tracker = nullptr;

private:
    GpuResource* m_owner;
    uint8_t m_registered = 0;
};
