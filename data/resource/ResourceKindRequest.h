#pragma once
// ResourceKindRequest: a reference-counted request of one kind for a set of resource files that
// game systems fill with paths and hold while they need the files. The resource layer sets its
// loaded flag once every path is loaded. Made by ResourceRequestList::CreateKindRequest, which
// links it into the list; the last Release unlinks it. Paths are added on the main thread while
// the request is being filled.
#include <cstdint>
#include <string>
#include <vector>

#include "data/resource/ResourceRequest.h"
#include "platform/core/RefCountedObject.h"

class ResourceKindRequest final : public RefCountedObject, public ResourceRequest {
public:
    explicit ResourceKindRequest(uint32_t kind) : m_kind(kind) {}

    uint32_t GetKind() const { return m_kind; }

    void AddPath(const char* path) { m_paths.emplace_back(path); }
    const std::vector<std::string>& GetPaths() const { return m_paths; }
    uint32_t GetPathCount() const { return static_cast<uint32_t>(m_paths.size()); }

    bool IsLoaded() const { return m_loaded; }
    void SetLoaded(bool loaded) { m_loaded = loaded; }
    bool IsBeingFilled() const { return m_beingFilled; }
    void SetBeingFilled(bool filling) { m_beingFilled = filling; }

private:
    uint32_t m_kind;
    bool m_loaded = false;
    bool m_beingFilled = false;
    std::vector<std::string> m_paths;
};
