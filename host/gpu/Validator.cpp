#include "host/gpu/Validator.h"

#include "host/gpu/Resource.h"

#include <cstdio>

namespace host::gpu {

namespace {

std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%X", value);
    return text;
}

bool IsWriteState(uint32_t state)
{
    return (state & ~kStateReadMask) != 0;
}

// Whether a subresource in COMMON may be taken to `state` without a barrier.
bool CanPromote(const Resource& resource, uint32_t state)
{
    return resource.IsPromotable() || (state & ~kStateTexturePromotable) == 0;
}

template <class Visit>
void ForSubresources(Resource& resource, uint32_t subresource, Visit&& visit)
{
    std::vector<Resource::TrackedState>& states = resource.TrackedStates();
    if (subresource == kAllSubresources) {
        for (uint32_t s = 0; s < states.size(); ++s)
            visit(s, states[s]);
    } else if (subresource < states.size()) {
        visit(subresource, states[subresource]);
    }
}

}  // namespace

void Validator::Report(std::string description)
{
    std::fprintf(stderr, "gpu validator: %s\n", description.c_str());
    std::lock_guard<std::mutex> lock(m_mutex);
    m_errors.push_back(std::move(description));
}

uint32_t Validator::ErrorCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<uint32_t>(m_errors.size());
}

std::vector<std::string> Validator::TakeErrors()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> errors;
    errors.swap(m_errors);
    return errors;
}

void Validator::OnBarrier(const ResourceBarrier& barrier)
{
    if (barrier.type != BarrierType::kTransition || barrier.resource == nullptr)
        return;
    Resource& resource = *barrier.resource;
    if (barrier.subresource != kAllSubresources && barrier.subresource >= resource.SubresourceCount()) {
        Report("barrier on '" + resource.Name() + "' names subresource " + std::to_string(barrier.subresource) +
               " of " + std::to_string(resource.SubresourceCount()));
        return;
    }
    ForSubresources(resource, barrier.subresource, [&](uint32_t s, Resource::TrackedState& tracked) {
        const bool matches = barrier.stateBefore == tracked.state ||
                             (tracked.state == kStateCommon && CanPromote(resource, barrier.stateBefore));
        if (!matches)
            Report("barrier before-state " + Hex(barrier.stateBefore) + " of '" + resource.Name() + "' subresource " +
                   std::to_string(s) + " differs from its state " + Hex(tracked.state));
        tracked.state = barrier.stateAfter;
        tracked.promotedRead = false;
    });
}

bool Validator::OnUse(Resource* resource, uint32_t subresource, uint32_t required, const char* what)
{
    bool ok = true;
    const bool write = IsWriteState(required);
    ForSubresources(*resource, subresource, [&](uint32_t s, Resource::TrackedState& tracked) {
        if (write ? tracked.state == required : (tracked.state & required) == required)
            return;
        if (tracked.state == kStateCommon && CanPromote(*resource, required)) {
            tracked.state = required;
            tracked.promotedRead = !write;
            return;
        }
        if (!write && tracked.promotedRead && CanPromote(*resource, required)) {
            tracked.state |= required;
            return;
        }
        Report(std::string(what) + " uses '" + resource->Name() + "' subresource " + std::to_string(s) +
               " in state " + Hex(tracked.state) + " (needs " + Hex(required) + ")");
        ok = false;
    });
    return ok;
}

void Validator::OnBatchEnd(Resource* resource, bool copyQueue)
{
    const bool promotable = resource->IsPromotable();
    for (Resource::TrackedState& tracked : resource->TrackedStates()) {
        if (copyQueue || promotable || tracked.promotedRead) {
            tracked.state = kStateCommon;
            tracked.promotedRead = false;
        }
    }
}

}  // namespace host::gpu
