#pragma once
// BodyContactReport: which body's contacts a body interface reports, and to whom. The interface
// subscribes the report to the body's contact-signal and manifold events; the handlers run
// inside the world's step on a physics thread, remember the other body of a contact that
// starts, and hand each later manifold of the body (averaged over its points) to the callback.
// The interface writes the settings under the world's exclusive lock, while no step runs.
#include "physics/BodyOwnerRecord.h"
#include "platform/core/Vector3.h"

#include <atomic>
#include <cstdint>

namespace kit {
struct ContactSignalEvent;
struct ManifoldEvent;
}  // namespace kit

// (callback value, mean contact position in physics space, mean distance)
using ContactCallback = void (*)(uint32_t value, const Vector3& position, float distance);

struct BodyContactReport {
    BodyKey key = 0;
    ContactCallback callback = nullptr;
    uint32_t value = 0;
    uint8_t matchOther = 0;
    // The key's kit body the handlers are subscribed to; -1 while none.
    int64_t body = -1;
    // The other body of the last contact that started; -1 when none.
    std::atomic<int64_t> otherBody{-1};

    // Kit event handlers; `report` is the BodyContactReport.
    static void OnContactSignal(void* report, const kit::ContactSignalEvent& event);
    static void OnManifold(void* report, kit::ManifoldEvent& event);
};
