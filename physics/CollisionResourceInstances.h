#pragma once
// CollisionResourceInstances: the instance provider of a loaded collision resource. It keeps
// the resource's compound as a list of child shapes (each with its transform and 64-bit user
// data, whose low 32 bits name a filter slot) and builds instances of it: the same children at
// a requested scale, each child's filter taken from the caller's filter table by its slot and
// kept in a ShapeTagMap on the instance. Shared instances go through the InstanceCache (one per
// distinct request); uncached ones belong to their caller. Made by the resource's load from the
// physics module's world allocator; destroyed with the resource's contents. Any thread.
#include "host/kit/kit_math.h"
#include "host/kit/kit_shape.h"
#include "physics/CollisionResource.h"
#include "physics/InstanceCache.h"

#include <cstdint>
#include <vector>

class CollisionResourceInstances final : public CollisionShapeProvider, private InstanceBuilder {
public:
    // An instance has at most this many children; a filter slot must be below it.
    static constexpr uint32_t kMaxInstances = 255;
    static constexpr float kScaleTolerance = 0.00001f;

    struct SourceChild {
        kit::ShapeRef shape;
        kit::QsTransform transform;
        uint64_t userData = 0;
    };

    explicit CollisionResourceInstances(std::vector<SourceChild> source);
    ~CollisionResourceInstances() override;

    // The instance cache's tables and pool from `heap`; false when any cannot be made.
    bool Start(Allocator* heap);

    // The cached instance for `value` and the description's scale and filter table, with a new
    // reference for the caller; null without a table, or when the instance cannot be built.
    kit::Shape* GetInstance(uint32_t value, const BodyShapeDesc& desc);
    // A holder of an instance from GetInstance is done with it (the caller's reference is its
    // own to drop).
    void ReleaseInstance(const kit::Shape* compound);
    // An uncached instance (a new reference), or null.
    kit::Shape* CreateInstance(uint32_t value, const BodyShapeDesc& desc);

    kit::Shape* CreateCachedShape(CollisionFilterWord word, const BodyShapeDesc& desc, ShapeBuilder&) override
    {
        return GetInstance(word, desc);
    }
    kit::Shape* CreateShape(CollisionFilterWord word, const BodyShapeDesc& desc) override
    {
        return CreateInstance(word, desc);
    }
    void ReleaseCachedShape(kit::Shape* shape) override { ReleaseInstance(shape); }

    uint32_t SourceChildCount() const { return static_cast<uint32_t>(m_source.size()); }
    InstanceCache& Cache() { return m_cache; }

private:
    kit::Shape* BuildInstance(const InstanceRequest& request) override;

    std::vector<SourceChild> m_source;
    InstanceCache m_cache;
};
