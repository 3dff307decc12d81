#pragma once
// UiRequestJob: the counted handle through which UI code hands one UI request to the jobs that
// serve it. Its memory comes from the UI flow manager's job pool and goes back there when the
// last reference is dropped; the final release forgets the request first. Reference counting is
// thread-safe; the request itself belongs to the UI.
#include "platform/core/RefCountedObject.h"

class Allocator;
class UiRequest;

class UiRequestJob final : public RefCountedObject {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    // A job holding one reference, made from `pool`; null when the pool has no room.
    static UiRequestJob* Create(Allocator* pool, UiRequest* request);

    UiRequest* GetRequest() const { return m_request; }

protected:
    void OnFinalRelease() override { m_request = nullptr; }
    // Runs the destructor and returns the memory to the pool it came from.
    void Destroy() override;

private:
    UiRequestJob(Allocator* pool, UiRequest* request) : m_pool(pool), m_request(request) {}
    ~UiRequestJob() override = default;

    Allocator* m_pool;
    UiRequest* m_request;
};

// Drops the reference `*slot` holds (destroying the job when it was the last) and clears the
// slot; nothing when the slot holds null.
void ReleaseUiRequestJob(UiRequestJob** slot);
