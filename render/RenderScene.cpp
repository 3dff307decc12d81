#include "render/RenderScene.h"

#include <algorithm>
#include <atomic>

#include "render/RenderObject.h"
#include "render/ShadowCasterGroup.h"
#include "render/SharedMaterialRecord.h"

namespace {

std::atomic<RenderScene*> g_currentRenderScene{nullptr};

}  // namespace

RenderScene::RenderScene()
{
    RenderScene* none = nullptr;
    g_currentRenderScene.compare_exchange_strong(none, this);
}

RenderScene::~RenderScene()
{
    RenderScene* self = this;
    g_currentRenderScene.compare_exchange_strong(self, nullptr);
}

VisibleItem* RenderScene::AddVisibleItem(uint8_t kindByte, uint32_t itemKind, SceneNode* node, const float values[4],
                                         bool option)
{
    VisibleItem* item = m_registry.AddItem(itemKind, node, BoundingBox{}, option, VisibleItemRegistry::kNoPlacementClass, nullptr);
    if (item == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(m_frameLock);
    if (m_frameRecords.size() < kFrameRecordCapacity) {
        VisibleItemRecord record;
        record.item = item;
        record.node = node;
        record.kindByte = kindByte;
        std::copy(values, values + 4, record.values);
        m_frameRecords.push_back(record);
    }
    return item;
}

std::vector<VisibleItemRecord> RenderScene::GetFrameRecords() const
{
    std::lock_guard<std::mutex> guard(m_frameLock);
    return m_frameRecords;
}

void RenderScene::ClearFrameRecords()
{
    std::lock_guard<std::mutex> guard(m_frameLock);
    m_frameRecords.clear();
}

RenderScene* RenderScene::Get()
{
    return g_currentRenderScene.load();
}

RenderObject* RenderScene::CreateRenderObject(uint32_t kind)
{
    if (m_creationLimit == 0) {
        return nullptr;
    }
    if (m_creationLimit != ~0u) {
        --m_creationLimit;
    }
    return new RenderObject(kind);
}

SharedMaterialRecord* RenderScene::CreateMaterialRecord(uint8_t subKind)
{
    return new SharedMaterialRecord(subKind);
}

ShadowCasterGroup* RenderScene::CreateShadowCasterGroup(uint8_t subKind)
{
    std::lock_guard<std::mutex> guard(m_shadowLock);
    uint8_t index = 255;
    for (uint32_t i = 0; i < kShadowTableSize; ++i) {
        if (m_shadowTable[i] == nullptr) {
            index = static_cast<uint8_t>(i);
            break;
        }
    }
    auto* group = new ShadowCasterGroup(this, subKind, index);
    if (index != 255) {
        m_shadowTable[index] = group;
    }
    return group;
}

void RenderScene::MarkDirty(const RenderObject* object)
{
    std::lock_guard<std::mutex> guard(m_dirtyLock);
    m_dirty.insert(object);
}

bool RenderScene::IsDirty(const RenderObject* object) const
{
    std::lock_guard<std::mutex> guard(m_dirtyLock);
    return m_dirty.count(object) != 0;
}

void RenderScene::ClearDirty()
{
    std::lock_guard<std::mutex> guard(m_dirtyLock);
    m_dirty.clear();
}

void RenderScene::ForgetObject(const RenderObject* object)
{
    std::lock_guard<std::mutex> guard(m_dirtyLock);
    m_dirty.erase(object);
}

void RenderScene::ForgetShadowGroup(const ShadowCasterGroup* group)
{
    std::lock_guard<std::mutex> guard(m_shadowLock);
    for (const ShadowCasterGroup*& entry : m_shadowTable) {
        if (entry == group) {
            entry = nullptr;
        }
    }
}
