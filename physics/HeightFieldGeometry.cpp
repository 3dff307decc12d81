#include "physics/HeightFieldGeometry.h"

#include "physics/HeightSampleSource.h"
#include "physics/PhysicsGeometry.h"
#include "physics/ShapeTagMap.h"

#include <algorithm>
#include <cmath>

namespace {

float FiniteOrZero(float h) { return std::isfinite(h) ? h : 0.0f; }

uint16_t Quantise(float value)
{
    if (!(value > 0.0f))
        return 0;
    return value >= 65535.0f ? 65535 : static_cast<uint16_t>(value);
}

}  // namespace

void HeightFieldGeometry::GetQuadInfo(int32_t column, int32_t row, float heights[4], int16_t* tag, uint32_t* value) const
{
    uint32_t attribute = 0;
    const bool answered = m_source.QueryCell(column, row, heights, &attribute);
    for (int i = 0; i < 4; ++i)
        heights[i] = FiniteOrZero(heights[i]);
    *tag = answered ? -1 : 0;
    *value = 0;
}

int HeightFieldGeometry::Columns() const { return Resolution(0); }

int HeightFieldGeometry::Rows() const { return Resolution(1); }

int32_t HeightFieldGeometry::Resolution(int axis) const
{
    int32_t size[2] = {0, 0};
    m_source.GetResolution(&size[0], &size[1]);
    return size[axis];
}

float HeightFieldGeometry::Height(int column, int row) const
{
    // A sample is the first corner of its cell; the last column and row read the far corners
    // of the cells before them.
    const int lastColumn = Columns() - 1;
    const int lastRow = Rows() - 1;
    const int c = std::min(column, lastColumn - 1);
    const int r = std::min(row, lastRow - 1);
    float heights[4] = {0, 0, 0, 0};
    int16_t tag = 0;
    uint32_t value = 0;
    GetQuadInfo(c, r, heights, &tag, &value);
    const int corner = (column > c ? 1 : 0) + (row > r ? 2 : 0);
    return heights[corner];
}

bool HeightFieldGeometry::IsHole(int column, int row) const
{
    float heights[4];
    int16_t tag = 0;
    uint32_t value = 0;
    GetQuadInfo(column, row, heights, &tag, &value);
    return tag == 0;
}

float HeightFieldGeometry::MinHeight() const { return HeightRange(0); }

float HeightFieldGeometry::MaxHeight() const { return HeightRange(1); }

float HeightFieldGeometry::HeightRange(int end) const
{
    float range[2] = {0.0f, 0.0f};
    m_source.GetHeightRange(&range[0], &range[1]);
    return range[end];
}

void HeightFieldVolume::Build()
{
    int32_t columns = 0, rows = 0;
    m_source.GetResolution(&columns, &rows);
    m_blockColumns = std::max(0, columns) >> kBlockShift;
    m_blockRows = std::max(0, rows) >> kBlockShift;
    float lowest = 0.0f, highest = 0.0f;
    m_source.GetHeightRange(&lowest, &highest);
    m_offset = lowest;
    const float range = highest - lowest;
    m_scale = range > 0.0f && std::isfinite(range) ? 65535.0f / range : 1.0f;
    const size_t blocks = static_cast<size_t>(m_blockColumns) * static_cast<size_t>(m_blockRows);
    m_blockMinimum.assign(blocks, 0);
    m_blockMaximum.assign(blocks, 0);
    for (int32_t i = 0; i < m_blockRows; ++i) {
        for (int32_t j = 0; j < m_blockColumns; ++j) {
            float low = 0.0f, high = 0.0f;
            m_source.GetBlockRange(j, i, &low, &high);
            const size_t at = static_cast<size_t>(i) * m_blockColumns + j;
            m_blockMinimum[at] = Quantise((low - m_offset) * m_scale - 1.0f);
            m_blockMaximum[at] = Quantise((high - m_offset) * m_scale + 1.0f);
        }
    }
    m_levels.clear();
    // A field under one block either way has no finest level to build the others from.
    if (m_blockColumns > 0 && m_blockRows > 0)
        BuildLevels(m_blockColumns - 1, m_blockRows - 1);
}

void HeightFieldVolume::BuildLevels(int32_t lastColumn, int32_t lastRow)
{
    Level finest;
    finest.columns = std::max(0, lastColumn + 1);
    finest.rows = std::max(0, lastRow + 1);
    finest.minimum.assign(m_blockMinimum.begin(),
                          m_blockMinimum.begin() + static_cast<ptrdiff_t>(finest.columns) * finest.rows);
    finest.maximum.assign(m_blockMaximum.begin(),
                          m_blockMaximum.begin() + static_cast<ptrdiff_t>(finest.columns) * finest.rows);
    m_levels.push_back(std::move(finest));
    while (m_levels.back().columns > 1 || m_levels.back().rows > 1) {
        const Level& below = m_levels.back();
        Level up;
        up.columns = (below.columns + 1) / 2;
        up.rows = (below.rows + 1) / 2;
        up.minimum.assign(static_cast<size_t>(up.columns) * up.rows, 65535);
        up.maximum.assign(static_cast<size_t>(up.columns) * up.rows, 0);
        for (int32_t r = 0; r < below.rows; ++r) {
            for (int32_t c = 0; c < below.columns; ++c) {
                const size_t from = static_cast<size_t>(r) * below.columns + c;
                const size_t to = static_cast<size_t>(r / 2) * up.columns + c / 2;
                up.minimum[to] = std::min(up.minimum[to], below.minimum[from]);
                up.maximum[to] = std::max(up.maximum[to], below.maximum[from]);
            }
        }
        m_levels.push_back(std::move(up));
    }
}

bool HeightFieldVolume::GetNode(int32_t level, int32_t column, int32_t row, uint16_t* minimum, uint16_t* maximum) const
{
    if (level < 0 || level >= LevelCount())
        return false;
    const Level& l = m_levels[level];
    if (column < 0 || row < 0 || column >= l.columns || row >= l.rows)
        return false;
    const size_t at = static_cast<size_t>(row) * l.columns + column;
    *minimum = l.minimum[at];
    *maximum = l.maximum[at];
    return true;
}
