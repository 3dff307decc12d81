#include "physics/DetailedShapeCast.h"

#include "host/kit/kit_world.h"
#include "physics/AllHitsCollector.h"
#include "physics/HitFeature.h"
#include "physics/PhysicsGeometry.h"
#include "physics/PrioritisingHitCollector.h"
#include "physics/QueryLayerFilter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kDetailedHint = 4;

kit::Vec4 DetailedPoint(kit::Vec4 v) { return kit::Vec4(v.x, v.y, v.z, 1.0f); }
kit::Vec4 DetailedDirection(kit::Vec4 v) { return kit::Vec4(v.x, v.y, v.z, 0.0f); }

// Runs the sweep into the chosen collector and copies the ordered hits out.
class DetailedHits {
public:
    DetailedHits(const DetailedCastRequest& request, int32_t capacity) : m_request(request)
    {
        if (capacity < 2) {
            m_collector = &m_closest;
        } else if (request.priority != 0 || request.secondaryLayerMask != 0) {
            m_collector = &m_prioritising;
            if (request.secondaryLayerMask != 0) {
                m_prioritising.groups.words[0] = DetailedCastWord(request.primaryLayerMask);
                m_prioritising.groups.words[1] = DetailedCastWord(request.secondaryLayerMask);
                m_prioritising.groups.count = 2;
                m_prioritising.groups.closestBodyOnly = request.closestBodyOnly;
            }
            if (request.verticalLimit != 0)
                m_prioritising.SetVerticalLimit(std::min(request.start.y, request.end.y),
                                                std::max(request.start.y, request.end.y));
        } else {
            m_collector = &m_all;
        }
        if (request.collectorHint == 0)
            m_collector->hints |= kDetailedHint;
    }

    bool Run(const kit::Reader& reader)
    {
        const QueryLayerFilter filter(DetailedCastWord(m_request.primaryLayerMask | m_request.secondaryLayerMask));
        kit::ShapeCastQuery cast;
        cast.shape = m_request.shape;
        cast.start = kit::QsTransform::Make(DetailedDirection(m_request.start), kit::Quat());
        cast.displacement = DetailedDirection(m_request.end - m_request.start);
        cast.filter = &filter;
        return reader.CastShape(cast, *m_collector);
    }

    // The hits in their order; the hits-dropped flag of the prioritising collector.
    int32_t Order(const kit::QueryHit** hits, bool* dropped)
    {
        *dropped = false;
        if (m_collector == &m_closest) {
            *hits = &m_closest.Hit();
            return m_closest.HasHit() ? 1 : 0;
        }
        if (m_collector == &m_prioritising) {
            *dropped = m_prioritising.Size() < m_prioritising.Offered();
            *hits = m_prioritising.Hits();
            return m_prioritising.Order();
        }
        QueryHitArray& all = m_all.Hits();
        if (all.Size() == 0)
            return 0;
        std::sort(&all[0], &all[0] + all.Size(),
                  [](const kit::QueryHit& a, const kit::QueryHit& b) { return a.fraction < b.fraction; });
        *hits = &all[0];
        return all.Size();
    }

private:
    const DetailedCastRequest& m_request;
    kit::ClosestHitCollector m_closest;
    PrioritisingHitCollector m_prioritising{PrioritisingHitCollector::kMaxCapacity};
    AllHitsCollector m_all;
    kit::HitCollector* m_collector = nullptr;
};

}  // namespace

CollisionFilterWord DetailedCastWord(LayerMask mask) { return QueryWordOfLayerMask(mask); }

void MakeCastContact(kit::Vec4 start, kit::Vec4 end, const kit::QueryHit& hit, MoverContact* out)
{
    const kit::Vec4 d = DetailedDirection(end - start);
    const float length = d.Length3();
    out->point = DetailedPoint(hit.position);
    out->distance = hit.fraction * length;
    out->shapeCentre = d.LengthSquared3() < kDegenerateLengthSq
                           ? DetailedPoint(start)
                           : DetailedPoint(start + d * (out->distance / length));
    out->normal = DetailedDirection(hit.normal);
    out->body = hit.body;
    out->shapeKey = hit.key;
}

void MakeStartContact(kit::Vec4 position, const kit::QueryHit& hit, MoverContact* out)
{
    out->point = DetailedPoint(hit.position);
    out->shapeCentre = DetailedPoint(position);
    out->normal = DetailedDirection(hit.normal);
    out->distance = hit.fraction;
    out->body = hit.body;
    out->shapeKey = hit.key;
}

bool DetailedCastDropsContact(const DetailedCastRequest& request, const MoverContact& contact)
{
    return ContactExcludedBySwitches(contact, request.edge != 0, request.upward != 0);
}

bool DetailedShapeCast(const kit::Reader* reader, const DetailedCastRequest& request, DetailedCastResult* result)
{
    result->count = 0;
    result->hitsDropped = 0;
    if (reader == nullptr || request.shape == nullptr)
        return false;
    DetailedHits collected(request, result->capacity);
    if (!collected.Run(*reader))
        return false;
    const kit::QueryHit* hits = nullptr;
    bool dropped = false;
    const int32_t hitCount = collected.Order(&hits, &dropped);
    result->hitsDropped = dropped ? 1 : 0;
    if (hitCount == 0 || result->capacity <= 0 || result->contacts == nullptr)
        return true;
    HitFeatureContext features(reader);
    int32_t kept = 0;
    for (int32_t h = 0; h < hitCount; ++h) {
        const kit::QueryHit& hit = hits[h];
        const kit::Shape* shape = reader->IsAdded(hit.body) ? reader->ShapeOf(hit.body) : nullptr;
        if (shape == nullptr) {
            result->count = 0;
            return false;
        }
        if (shape->Type() == kit::ShapeType::Box) {
            // A box hit on an edge or corner touches every face there: one contact each.
            BoxFaceList faces;
            if (!features.FindBoxFaces(hit.body, hit.position, faces))
                continue;
            for (int32_t face : faces) {
                if (face < 0)
                    continue;
                MoverContact& contact = result->contacts[kept];
                MakeCastContact(request.start, request.end, hit, &contact);
                if (!features.GetBoxFace(hit.body, face, &contact.feature) || DetailedCastDropsContact(request, contact))
                    continue;
                if (++kept == result->capacity) {
                    result->count = kept;
                    return true;
                }
            }
            continue;
        }
        MoverContact& contact = result->contacts[kept];
        MakeCastContact(request.start, request.end, hit, &contact);
        if (!features.GetHitFeature(hit.body, hit.key, hit.position, hit.normal, &contact.feature) ||
            DetailedCastDropsContact(request, contact) || RepeatsEarlierContact(result->contacts, kept, contact))
            continue;
        if (++kept == result->capacity) {
            result->count = kept;
            return true;
        }
    }
    result->count = kept;
    return true;
}
