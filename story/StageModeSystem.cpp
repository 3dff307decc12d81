#include "story/StageModeSystem.h"

StageModeSystem* g_stageModeSystem = nullptr;

StageModeSystem::~StageModeSystem()
{
    g_stageModeSystem = nullptr;
}

int32_t StageModeSystem::GetParameterValue(uint32_t kind, uint32_t variant) const
{
    auto it = m_parameters.find({kind, variant});
    return it != m_parameters.end() ? it->second : 0;
}
