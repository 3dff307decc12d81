#pragma once
// AttachedObjectComponent (component type 7): the collision objects that belong to an entity and
// move with it. So far it holds the entity's body proxy, the movable body that stands for the
// whole entity in the collision world (its mass decides how pushes are shared); the volumes,
// queries and their placement fill it in. Made with the entity by its manager's pool; main thread.
#include "entity/core/Component.h"

class CharacterProxy;

class AttachedObjectComponent final : public TypedComponent<AttachedObjectComponent> {
public:
    AttachedObjectComponent() = default;
    ~AttachedObjectComponent() override;
    AttachedObjectComponent(const AttachedObjectComponent&) = delete;
    AttachedObjectComponent& operator=(const AttachedObjectComponent&) = delete;

    void Shutdown(Entity* entity) override;

    // The body proxy (null: none yet). Setting one takes a reference and drops the old one's.
    CharacterProxy* GetProxy() const { return m_proxy; }
    void SetProxy(CharacterProxy* proxy);

private:
    CharacterProxy* m_proxy = nullptr;
};
