#include "vfx/EffectPresetSystem.h"

#include "platform/core/Result.h"
#include "vfx/EffectPresetTable.h"

EffectPresetSystem* g_effectPresetSystem = nullptr;

EffectPresetSystem::~EffectPresetSystem()
{
    Shutdown();
    if (g_effectPresetSystem == this) {
        g_effectPresetSystem = nullptr;
    }
}

EffectPresetTable* EffectPresetSystem::CreateTable()
{
    if (m_liveTables >= kTablePoolSize) {
        ReportResult("", nullptr, ResultCode(0x96020000), kLevelError);
        return nullptr;
    }
    ++m_liveTables;
    auto* table = new EffectPresetTable();
    table->SetPool(this);
    return table;
}

EffectPresetTable* EffectPresetSystem::GetGlobalTable()
{
    if (m_global == nullptr) {
        m_global = CreateTable();
    }
    return m_global;
}

void EffectPresetSystem::Shutdown()
{
    if (m_global != nullptr) {
        m_global->Release();
        m_global = nullptr;
    }
}
