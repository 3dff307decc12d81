#pragma once
// ResourceRequest: one entry of the ResourceRequestList, a request for a set of resources that
// tells its owner when they are loaded. The list links requests through the two links here (a
// request outside any list links to itself). The notifications run on the main thread; Cancel
// runs under the list's lock while the list shuts down.
#include <cstdint>

class ResourceRequest {
public:
    ResourceRequest() { m_previous = m_next = this; }
    // A request let go while still listed takes itself out of the list first.
    virtual ~ResourceRequest();
    ResourceRequest(const ResourceRequest&) = delete;
    ResourceRequest& operator=(const ResourceRequest&) = delete;

    // The list's first and second notification, with their value.
    virtual void NotifyFirst(uint32_t value) { (void)value; }
    virtual void NotifySecond(uint32_t value) { (void)value; }
    // The list gave the request up (shutdown); `position` is where it stood, counted from 0.
    virtual void Cancel(uint32_t position) { (void)position; }

    bool IsLinked() const { return m_next != this; }

private:
    friend class ResourceRequestList;
    ResourceRequest* m_previous;
    ResourceRequest* m_next;
};
