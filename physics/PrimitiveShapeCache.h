#pragma once
// PrimitiveShapeCache: one kit shape per distinct box, sphere and capsule (same dimensions
// within 1e-5 and the same ShapeUserData), handed out by reference so that identical
// primitives share one kit object. Three ShapeCacheTables (boxes, spheres, capsules), each a
// WordLock-guarded ShapeKeyMap whose cached records live in the table's ShapeBlockPool.
//
// Owned by the ShapeBuilder; started at start-up, ReleaseUnused now and then, stopped (which
// destroys every cached shape whatever its references) only after the bodies are gone. Lookups
// are thread-safe; no operation holds two table locks at once.
#include "host/kit/kit_math.h"
#include "physics/BlockPool.h"
#include "physics/CollisionFilter.h"
#include "physics/PositionQuantizer.h"
#include "physics/ShapeBlockPool.h"
#include "physics/ShapeKeyMap.h"
#include "physics/WordLock.h"

#include <cstdint>

class Allocator;
namespace kit {
class Shape;
}

// One cached primitive: the kit shape (the cache's own reference), its use count and its key.
struct CachedShape {
    kit::Shape* shape = nullptr;
    int32_t useCount = 0;
    ShapeCacheKey key;
};

class ShapeCacheTable {
public:
    ShapeCacheTable() = default;
    ~ShapeCacheTable() { Stop(); }
    ShapeCacheTable(const ShapeCacheTable&) = delete;
    ShapeCacheTable& operator=(const ShapeCacheTable&) = delete;

    // Builds the maps and the pending pool; false when already started or out of memory.
    bool Start(Allocator* mapAllocator, ShapeBlockPool* shapeAllocator, uint32_t buckets);
    // Releases what nobody else holds, then destroys every remaining cached shape.
    void Stop();
    bool IsStarted() const { return entries.IsStarted(); }

    WordLock lock;
    ShapeKeyMap entries;
    ShapeKeyMap pending;
    BlockPool pendingPool;
    Allocator* mapAllocator = nullptr;
    ShapeBlockPool* shapeAllocator = nullptr;
    bool createOutsideLock = false;
    PositionQuantizer quantizer;
};

class PrimitiveShapeCache {
public:
    enum Table { kBoxes = 0, kSpheres = 1, kCapsules = 2, kTableCount = 3 };

    PrimitiveShapeCache();
    ~PrimitiveShapeCache();
    PrimitiveShapeCache(const PrimitiveShapeCache&) = delete;
    PrimitiveShapeCache& operator=(const PrimitiveShapeCache&) = delete;

    // Starts the three tables and their pools from the physics world allocator; false when any
    // part fails (tables started before stay started).
    bool Start();
    void Stop();

    // A new reference to the cached shape, created on first use; null when that fails.
    kit::Shape* GetBox(kit::Vec4 halfExtents, float convexRadius, ShapeUserData userData);
    kit::Shape* GetSphere(kit::Vec4 centre, float radius, ShapeUserData userData);
    kit::Shape* GetCapsule(kit::Vec4 a, kit::Vec4 b, float radius, ShapeUserData userData);

    // Destroys cached shapes nobody but the cache references, then trims memory.
    void ReleaseUnused();

    uint32_t EntryCount(Table table) const { return m_tables[table].entries.Count(); }
    bool HoldsAnything();
    ShapeCacheTable& GetTable(Table table) { return m_tables[table]; }
    ShapeBlockPool& GetPool(Table table) { return m_pools[table]; }

    // Called between collecting unused shapes and removing them (tests widen that window).
    void SetReleaseHookForTesting(void (*hook)(void*), void* context)
    {
        m_releaseHook = hook;
        m_releaseContext = context;
    }

private:
    kit::Shape* Get(Table table, const ShapeCacheKey& key, kit::Shape* (*make)(const ShapeCacheKey&));
    void ReleaseUnused(Table table);

    ShapeCacheTable m_tables[kTableCount];
    ShapeBlockPool m_pools[kTableCount];
    void (*m_releaseHook)(void*) = nullptr;
    void* m_releaseContext = nullptr;
};
