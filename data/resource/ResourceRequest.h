#pragma once
// ResourceRequest: a holder's claim on one resource file, loaded asynchronously. The request
// list keeps the request open (with a reference of its own) until the file has finished
// loading; the completion pass then drops a failed file (setting the has-failures flag), tells
// the listeners and lets the list's reference go. The holder's last Release unlinks the request
// (when it is still open), tells the listeners again and releases the held files.
//
// Flags and the held resources are written on the main thread; the link is changed under the
// list's lock.
#include <cstdint>

#include "platform/core/RefCountedObject.h"

class Resource;
class ResourceRequestListener;

// The link of the open list (the list's own head is a bare link); unlinked, it points at itself.
struct ResourceRequestLink {
    ResourceRequestLink() { previous = next = this; }
    ResourceRequestLink(const ResourceRequestLink&) = delete;
    ResourceRequestLink& operator=(const ResourceRequestLink&) = delete;
    ResourceRequestLink* previous;
    ResourceRequestLink* next;
};

class ResourceRequest : public RefCountedObject, private ResourceRequestLink {
public:
    explicit ResourceRequest(uint8_t kind = 0);
    ~ResourceRequest() override;

    TORVALE_DECLARE_RUNTIME_TYPE();

    virtual uint64_t GetCount() const;
    // The resource at `index` (below GetCount) with a new reference, or null for an empty slot.
    virtual Resource* GetResource(uint64_t index) const;
    virtual void ReloadAll();
    // True once every held file has finished loading (load state 1).
    virtual bool AreAllLoaded();
    // Releases every held file that failed or was cancelled; sets the has-failures flag when
    // there was one.
    virtual void DropFailed();
    // Called last in the completion pass, after the announcements.
    virtual void OnCompleted() {}

    // Takes a reference to `resource` (may be null) as the request's one file.
    void SetResource(Resource* resource);

    uint8_t GetKind() const { return m_kind; }
    bool IsComplete() const { return m_complete != 0; }
    void SetComplete(bool complete) { m_complete = complete ? 1 : 0; }
    bool HasFailures() const { return m_hasFailures != 0; }
    void SetListener(ResourceRequestListener* listener) { m_listener = listener; }
    ResourceRequestListener* GetListener() const { return m_listener; }
    bool IsLinked() const { return next != this; }

protected:
    void OnFinalRelease() override;
    void MarkFailures() { m_hasFailures = 1; }
    // Drops `slot` when its resource failed; true when it did.
    static bool DropIfFailed(Resource*& slot);

private:
    friend class ResourceRequestList;
    bool m_owned = false;  // made by the list: the list is told of its release
    ResourceRequestListener* m_listener = nullptr;
    uint8_t m_kind;
    uint8_t m_complete = 0;
    uint8_t m_hasFailures = 0;
    uint64_t m_count = 0;
    Resource* m_resource = nullptr;
};
