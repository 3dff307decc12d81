#pragma once
// CollisionResource: a loaded ".pcb" collision file: one compound shape and the provider that
// hands out instances of it. Its state word reads kStateLoaded once the load has finished;
// every resource counts itself in the physics world system's live resources while it exists.
// The file's load belongs to the collision resources' own code; until it runs a resource
// stays in kStateInvalid and has no provider.
#include "data/resource/Resource.h"
#include "physics/CollisionFilter.h"

#include <cstdint>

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

    uint32_t State() const { return m_state; }
    CollisionShapeProvider* Provider() const { return m_provider; }
    // For the loading code (and tests): the provider and the loaded state.
    void SetLoaded(CollisionShapeProvider* provider)
    {
        m_provider = provider;
        m_state = kStateLoaded;
    }

private:
    uint32_t m_state = kStateInvalid;
    CollisionShapeProvider* m_provider = nullptr;
};

// The factory of the "pcb" kind.
Resource* CreateCollisionResource(void* bound, void* userData);
