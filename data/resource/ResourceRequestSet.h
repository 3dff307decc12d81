#pragma once
// ResourceRequestSet: a request for any number of files that its holder adds one by one. While
// the holder's adding flag is set the set does not complete, even when every file added so far
// has loaded. Made by ResourceRequestList::CreateKindRequest. Paths are added on the main thread.
#include <cstdint>
#include <deque>

#include "data/resource/ResourceFactory.h"
#include "data/resource/ResourceRequest.h"

class ResourceRequestSet final : public ResourceRequest {
public:
    explicit ResourceRequestSet(uint8_t kind = 0) : ResourceRequest(kind) {}
    ~ResourceRequestSet() override;

    TORVALE_DECLARE_RUNTIME_TYPE();

    // Starts an asynchronous load of a non-empty path and holds its result (null too); a null
    // or empty path adds an empty slot.
    void AddPath(const char* path, const ResourceFactory& parameters = {}, void* userData = nullptr);
    // Holds `resource` (may be null) with a new reference, as AddPath holds a loaded one.
    void AddResource(Resource* resource);

    uint64_t GetCount() const override { return m_resources.size(); }
    Resource* GetResource(uint64_t index) const override;
    void ReloadAll() override;
    bool AreAllLoaded() override;
    void DropFailed() override;

    bool IsAdding() const { return m_adding != 0; }
    void SetAdding(bool adding) { m_adding = adding ? 1 : 0; }

private:
    std::deque<Resource*> m_resources;
    uint64_t m_checked = 0;
    uint8_t m_adding = 0;
};
