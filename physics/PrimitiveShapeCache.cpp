#include "physics/PrimitiveShapeCache.h"

#include "host/kit/kit_shape.h"
#include "physics/PhysicsModule.h"
#include "platform/memory/AllocationCalls.h"

#include <new>
#include <vector>

namespace {

constexpr uint32_t kPendingBuckets = 32;
constexpr uint32_t kPendingBlocksPerChunk = 16;
constexpr uint32_t kPendingRecordSize = 64;
const uint32_t kBuckets[PrimitiveShapeCache::kTableCount] = {8192, 1024, 8192};
const uint32_t kBlocksPerChunk[PrimitiveShapeCache::kTableCount] = {512, 256, 512};

kit::Shape* MakeCachedBox(const ShapeCacheKey& k)
{
    return kit::MakeBox(kit::Vec4(k.values[0], k.values[1], k.values[2]));
}

kit::Shape* MakeCachedSphere(const ShapeCacheKey& k)
{
    return kit::MakeSphere(k.values[3], kit::Vec4(k.values[0], k.values[1], k.values[2]));
}

kit::Shape* MakeCachedCapsule(const ShapeCacheKey& k)
{
    return kit::MakeCapsule(kit::Vec4(k.values[0], k.values[1], k.values[2]), kit::Vec4(k.values[3], k.values[4], k.values[5]),
                            k.values[6]);
}

// Destroys the kit shape of a cached record and gives its block back.
void DestroyCached(ShapeBlockPool& pool, CachedShape* cached)
{
    if (cached->shape != nullptr)
        cached->shape->RemoveReference();
    cached->~CachedShape();
    pool.Free(cached);
}

}  // namespace

bool ShapeCacheTable::Start(Allocator* maps, ShapeBlockPool* shapes, uint32_t buckets)
{
    WordLockScope hold(lock);
    if (entries.IsStarted() || maps == nullptr || shapes == nullptr)
        return false;
    if (!entries.Init(maps, buckets))
        return false;
    if (!pending.Init(maps, kPendingBuckets) || !pendingPool.Init(kPendingRecordSize, kPendingBlocksPerChunk, 16, maps)) {
        entries.Destroy();
        pending.Destroy();
        pendingPool.Reset();
        return false;
    }
    mapAllocator = maps;
    shapeAllocator = shapes;
    return true;
}

void ShapeCacheTable::Stop()
{
    if (!entries.IsStarted())
        return;
    {
        WordLockScope hold(lock);
        std::vector<CachedShape*> all;
        all.reserve(entries.Count());
        entries.ForEach([&](const ShapeCacheKey*, void* value) { all.push_back(static_cast<CachedShape*>(value)); });
        entries.Clear();
        for (CachedShape* cached : all)
            DestroyCached(*shapeAllocator, cached);
    }
    entries.Destroy();
    pending.Destroy();
    pendingPool.Reset();
    mapAllocator = nullptr;
    shapeAllocator = nullptr;
}

PrimitiveShapeCache::PrimitiveShapeCache()
{
    const float boxMinimum[4] = {-1024, -512, -1024, 0};
    const float boxExtent[4] = {2048, 1024, 2048, 0};
    const float smallMinimum[4] = {-128, -128, -128, 0};
    const float smallExtent[4] = {256, 256, 256, 0};
    m_tables[kBoxes].quantizer.SetUp(boxMinimum, boxExtent);
    m_tables[kSpheres].quantizer.SetUp(smallMinimum, smallExtent);
    m_tables[kCapsules].quantizer.SetUp(smallMinimum, smallExtent);
}

PrimitiveShapeCache::~PrimitiveShapeCache() { Stop(); }

bool PrimitiveShapeCache::Start()
{
    Allocator* world = GetPhysicsHeap(PhysicsHeap::World);
    for (int t = 0; t < kTableCount; ++t) {
        ShapeCacheTable& table = m_tables[t];
        ShapeBlockPool& pool = m_pools[t];
        table.Stop();
        pool.Reset();
        if (!pool.Init(sizeof(CachedShape), kBlocksPerChunk[t], world) || !table.Start(world, &pool, kBuckets[t])) {
            pool.Reset();
            return false;
        }
    }
    return true;
}

void PrimitiveShapeCache::Stop()
{
    // Capsules first, boxes last.
    for (int t = kTableCount; t-- > 0;) {
        ReleaseUnused(static_cast<Table>(t));
        m_tables[t].Stop();
        m_pools[t].Reset();
    }
}

kit::Shape* PrimitiveShapeCache::Get(Table t, const ShapeCacheKey& key, kit::Shape* (*make)(const ShapeCacheKey&))
{
    ShapeCacheTable& table = m_tables[t];
    WordLockScope hold(table.lock);
    if (!table.entries.IsStarted())
        return nullptr;
    if (auto* cached = static_cast<CachedShape*>(table.entries.Find(key, table.quantizer))) {
        cached->shape->AddReference();
        return cached->shape;
    }
    void* block = table.shapeAllocator->Allocate(sizeof(CachedShape));
    if (block == nullptr)
        return nullptr;
    kit::Shape* shape = make(key);
    if (shape == nullptr) {
        table.shapeAllocator->Free(block);
        return nullptr;
    }
    shape->SetUserData(key.userData);
    auto* cached = new (block) CachedShape();
    cached->shape = shape;  // the constructor's reference: the caller's
    cached->useCount = 1;
    cached->key = key;
    shape->AddReference();  // the cache's own
    if (!table.entries.Insert(&cached->key, cached, table.quantizer)) {
        // Not kept: the caller's reference is all that remains.
        shape->RemoveReference();
        cached->~CachedShape();
        table.shapeAllocator->Free(block);
    }
    return shape;
}

kit::Shape* PrimitiveShapeCache::GetBox(kit::Vec4 halfExtents, float convexRadius, ShapeUserData userData)
{
    ShapeCacheKey key;
    key.userData = userData;
    key.values[0] = key.hashPoint[0] = halfExtents.x;
    key.values[1] = key.hashPoint[1] = halfExtents.y;
    key.values[2] = key.hashPoint[2] = halfExtents.z;
    key.values[3] = convexRadius;
    return Get(kBoxes, key, &MakeCachedBox);
}

kit::Shape* PrimitiveShapeCache::GetSphere(kit::Vec4 centre, float radius, ShapeUserData userData)
{
    ShapeCacheKey key;
    key.userData = userData;
    key.values[0] = centre.x;
    key.values[1] = centre.y;
    key.values[2] = centre.z;
    key.values[3] = radius;
    key.hashPoint[0] = key.hashPoint[1] = key.hashPoint[2] = radius;
    return Get(kSpheres, key, &MakeCachedSphere);
}

kit::Shape* PrimitiveShapeCache::GetCapsule(kit::Vec4 a, kit::Vec4 b, float radius, ShapeUserData userData)
{
    ShapeCacheKey key;
    key.userData = userData;
    key.values[0] = a.x;
    key.values[1] = a.y;
    key.values[2] = a.z;
    key.values[3] = b.x;
    key.values[4] = b.y;
    key.values[5] = b.z;
    key.values[6] = radius;
    key.hashPoint[0] = key.hashPoint[1] = key.hashPoint[2] = radius;
    return Get(kCapsules, key, &MakeCachedCapsule);
}

void PrimitiveShapeCache::ReleaseUnused(Table t)
{
    ShapeCacheTable& table = m_tables[t];
    if (!table.entries.IsStarted())
        return;
    std::vector<CachedShape*> unused;
    {
        WordLockScope hold(table.lock);
        if (table.entries.Count() != 0) {
            unused.reserve(table.entries.Count());
            table.entries.ForEach([&](const ShapeCacheKey*, void* value) {
                auto* cached = static_cast<CachedShape*>(value);
                if (cached->shape->ReferenceCount() == 1)
                    unused.push_back(cached);
            });
        }
    }
    if (m_releaseHook != nullptr && !unused.empty())
        m_releaseHook(m_releaseContext);
    for (CachedShape* cached : unused) {
        bool removed = false;
        {
            WordLockScope hold(table.lock);
            // A lookup between the two locks may have handed the shape out again: it stays.
            if (cached->shape->ReferenceCount() == 1 && --cached->useCount == 0) {
                table.entries.Remove(cached->key, table.quantizer);
                removed = true;
            }
        }
        if (removed)
            DestroyCached(*table.shapeAllocator, cached);
    }
    {
        WordLockScope hold(table.lock);
        if (table.entries.Count() == 0 && table.entries.NodesInUse() == 0)
            table.entries.ReleaseNodeChunks();
    }
    table.shapeAllocator->Trim();
}

void PrimitiveShapeCache::ReleaseUnused()
{
    for (int t = 0; t < kTableCount; ++t)
        ReleaseUnused(static_cast<Table>(t));
}

bool PrimitiveShapeCache::HoldsAnything()
{
    for (int t = 0; t < kTableCount; ++t) {
        if (m_tables[t].entries.Count() != 0 || m_pools[t].InUse() != 0)
            return true;
    }
    return false;
}
