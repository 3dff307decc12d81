#include "render/TerrainHeightSources.h"

#include <cstring>

bool TerrainHeightSource::QueryCell(int32_t column, int32_t row, float heights[4], uint32_t* attribute) const
{
    if (m_resource == nullptr) {
        return false;
    }
    const int64_t px = static_cast<int64_t>(column) + m_resource->sampleBorder;
    const int64_t pz = static_cast<int64_t>(row) + m_resource->sampleBorder;
    const int64_t limit = static_cast<uint16_t>(m_resource->tileCount * TerrainResource::kTileSamples);
    if (px < 0 || pz < 0 || px >= limit || pz >= limit) {
        return false;
    }
    const uint16_t key[4] = {static_cast<uint16_t>(px >> 7), static_cast<uint16_t>(pz >> 7),
                             static_cast<uint16_t>(px & 0x7F), static_cast<uint16_t>(pz & 0x7F)};
    float cell[4];
    uint32_t cellAttribute = 0;
    const bool found = m_resource->LookupCell(m_layer, key, cell, &cellAttribute);
    std::memcpy(heights, cell, sizeof(cell));
    *attribute = cellAttribute;
    return found;
}

void TerrainHeightSource::GetResolution(int32_t* columns, int32_t* rows) const
{
    const int32_t side = m_resource != nullptr ? static_cast<int32_t>(m_resource->tileCount * TerrainResource::kTileSamples) : 0;
    *columns = side;
    *rows = side;
}

void TerrainHeightSource::GetHeightRange(float* lowest, float* highest) const
{
    *lowest = m_resource != nullptr ? m_resource->ranges[m_layer][0] : 0.0f;
    *highest = m_resource != nullptr ? m_resource->ranges[m_layer][1] : 0.0f;
}

void TerrainHeightSource::GetBlockRange(int32_t blockColumn, int32_t blockRow, float* lowest, float* highest) const
{
    GetHeightRange(lowest, highest);
    if (m_resource == nullptr) {
        return;
    }
    const int64_t index = (static_cast<int64_t>(m_resource->cellBorder) + blockRow) * m_resource->tileCount +
                          m_resource->cellBorder + blockColumn - 4;
    const uint8_t* record = m_resource->GetBlockRecord(index);
    if (record == nullptr) {
        return;
    }
    const uint32_t at = m_layer == TerrainResource::kGround ? 8 : 268;
    uint16_t stored[2];
    std::memcpy(stored, record + at, sizeof(stored));
    *lowest = m_resource->DecodeHeight(stored[0]);
    *highest = m_resource->DecodeHeight(stored[1]);
}

uint32_t GroundHeightSource::GetSurfaceId(uint32_t attribute) const
{
    const TerrainResource::SurfaceEntry* entry = m_resource != nullptr ? m_resource->GetSurfaceEntry(attribute & 0xFF) : nullptr;
    return entry != nullptr ? entry->id : 0;
}

uint32_t GroundHeightSource::GetSurfaceColour(uint32_t attribute) const
{
    const TerrainResource::SurfaceEntry* entry = m_resource != nullptr ? m_resource->GetSurfaceEntry(attribute & 0xFF) : nullptr;
    return entry != nullptr ? entry->colour : 0xFFFFFFFFu;
}

float GroundHeightSource::GetSurfaceValue(uint32_t attribute) const
{
    return m_resource != nullptr ? static_cast<float>((attribute >> 8) & 0xFF) / 255.0f : 0.0f;
}
