#pragma once
// RenderScene: the render side of the world as the game code sees it: the visible-item registry,
// the set of render objects changed this frame (the dirty set), render object and shared
// material record creation and the shadow system's table of caster groups. Headless: it holds
// state and draws nothing. One scene at a time is reached through RenderScene::Get (the first
// one constructed, until it is destroyed). The dirty set and the shadow table have locks.
#include <cstdint>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "render/VisibleItemRegistry.h"

class RenderObject;
class SceneNode;
class ShadowCasterGroup;
class SharedMaterialRecord;

// A record of the frame queue: a visible item made this frame with the values its maker gave.
struct VisibleItemRecord {
    VisibleItem* item = nullptr;
    SceneNode* node = nullptr;
    uint8_t zero = 0;
    uint8_t kindByte = 0;
    float values[4] = {};
};

class RenderScene {
public:
    // Records the frame queue holds before AddVisibleItem goes without one.
    static constexpr uint32_t kFrameRecordCapacity = 1024;

    // Groups with a place in the shadow table; more get index 255.
    static constexpr uint32_t kShadowTableSize = 64;

    RenderScene();
    ~RenderScene();
    RenderScene(const RenderScene&) = delete;
    RenderScene& operator=(const RenderScene&) = delete;

    // The current scene, or null.
    static RenderScene* Get();

    VisibleItemRegistry& GetRegistry() { return m_registry; }
    // A visible item of `itemKind` under `node` (`option`: the node overrides the entity's),
    // recorded with the kind byte and the four values in the frame queue while it has room; the
    // item is returned even when no record could be had.
    VisibleItem* AddVisibleItem(uint8_t kindByte, uint32_t itemKind, SceneNode* node, const float values[4], bool option);
    // The frame queue's records (a copy), and its emptying at the frame's end.
    std::vector<VisibleItemRecord> GetFrameRecords() const;
    void ClearFrameRecords();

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
    mutable std::mutex m_frameLock;
    std::vector<VisibleItemRecord> m_frameRecords;
};
