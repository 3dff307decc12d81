#pragma once
// Validator: counts and describes each misuse of the software device (a barrier before-state
// other than the tracked one, an unclosed list executed, an allocator reset while its list is
// in flight, a resource destroyed while a queued list uses it, bad copy locations ...). Tests
// expect zero errors, or take the errors they provoke. Thread-safe.
//
// It also holds the states a resource is in on the GPU timeline, under the platform's promotion
// and decay rules: buffers and simultaneous-access textures promote from COMMON to any state,
// other textures only to the 0xCC0 states; at the end of each executed batch buffers,
// simultaneous-access textures, resources used on a copy queue and textures promoted to a read
// state decay to COMMON.
#include "host/gpu/GpuTypes.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace host::gpu {

class Resource;

class Validator {
public:
    void Report(std::string description);
    uint32_t ErrorCount() const;
    // Returns the errors reported so far and forgets them.
    std::vector<std::string> TakeErrors();

    // GPU-timeline state rules; called by the executing queue.
    void OnBarrier(const ResourceBarrier& barrier);
    // A use that needs `required` (a write needs exactly that state, a read a state holding it).
    // Answers false, after reporting, when the resource is in another state.
    bool OnUse(Resource* resource, uint32_t subresource, uint32_t required, const char* what);
    void OnBatchEnd(Resource* resource, bool copyQueue);

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_errors;
};

}  // namespace host::gpu
