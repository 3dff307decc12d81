#include "vfx/EffectManager.h"

#include <algorithm>
#include <iterator>

#include "data/resource/Resource.h"
#include "platform/core/Result.h"
#include "vfx/EffectInstance.h"

EffectManager* g_effectManager = nullptr;

EffectManager::~EffectManager()
{
    if (g_effectManager == this) {
        g_effectManager = nullptr;
    }
    for (EffectInstance* instance : m_live) {
        instance->Release();
    }
}

EffectInstance* EffectManager::CreateInstance(uint8_t subKind, Resource* resource, const EffectSpawnParameters& spawn,
                                              bool use)
{
    (void)subKind;
    (void)use;
    if (resource == nullptr || resource->GetLoadState() != Resource::kLoadFinished ||
        resource->GetResultState() != Resource::kResultLoaded) {
        return nullptr;
    }
    if (m_live.size() >= m_instanceLimit) {
        ReportResult("", nullptr, ResultCode(0x96020000), kLevelError);
        return nullptr;
    }
    auto* instance = new EffectInstance();
    instance->flags |= EffectInstance::kStartPending;
    std::copy(std::begin(spawn.modelInstances), std::end(spawn.modelInstances), instance->modelInstances);
    instance->spawnValue = spawn.value;
    instance->spawnExtra = spawn.extra;
    instance->AddRef();
    m_live.push_back(instance);
    return instance;
}

void EffectManager::CollectStopped()
{
    auto stopped = [](EffectInstance* instance) {
        if (!instance->IsStopped()) {
            return false;
        }
        instance->Release();
        return true;
    };
    m_live.erase(std::remove_if(m_live.begin(), m_live.end(), stopped), m_live.end());
}
