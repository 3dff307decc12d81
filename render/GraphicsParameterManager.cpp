#include "render/GraphicsParameterManager.h"

#include <cstring>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"

GraphicsParameterManager* g_graphicsParameterManager = nullptr;

GraphicsParameterManager::~GraphicsParameterManager()
{
    g_graphicsParameterManager = nullptr;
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
