#include "render/GraphicsParameterManager.h"

#include <cstring>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "platform/core/Result.h"
#include "platform/core/Vector3.h"

GraphicsParameterManager* g_graphicsParameterManager = nullptr;

GraphicsParameterManager::~GraphicsParameterManager()
{
    if (g_graphicsParameterManager == this) {
        g_graphicsParameterManager = nullptr;
    }
}

RenderModelComponent* GraphicsParameterManager::CreateModel(uint8_t subKind, const ModelResource* resource,
                                                            bool attachToSkeleton, SceneNode* parent)
{
    (void)attachToSkeleton;
    RenderModelComponent* model = m_modelPool.AllocateModel();
    if (model == nullptr) {
        return nullptr;
    }
    if (!model->SetUp(subKind, resource, parent)) {
        model->Release();
        return nullptr;
    }
    return model;
}

GraphicsParameterManager::HolderPool* GraphicsParameterManager::FindHolderPool(uint32_t size)
{
    for (HolderPool& pool : m_holders) {
        if (pool.size == size) {
            return &pool;
        }
    }
    return nullptr;
}

void* GraphicsParameterManager::TakeRenderObjectHolder(uint32_t size)
{
    HolderPool* pool = FindHolderPool(size);
    if (pool == nullptr || pool->taken >= pool->capacity) {
        ReportResult("", nullptr, kResultSystemObjectExists, kLevelError);
        return nullptr;
    }
    ++pool->taken;
    return ::operator new(size);
}

void GraphicsParameterManager::GiveBackRenderObjectHolder(uint32_t size, void* holder)
{
    HolderPool* pool = FindHolderPool(size);
    if (pool == nullptr || holder == nullptr) {
        return;
    }
    --pool->taken;
    ::operator delete(holder);
}

uint32_t GraphicsParameterManager::GetHolderCount(uint32_t size) const
{
    for (const HolderPool& pool : m_holders) {
        if (pool.size == size) {
            return pool.taken;
        }
    }
    return 0;
}

void GraphicsParameterManager::SetHolderCapacity(uint32_t size, uint32_t capacity)
{
    if (HolderPool* pool = FindHolderPool(size)) {
        pool->capacity = capacity;
    }
}

void GraphicsParameterManager::SetOverride(uint32_t option, bool present, int32_t value)
{
    if (option >= kOptionCount) {
        return;
    }
    m_overrides[option] = {present, value};
    m_overrideMask = present ? (m_overrideMask | (1u << option)) : (m_overrideMask & ~(1u << option));
}

bool GraphicsParameterManager::GetFrameRateOverride(uint32_t* numerator, uint32_t* denominator) const
{
    *numerator = m_frameRateOverride.numerator;
    *denominator = m_frameRateOverride.denominator;
    return m_frameRateOverride.present;
}

void GetFrameRateOverride(uint32_t row, uint32_t* numerator, uint32_t* denominator)
{
    *numerator = 0;
    *denominator = 0;
    const DataTableManager* manager = DataTableManager::Get();
    const DataTable* table = manager != nullptr ? manager->FindTable(1212) : nullptr;
    const DataRow* found = table != nullptr && table->IsUsable() ? table->FindRow(row) : nullptr;
    const uint8_t* record = found != nullptr ? static_cast<const uint8_t*>(found->GetData()) : nullptr;
    if (record != nullptr) {
        std::memcpy(numerator, record + 8, sizeof(*numerator));
        std::memcpy(denominator, record + 12, sizeof(*denominator));
    }
}

uint64_t GraphicsParameterManager::SampleLighting(uint32_t worldIndex, const Vector3& point, const SceneNode* node,
                                                  float outSample[4]) const
{
    (void)point;
    (void)node;
    static constexpr float kDefaultSample[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const bool known = worldIndex < kLightingWorlds && m_worldLightingSet[worldIndex];
    const float* sample = known ? m_worldLighting[worldIndex] : kDefaultSample;
    std::memcpy(outSample, sample, sizeof(float) * 4);
    return worldIndex < kLightingWorlds ? uint64_t{worldIndex} + 1 : 0;
}

void GraphicsParameterManager::SetWorldLighting(uint32_t worldIndex, const float sample[4])
{
    if (worldIndex >= kLightingWorlds) {
        return;
    }
    std::memcpy(m_worldLighting[worldIndex], sample, sizeof(float) * 4);
    m_worldLightingSet[worldIndex] = true;
}

int32_t GraphicsParameterManager::AddViewParameters(uint32_t viewId)
{
    const int32_t known = FindViewEntry(viewId);
    if (known >= 0) {
        return known;
    }
    if (m_viewEntryCount >= kViewEntries) {
        return -1;
    }
    m_viewIds[m_viewEntryCount] = viewId;
    return static_cast<int32_t>(m_viewEntryCount++);
}

int32_t GraphicsParameterManager::FindViewEntry(uint32_t viewId) const
{
    for (uint32_t i = 0; i < m_viewEntryCount; ++i) {
        if (m_viewIds[i] == viewId) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}
