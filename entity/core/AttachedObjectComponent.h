#pragma once
// AttachedObjectComponent (component type 7): the collision objects that belong to an entity and
// move with it. So far it holds the entity's body proxy, the movable body that stands for the
// whole entity in the collision world (its mass decides how pushes are shared), and the four
// override values other components set on it (override 1: the reach while in battle state); the
// volumes, queries and their placement fill it in. Made with the entity by its manager's pool; main thread.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "entity/core/Component.h"

class AttachedCollisionObject;
class CharacterProxy;

class AttachedObjectComponent final : public TypedComponent<AttachedObjectComponent> {
public:
    static constexpr uint32_t kOverrideCount = 4;

    struct Override {
        float value = 0.0f;
        bool set = false;
    };

    AttachedObjectComponent() = default;
    ~AttachedObjectComponent() override;
    AttachedObjectComponent(const AttachedObjectComponent&) = delete;
    AttachedObjectComponent& operator=(const AttachedObjectComponent&) = delete;

    void Shutdown(Entity* entity) override;

    // The body proxy (null: none yet). Setting one takes a reference and drops the old one's.
    CharacterProxy* GetProxy() const { return m_proxy; }
    void SetProxy(CharacterProxy* proxy);

    void SetOverride(uint32_t index, float value)
    {
        if (index < kOverrideCount) {
            m_overrides[index] = {value, true};
        }
    }
    void ClearOverride(uint32_t index)
    {
        if (index < kOverrideCount) {
            m_overrides[index] = {};
        }
    }
    const Override& GetOverride(uint32_t index) const { return m_overrides[index < kOverrideCount ? index : 0]; }

    // The collision bodies of the entity's attached objects (the builder lists them; not owned).
    void AddBody(AttachedCollisionObject* body)
    {
        if (body != nullptr && !HasBody(body)) {
            m_bodies.push_back(body);
        }
    }
    void RemoveBody(AttachedCollisionObject* body) { m_bodies.erase(std::remove(m_bodies.begin(), m_bodies.end(), body), m_bodies.end()); }
    bool HasBody(const AttachedCollisionObject* body) const
    {
        return body != nullptr && std::find(m_bodies.begin(), m_bodies.end(), body) != m_bodies.end();
    }

private:
    CharacterProxy* m_proxy = nullptr;
    Override m_overrides[kOverrideCount];
    std::vector<AttachedCollisionObject*> m_bodies;
};
