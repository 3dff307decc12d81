#pragma once
// RenderScene: the render side of the world as the game code sees it: the visible-item registry,
// the set of render objects changed this frame (the dirty set), render object and shared
// material record creation and the shadow system's table of caster groups. Headless: it holds
// state and draws nothing. One scene at a time is reached through RenderScene::Get (the first
// one constructed, until it is destroyed). The dirty set and the shadow table have locks.
#include <cstdint>
#include <mutex>
#include <unordered_set>

#include "render/VisibleItemRegistry.h"

class RenderObject;
class ShadowCasterGroup;
class SharedMaterialRecord;

class RenderScene {
public:
    // Groups with a place in the shadow table; more get index 255.
    static constexpr uint32_t kShadowTableSize = 64;

    RenderScene();
    ~RenderScene();
    RenderScene(const RenderScene&) = delete;
    RenderScene& operator=(const RenderScene&) = delete;

    // The current scene, or null.
    static RenderScene* Get();

    VisibleItemRegistry& GetRegistry() { return m_registry; }

    // A new render object of the kind (one reference for the caller); null when creation is
    // refused (SetCreationLimit).
    RenderObject* CreateRenderObject(uint32_t kind);
    // Refuses creation after `count` more objects (tests of failure paths); ~0u: no limit.
    void SetCreationLimit(uint32_t count) { m_creationLimit = count; }
    SharedMaterialRecord* CreateMaterialRecord(uint8_t subKind);
    ShadowCasterGroup* CreateShadowCasterGroup(uint8_t subKind);

    void MarkDirty(const RenderObject* object);
    bool IsDirty(const RenderObject* object) const;
    void ClearDirty();
    // Called by a render object going away and by a group released.
    void ForgetObject(const RenderObject* object);
    void ForgetShadowGroup(const ShadowCasterGroup* group);

private:
    VisibleItemRegistry m_registry;
    mutable std::mutex m_dirtyLock;
    std::unordered_set<const RenderObject*> m_dirty;
    std::mutex m_shadowLock;
    const ShadowCasterGroup* m_shadowTable[kShadowTableSize] = {};
    uint32_t m_creationLimit = ~0u;
};
