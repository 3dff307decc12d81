#include "ui/UiLogSystem.h"

#include <algorithm>

namespace {

UiLogSystem* g_uiLogSystem = nullptr;

}  // namespace

UiLogSystem::UiLogSystem()
{
    g_uiLogSystem = this;
}

UiLogSystem::~UiLogSystem()
{
    if (g_uiLogSystem == this) {
        g_uiLogSystem = nullptr;
    }
}

UiLogSystem* UiLogSystem::Get() { return g_uiLogSystem; }

void UiLogSystem::AddEntry(uint32_t id)
{
    m_entries.insert(std::upper_bound(m_entries.begin(), m_entries.end(), id), id);
}
