#pragma once
// DeferredReleasable: a reference-counted object that the GPU side may still use when its last
// reference goes, so it is handed to the DeferredReleaseQueue instead of being destroyed at once.
// The queue chains such objects through a link each class keeps for it (the object is dead to
// everything else while it waits, so the link may share storage with fields that no longer
// matter), prepares them when asked and destroys them a few ticks later.
#include "platform/core/RefCountedObject.h"

class DeferredReleasable : public RefCountedObject {
public:
    // Work that must happen on the releasing side before the object waits (optional).
    virtual void PrepareRelease() {}
    // Destroys the object for good; called by the queue, once.
    virtual void DestroyReleased() = 0;

    virtual DeferredReleasable* GetReleaseNext() const = 0;
    virtual void SetReleaseNext(DeferredReleasable* next) = 0;
};
