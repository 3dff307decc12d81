#pragma once
// The caller-supplied result lists of the collision query manager's queries and the records
// the queries write into them. A list gives its capacity, a raw buffer in which the physics
// side writes its own records, and an output buffer for the query's output records; the
// standard lists hold both inline. A list belongs to the thread that runs the query.
#include "physics/CastRequest.h"
#include "physics/CollisionDetailedHit.h"
#include "physics/PenetrationQuery.h"
#include "platform/core/Vector3.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

class CollisionBody;
class SceneNode;

// A hit of a ray or sphere cast: the sector it is expressed in, the body, the point and the
// cast shape's position at the hit (the point again for a ray).
struct CollisionRayHit {
    SceneNode* sector = nullptr;
    CollisionBody* body = nullptr;
    Vector3 point;
    Vector3 shapePosition;
};

class CollisionResultList {
public:
    // Room the raw buffer gives each record: the largest record of the physics side.
    static constexpr size_t kRawRecordSize = std::max({sizeof(CastHit), sizeof(ContactHit), sizeof(void*)});

    virtual ~CollisionResultList() = default;
    virtual int32_t Capacity() const = 0;
    // Room for Capacity() raw records of kRawRecordSize bytes, aligned for each of them.
    virtual void* RawBuffer() = 0;
    // Room for Capacity() output records of the list's kind.
    virtual void* OutputBuffer() = 0;
};

// A list of up to N output records of type Output (CollisionRayHit, CollisionDetailedHit or
// CollisionBody*), held inline.
template <typename Output, int32_t N>
class CollisionResults final : public CollisionResultList {
public:
    int32_t Capacity() const override { return N; }
    void* RawBuffer() override { return m_raw; }
    void* OutputBuffer() override { return m_output; }
    const Output& operator[](int32_t i) const { return m_output[i]; }
    Output& operator[](int32_t i) { return m_output[i]; }

private:
    alignas(16) unsigned char m_raw[N * kRawRecordSize];
    Output m_output[N];
};
