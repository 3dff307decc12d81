#include "physics/BodyContactReport.h"

#include "host/kit/kit_world.h"

namespace {

bool ReportEventHas(const kit::BodyId bodies[2], int64_t body)
{
    return body != kit::kInvalidBodyId && (bodies[0] == body || bodies[1] == body);
}

}  // namespace

void BodyContactReport::OnContactSignal(void* report, const kit::ContactSignalEvent& event)
{
    auto& r = *static_cast<BodyContactReport*>(report);
    if (event.type != kit::ContactSignalEvent::Type::Started || !ReportEventHas(event.bodies, r.body))
        return;
    r.otherBody.store(event.bodies[0] == r.body ? event.bodies[1] : event.bodies[0], std::memory_order_relaxed);
}

void BodyContactReport::OnManifold(void* report, kit::ManifoldEvent& event)
{
    auto& r = *static_cast<BodyContactReport*>(report);
    if (event.type != kit::ManifoldEvent::Type::Updated || !ReportEventHas(event.bodies, r.body))
        return;
    if (r.matchOther != 0 && !ReportEventHas(event.bodies, r.otherBody.load(std::memory_order_relaxed)))
        return;
    // A manifold without points has no mean: nothing is reported for it.
    const int n = event.pointCount;
    if (n <= 0 || n > kit::kMaxManifoldPoints)
        return;
    Vector3 position;
    float distance = 0.0f;
    for (int i = 0; i < n; ++i) {
        position.x += event.positions[i].x;
        position.y += event.positions[i].y;
        position.z += event.positions[i].z;
        distance += event.distances[i];
    }
    const float inverse = 1.0f / static_cast<float>(n);
    position = {position.x * inverse, position.y * inverse, position.z * inverse};
    if (r.callback != nullptr)
        r.callback(r.value, position, distance * inverse);
    r.otherBody.store(-1, std::memory_order_relaxed);
}
