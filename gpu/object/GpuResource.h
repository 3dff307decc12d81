#pragma once
// GpuResource: the handle of a buffer or texture. A GpuObject that owns one implementation (the
// native buffer or texture, which holds the bytes in the device); destroying the handle releases
// the implementation's contents and destroys it.
#include "gpu/object/GpuObject.h"

class GpuResourceImpl;

class GpuResource : public GpuObject {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    GpuResource(GpuObjectKind kind, uint8_t usage) : GpuObject(kind, usage) {}

    GpuResourceImpl* Implementation() const { return m_implementation; }
    // Takes ownership of the implementation (made with new).
    void AttachImplementation(GpuResourceImpl* implementation) { m_implementation = implementation; }

    void PrepareRelease() override;
    void ReleaseContents() override;
    void OnDeviceLost() override;
    bool OnDeviceRestored() override;

protected:
    bool NeedsPreparation() const override;
    void OnQueuedForRelease() override;

private:
    GpuResourceImpl* m_implementation = nullptr;
};
