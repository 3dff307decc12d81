#include "online/AchievementService.h"

#include "online/AchievementDefinitionQuery.h"

namespace {
Result g_nextAchievementStartResult = kResultOk;
}

void AchievementService::SetNextStartResult(Result result)
{
    g_nextAchievementStartResult = result;
}

Result AchievementService::Start()
{
    const Result result = g_nextAchievementStartResult;
    g_nextAchievementStartResult = kResultOk;
    m_started = result >= 0;
    m_initialised = 0;
    m_initializePending = m_started;
    return result;
}

void AchievementService::Stop()
{
    m_started = false;
    m_initializePending = false;
    m_initialised = 0;
    m_rules = AchievementRules{};
    m_definitions.clear();
}

void AchievementService::Tick()
{
    ++m_ticks;
    if (m_initializePending) {
        m_initializePending = false;
        m_initialised = kInitialised;
    }
}

Result AchievementService::SyncDefinitions()
{
    if (!m_backEnd.active || !m_rules.ready || m_rules.source == nullptr) {
        return kResultOk;
    }
    std::vector<uint32_t> ids;
    if (!m_rules.source->CollectAllIds(&ids)) {
        return kResultAchievementsNotReady;
    }
    m_definitions.clear();
    for (uint32_t id : ids) {
        AchievementDefinition definition;
        if (!m_rules.source->GetStoreIndex(id, &definition.bitIndex) || definition.bitIndex < 0 ||
            !m_rules.source->GetName(id, &definition.name)) {
            continue;
        }
        definition.countsForCompletion = m_rules.source->IsFlagged(id);
        m_definitions.push_back(definition);
    }
    return m_backEnd.SetDefinitions(m_definitions);
}
