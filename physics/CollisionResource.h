#pragma once
// CollisionResource: a loaded ".pcb" collision file (a kit container holding one compound
// shape whose children name their filter slot in the low 32 bits of their user data) and the
// provider that hands out instances of it (CollisionResourceInstances). Its state word reads
// kStateLoaded once a load has made the provider, kStateInvalid before, after a failed load and
// after its contents are released; every resource counts itself in the physics world system's
// live resources while it exists. Loaded on the resource manager's loading path; read by any
// thread afterwards.
#include "data/resource/Resource.h"
#include "physics/CollisionFilter.h"

#include <cstdint>

class Allocator;
class CollisionResourceInstances;
namespace kit {
class Shape;
}
class ShapeBuilder;
struct BodyShapeDesc;

// Makes the kit shapes of a collision resource for the shape builder.
class CollisionShapeProvider {
public:
    virtual ~CollisionShapeProvider() = default;
    // A shared instance (through the instance cache); a new reference or null.
    virtual kit::Shape* CreateCachedShape(CollisionFilterWord word, const BodyShapeDesc& desc, ShapeBuilder& builder) = 0;
    // A shape of the caller's own; a new reference or null.
    virtual kit::Shape* CreateShape(CollisionFilterWord word, const BodyShapeDesc& desc) = 0;
    // A body that held a shared instance is gone: the instance may go back to the cache.
    virtual void ReleaseCachedShape(kit::Shape* shape) { (void)shape; }
};

class CollisionResource : public Resource {
public:
    static constexpr uint32_t kStateInvalid = 0x494E564C;  // "INVL"
    static constexpr uint32_t kStateLoaded = 0x434F4C4C;   // "COLL"

    CollisionResource();
    ~CollisionResource() override;

    TORVALE_DECLARE_RUNTIME_TYPE();

    // The load: no data reports 0x96080000 and fails with 0x96080001; bytes that are no kit
    // container, hold no compound shape or a child that cannot be built, and a provider that
    // cannot be made fail with 0x96080001 and leave the state invalid.
    Result OnDataLoaded() override;
    // Releases the provider and its instances; the state becomes invalid.
    void Unload() override;
    uint64_t GetMemorySize() override;

    uint32_t State() const { return m_state; }
    CollisionShapeProvider* Provider() const { return m_provider; }
    // The provider the load made (null otherwise).
    CollisionResourceInstances* Instances() const { return m_instances; }
    // Tests: a provider of the caller's own (kept, not owned) and the loaded state.
    void SetLoaded(CollisionShapeProvider* provider)
    {
        m_provider = provider;
        m_state = kStateLoaded;
    }

private:
    void ReleaseContents();

    uint32_t m_state = kStateInvalid;
    CollisionShapeProvider* m_provider = nullptr;
    CollisionResourceInstances* m_instances = nullptr;
    Allocator* m_instancesHeap = nullptr;
};

// The factory of the "pcb" kind.
Resource* CreateCollisionResource(void* bound, void* userData);
