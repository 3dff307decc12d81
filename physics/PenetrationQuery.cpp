#include "physics/PenetrationQuery.h"

#include "host/kit/kit_query.h"
#include "physics/ClosestPointsCollectors.h"
#include "physics/HitFeature.h"
#include "physics/QueryLayerFilter.h"

namespace {

void PenetrationStore3(float* to, kit::Vec4 v)
{
    to[0] = v.x;
    to[1] = v.y;
    to[2] = v.z;
}

bool PenetrationDetailed(HitFeatureContext& features, const kit::QueryHit& hit, uint64_t owner, ContactHit* out)
{
    HitFeature feature;
    uint64_t surface = 0;
    if (!features.GetHitFeature(hit.body, hit.key, hit.position, hit.normal, &feature) ||
        !features.GetHitSurfaceData(hit.body, hit.position, feature, &surface))
        return false;
    ContactHit record{};
    PenetrationStore3(record.position, hit.position);
    PenetrationStore3(record.pushedPosition, hit.position + hit.normal * hit.fraction);
    PenetrationStore3(record.normal, hit.normal);
    PenetrationStore3(record.featureNormal, feature.normal);
    record.vertexCount = feature.vertexCount < 0 ? 0 : (feature.vertexCount > 4 ? 4 : feature.vertexCount);
    for (int32_t i = 0; i < record.vertexCount; ++i)
        PenetrationStore3(record.vertices[i], feature.vertices[i]);
    record.surfaceAttribute = SurfaceAttributeOf(surface);
    record.owner = owner;
    *out = record;
    return true;
}

void PenetrationWrite(const PenetrationQuery& query, const QueryHitArray& results, PenetrationList* list,
                      bool detailed)
{
    const kit::Reader& reader = query.world->GetReader();
    HitFeatureContext features(query.world);
    int32_t written = 0;
    for (int32_t i = 0; i < results.Size() && written < list->capacity; ++i) {
        const kit::QueryHit& hit = results[i];
        if (hit.body == query.excluded || !reader.IsValid(hit.body) || !(hit.fraction < 0.0f))
            continue;
        const uint64_t owner = reader.UserData(hit.body);
        if (owner == 0)
            continue;
        if (!detailed)
            static_cast<uint64_t*>(list->entries)[written++] = owner;
        else if (PenetrationDetailed(features, hit, owner, &static_cast<ContactHit*>(list->entries)[written]))
            ++written;
    }
    list->count = written;
}

bool PenetrationUsable(const PenetrationQuery& query, const PenetrationList* list)
{
    return list != nullptr && list->entries != nullptr && list->capacity > 0 && query.world != nullptr &&
           query.shape != nullptr;
}

// The kit's per-leaf query feeds the per-body collector, its broad-phase query the other.
bool PenetrationAabb(const kit::Reader& reader, const kit::AabbQuery& box, BodyClosestPointsCollector& collector)
{
    return reader.QueryAabb(box, collector);
}
bool PenetrationAabb(const kit::Reader& reader, const kit::AabbQuery& box, BroadPhaseClosestPointsCollector& collector)
{
    return reader.QueryAabbBodies(box, collector);
}

template <typename Collector>
bool PenetrationRun(const PenetrationQuery& query, PenetrationList* list, bool detailed)
{
    if (!PenetrationUsable(query, list))
        return false;
    const kit::Reader& reader = query.world->GetReader();
    QueryLayerFilter filter(QueryWordOfLayerMask(query.mask));
    Collector collector(reader, *query.shape, query.transform, list->capacity);
    kit::AabbQuery box;
    box.min = query.aabbMin;
    box.max = query.aabbMax;
    box.filter = &filter;
    PenetrationAabb(reader, box, collector);
    PenetrationWrite(query, collector.Results(), list, detailed);
    return true;
}

}  // namespace

bool CollectPenetrations(const PenetrationQuery& query, PenetrationList* list, bool detailed)
{
    return PenetrationRun<BodyClosestPointsCollector>(query, list, detailed);
}

bool CollectPenetrationsPerBody(const PenetrationQuery& query, PenetrationList* list)
{
    return PenetrationRun<BroadPhaseClosestPointsCollector>(query, list, true);
}
