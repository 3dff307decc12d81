#pragma once
// ShapeBuilder: turns BodyShapeDesc and PartShapeDesc records into reference-counted kit
// shapes, each carrying the caller's ShapeUserData. Boxes, spheres and capsules go through the
// PrimitiveShapeCache when its switches allow, so identical primitives are one kit object.
// Every creating operation answers a new reference (the caller releases it) or null; nothing
// is reported, and partial work is released.
//
// The physics world system owns one (Create at start-up, Destroy at shutdown). It has no lock
// of its own and may be called from several threads: the switches are written only at
// start-up and the cache tables lock themselves.
#include "host/kit/kit_math.h"
#include "physics/CollisionFilter.h"
#include "physics/ShapeDescs.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace kit {
class Shape;
}
class PrimitiveShapeCache;
struct HeightFieldRecord;

// Where CreatePartShapeInBuffer parks a short-lived query shape; the buffer holds it until
// cleared or destroyed.
class InplaceShapeBuffer {
public:
    explicit InplaceShapeBuffer(bool hasStorage = true) : m_hasStorage(hasStorage) {}
    ~InplaceShapeBuffer() { Clear(); }
    InplaceShapeBuffer(const InplaceShapeBuffer&) = delete;
    InplaceShapeBuffer& operator=(const InplaceShapeBuffer&) = delete;

    bool HasStorage() const { return m_hasStorage; }
    kit::Shape* Shape() const { return m_shape; }
    void Hold(kit::Shape* shape);
    void Clear();

private:
    bool m_hasStorage;
    kit::Shape* m_shape = nullptr;
};

class ShapeBuilder {
public:
    // From the physics world allocator, all four switches on, its cache started; null when the
    // cache cannot be made or started.
    static ShapeBuilder* Create();
    // StopCache, the cache destroyed, then the builder freed.
    static void Destroy(ShapeBuilder* builder);

    kit::Shape* CreateShape(const BodyShapeDesc& desc, ShapeUserData userData);
    kit::Shape* CreateShapeCached(const BodyShapeDesc& desc, ShapeUserData userData);
    kit::Shape* CreatePartShape(const PartShapeDesc& desc, ShapeUserData userData);
    // As CreatePartShape, but a sphere or capsule is parked in `buffer` (null when the buffer
    // has no storage) and the answer is the buffer's, not a new reference.
    kit::Shape* CreatePartShapeInBuffer(const PartShapeDesc& desc, ShapeUserData userData, InplaceShapeBuffer& buffer);
    // A capsule (kind 4) or convex cylinder (kind 8) centred at (0, offset, 0); null otherwise.
    static kit::Shape* CreateMoverShape(const MoverShapeParams& params, ShapeUserData userData, float verticalOffset);
    kit::Shape* CreateSphere(float radius, ShapeUserData userData);
    kit::Shape* CreateCapsule(kit::Vec4 a, kit::Vec4 b, float radius, ShapeUserData userData);
    kit::Shape* CreateBoxFromPartDesc(const PartShapeDesc& desc, ShapeUserData userData);

    // Releases unused cached primitives and the height fields nobody holds any more.
    void ReleaseUnused();
    // Shuts the cache's tables down (every cached shape is destroyed).
    void StopCache();
    bool HoldsAnything();

    PrimitiveShapeCache* GetCache() const { return m_cache; }
    bool cachingOn = false;
    bool cacheBoxes = false;
    bool cacheSpheres = false;
    bool cacheCapsules = false;

    // Made and freed only through Create and Destroy.
    ShapeBuilder() = default;
    ~ShapeBuilder();

private:
    kit::Shape* Build(const BodyShapeDesc& desc, ShapeUserData userData, bool cached);
    kit::Shape* BuildBox(kit::Vec4 halfExtents, ShapeUserData userData);
    kit::Shape* BuildHeightField(const BodyShapeDesc& desc, ShapeUserData userData);
    kit::Shape* BuildResourceShape(const BodyShapeDesc& desc, ShapeUserData userData, bool cached);
    kit::Shape* BuildProxy(const BodyShapeDesc& desc, ShapeUserData userData);
    template <class Desc, class BuildChild>
    kit::Shape* BuildCompound(const Desc* children, int32_t count, ShapeUserData userData, BuildChild&& build);
    void ReleaseHeightFields(bool all);

    PrimitiveShapeCache* m_cache = nullptr;
    std::mutex m_heightFieldLock;
    std::vector<HeightFieldRecord*> m_heightFields;
};
