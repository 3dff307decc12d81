#include "entity/scene/SpawnSchedule.h"

#include <algorithm>
#include <cmath>

#include <cstring>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "entity/util/XorShift128.h"

void SpawnSchedule::Build(const uint32_t* keys, uint32_t count, int32_t mode, float start, float end)
{
    m_count = 0;
    m_taken = 0;
    m_cursor = 0;
    const uint32_t kept = count < kCapacity ? count : kCapacity;
    for (uint32_t i = 0; i < kept; ++i) {
        uint32_t at = m_count;
        while (at > 0 && m_entries[at - 1].key > keys[i]) {
            m_entries[at] = m_entries[at - 1];
            --at;
        }
        m_entries[at] = Entry{i, keys[i]};
        ++m_count;
    }
    m_start = start;
    m_window = end - start;
    m_step = m_count != 0 ? m_window / float(m_count) : 0.0f;
    switch (mode) {
    case 0:
    case 3:
        m_iterator = kSimultaneous;
        break;
    case 1:
        m_iterator = kInOrder;
        break;
    case 2:
        m_iterator = kRandom;
        break;
    default:
        m_iterator = kNone;
        break;
    }
}

bool SpawnSchedule::Next(float* delay, Entry* entry)
{
    if (m_iterator == kNone || m_taken >= m_count) {
        return false;
    }
    if (m_iterator == kRandom) {
        const uint32_t remaining = m_count - m_taken;
        const uint32_t r = NextRandomWord(*GetSharedRandomState());
        const uint32_t index = m_taken + uint32_t((uint64_t(remaining) * r) >> 32);
        *entry = m_entries[index];
        // Taken entries gather at the front; the rest keep their order.
        for (uint32_t i = index; i > m_taken; --i) {
            m_entries[i] = m_entries[i - 1];
        }
        m_entries[m_taken] = *entry;
    } else {
        *entry = m_entries[m_taken];
    }
    ++m_taken;
    *delay = m_iterator == kSimultaneous ? 0.0f : float(m_cursor) * m_step + m_start;
    ++m_cursor;
    return true;
}

namespace spawn_choice {

float PlaneDistance(const SpawnPlanePoint& a, const SpawnPlanePoint& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

float DistanceScore(const SpawnSelection& row, float k)
{
    const float nearLimit = row.nearTerm - row.baseDistance;
    const float farLimit = row.baseDistance + row.farTerm;
    if (row.preference < 0) {
        return k < farLimit && nearLimit != farLimit ? (k - farLimit) / (nearLimit - farLimit) : 0.0f;
    }
    if (row.preference > 0) {
        return k > nearLimit && farLimit != nearLimit ? (k - nearLimit) / (farLimit - nearLimit) : 0.0f;
    }
    const float mid = (nearLimit + farLimit) * 0.5f;
    const float toMid = std::fabs(k - mid);
    if (toMid == 0.0f || farLimit == mid) {
        return 1.0f;
    }
    return 1.0f - std::min(toMid, farLimit - mid) / (farLimit - mid);
}

constexpr uint32_t kSelectionTable = 850;
constexpr uint32_t kGridTable = 1148;
constexpr uint32_t kGridLineTable = 1147;
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kEpsilon = 1.1920929e-7f;

const DataTable* Table(uint32_t id)
{
    DataTableManager* manager = DataTableManager::Get();
    return manager != nullptr ? manager->FindTable(id) : nullptr;
}

// Word `column` of a row's record, 0 when the record is shorter.
uint32_t Word(const DataTable& table, const DataRow* row, uint32_t column)
{
    const auto* data = row != nullptr ? static_cast<const uint8_t*>(row->GetData()) : nullptr;
    if (data == nullptr || table.GetRecordSize(row) < (column + 1) * 4u) {
        return 0;
    }
    uint32_t word;
    std::memcpy(&word, data + column * 4u, sizeof(word));
    return word;
}

float Float(const DataTable& table, const DataRow* row, uint32_t column)
{
    const uint32_t word = Word(table, row, column);
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

bool Byte(const DataTable& table, const DataRow* row, uint32_t offset)
{
    const auto* data = row != nullptr ? static_cast<const uint8_t*>(row->GetData()) : nullptr;
    return data != nullptr && table.GetRecordSize(row) > offset && data[offset] != 0;
}

// The grid of a row of table 1148; false without the row, with grid id 0 or without lines.
bool LoadGrid(uint32_t gridRowId, SpawnGrid* grid)
{
    const DataTable* grids = Table(kGridTable);
    const DataTable* lines = Table(kGridLineTable);
    const DataRow* row = grids != nullptr && gridRowId != 0 ? grids->FindRow(gridRowId) : nullptr;
    const uint32_t gridId = row != nullptr ? Word(*grids, row, 3) : 0;
    if (gridId == 0 || lines == nullptr) {
        return false;
    }
    grid->halfDepth = Float(*grids, row, 1) * 0.5f;
    grid->halfWidth = Float(*grids, row, 2) * 0.5f;
    const float divisor = Float(*grids, row, 4);
    grid->weightScale = divisor != 0.0f ? 1.0f / divisor : 1.0f;
    grid->distanceThreshold = Float(*grids, row, 5);
    const DataRowSpan group = lines->GetGroupRows(gridId);
    grid->lineCount = group.count;
    grid->cellsPerLine = group.count > 0 ? Word(*lines, &group.first[0], 2) : 0;
    grid->weights.assign(size_t(grid->lineCount) * grid->cellsPerLine, 0);
    for (uint32_t line = 0; line < group.count; ++line) {
        const DataRow* lineRow = &group.first[line];
        const auto* data = static_cast<const uint8_t*>(lineRow->GetData());
        const uint64_t size = lines->GetRecordSize(lineRow);
        const uint32_t offset = Word(*lines, lineRow, 1);
        const uint32_t cells = std::min(Word(*lines, lineRow, 2), grid->cellsPerLine);
        for (uint32_t cell = 0; data != nullptr && cell < cells && uint64_t(offset) + cell < size; ++cell) {
            grid->weights[size_t(line) * grid->cellsPerLine + cell] = data[offset + cell];
        }
    }
    return grid->lineCount > 0 && grid->cellsPerLine > 0;
}

SpawnPlanePoint Rotate(const SpawnPlanePoint& v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return SpawnPlanePoint{v.x * c + v.z * s, -v.x * s + v.z * c};
}

SpawnPlanePoint Unit(float x, float z)
{
    const float length = std::hypot(x, z);
    return length > 0.0f ? SpawnPlanePoint{x / length, z / length} : SpawnPlanePoint{};
}

float Dot(const SpawnPlanePoint& a, const SpawnPlanePoint& b) { return a.x * b.x + a.z * b.z; }

float UnsignedAngle(const SpawnPlanePoint& a, const SpawnPlanePoint& b)
{
    return std::acos(std::clamp(Dot(Unit(a.x, a.z), Unit(b.x, b.z)), -1.0f, 1.0f));
}

// The angle from `from` to `to`, turning towards positive yaw, in [0, 2 pi).
float AngleTowardsPositiveYaw(const SpawnPlanePoint& from, const SpawnPlanePoint& to)
{
    const float angle = UnsignedAngle(from, to);
    const float cross = from.z * to.x - from.x * to.z;
    return cross >= 0.0f ? angle : kTwoPi - angle;
}

uint32_t GridIndex(float fraction, uint32_t count)
{
    const float scaled = std::floor(fraction * float(count));
    if (scaled < 1.0f) {
        return 0;
    }
    return std::min(uint32_t(scaled), count - 1);
}

// The frame a grid row scores in: its axis and side axis.
struct GridFrame {
    SpawnPlanePoint axis;
    SpawnPlanePoint side;
};

GridFrame MakeGridFrame(const SpawnGrid& grid, const SpawnView& view)
{
    GridFrame frame;
    frame.axis = view.originDistance > grid.distanceThreshold ? view.towardOrigin : view.viewForward;
    frame.side = Rotate(frame.axis, kTwoPi * 0.25f);
    return frame;
}

// The grid weight at the point, 0 outside the grid.
float GridWeight(const SpawnGrid& grid, const GridFrame& frame, const SpawnPlanePoint& point, const SpawnPlanePoint& player)
{
    const SpawnPlanePoint offset{point.x - player.x, point.z - player.z};
    const float d = Dot(offset, frame.axis);
    const float b = Dot(offset, frame.side);
    if (!(std::fabs(d) < grid.halfDepth) || !(std::fabs(b) < grid.halfWidth)) {
        return 0.0f;
    }
    const uint32_t column = GridIndex(0.5f - d / grid.halfDepth * 0.5f, grid.cellsPerLine);
    const uint32_t line = GridIndex(0.5f - b / grid.halfWidth * 0.5f, grid.lineCount);
    return float(grid.weights[size_t(line) * grid.cellsPerLine + column]) * grid.weightScale;
}

}  // namespace spawn_choice

bool PrepareSpawnSelection(uint32_t rowId, SpawnSelection* out)
{
    using namespace spawn_choice;
    const DataTable* table = Table(kSelectionTable);
    const DataRow* row = table != nullptr && rowId != 0 ? table->FindRow(rowId) : nullptr;
    if (row == nullptr || row->GetData() == nullptr) {
        return false;
    }
    SpawnSelection selection;
    selection.nearTerm = Float(*table, row, 2);
    selection.farTerm = Float(*table, row, 3);
    selection.baseDistance = Float(*table, row, 4);
    selection.minReuseSeconds = Float(*table, row, 5);
    selection.preference = int32_t(Word(*table, row, 6));
    selection.secondEdgeAngle = Float(*table, row, 7);
    selection.firstEdgeAngle = Float(*table, row, 8);
    selection.mustBeOnScreen = Byte(*table, row, 41);
    selection.mustBeOffScreen = Byte(*table, row, 42);
    selection.separationTest = Byte(*table, row, 43);
    selection.reuseTest = Byte(*table, row, 44);
    selection.hasGrid = LoadGrid(Word(*table, row, 9), &selection.grid);
    if (!selection.hasGrid) {
        const bool screenEnable = Byte(*table, row, 45);
        selection.distanceTest = Byte(*table, row, 40);
        selection.screenTest = screenEnable && selection.mustBeOnScreen != selection.mustBeOffScreen;
        selection.sectorTest = !screenEnable;
        selection.randomTerm = !selection.distanceTest && !selection.screenTest;
    }
    *out = std::move(selection);
    return true;
}

bool PickSpawnPoint(const SpawnSelection* selections, uint32_t selectionCount, SpawnPointRecord* records,
                    const SpawnPlanePoint* points, uint32_t pointCount, const SpawnPlanePoint& player,
                    const SpawnPlanePoint* party, uint32_t partyCount, uint32_t* index, const SpawnView* view)
{
    using namespace spawn_choice;
    for (uint32_t s = 0; s < selectionCount; ++s) {
        const SpawnSelection& row = selections[s];
        const bool needsCamera = row.screenTest || row.sectorTest || row.hasGrid;
        if ((needsCamera && view == nullptr) || (row.hasGrid && !view->hasPlacement)) {
            continue;
        }
        SpawnPlanePoint firstEdge;
        float halfSector = 0.0f;
        if (row.sectorTest) {
            firstEdge = Rotate(view->cameraForward, row.firstEdgeAngle);
            halfSector = UnsignedAngle(firstEdge, Rotate(view->cameraForward, row.secondEdgeAngle)) * 0.5f;
        }
        GridFrame frame;
        if (row.hasGrid) {
            frame = MakeGridFrame(row.grid, *view);
        }
        bool found = false;
        uint32_t best = 0;
        float bestScore = 0.0f;
        for (uint32_t i = 0; i < pointCount; ++i) {
            SpawnPointRecord& record = records[i];
            record.score = 0.0f;
            record.valid = true;
            if (row.randomTerm) {
                record.score += RandomUnit(*GetSharedRandomState());
            }
            if (row.screenTest) {
                const bool shown = view->isOnScreen != nullptr && view->isOnScreen(i, view->context);
                record.valid = record.valid && (row.mustBeOnScreen ? shown : !shown);
                const SpawnPlanePoint toPoint = Unit(points[i].x - view->cameraPosition.x, points[i].z - view->cameraPosition.z);
                record.score += std::fabs(Dot(view->cameraForward, toPoint));
            }
            if (row.sectorTest) {
                const SpawnPlanePoint toPoint{points[i].x - view->cameraPosition.x, points[i].z - view->cameraPosition.z};
                const float l = AngleTowardsPositiveYaw(firstEdge, toPoint);
                record.valid = record.valid && l <= 2.0f * halfSector;
                record.score += halfSector != 0.0f ? (halfSector - std::fabs(l - halfSector)) / halfSector : 0.0f;
            }
            if (row.distanceTest) {
                const float k = PlaneDistance(points[i], player);
                const float nearLimit = row.nearTerm - row.baseDistance;
                const float farLimit = row.baseDistance + row.farTerm;
                record.valid = record.valid && k >= nearLimit && k <= farLimit;
                record.score += DistanceScore(row, k);
            }
            if (row.hasGrid) {
                const float weight = GridWeight(row.grid, frame, points[i], player);
                record.valid = record.valid && std::fabs(weight) > kEpsilon;
                record.score += weight;
            }
            if (row.reuseTest) {
                record.valid = record.valid && row.minReuseSeconds > 0.0f &&
                               record.secondsSinceUse / row.minReuseSeconds >= 1.0f;
            }
            if (row.separationTest) {
                bool apart = true;
                for (uint32_t m = 0; m < partyCount && apart; ++m) {
                    apart = PlaneDistance(points[i], party[m]) >= 2.0f * row.baseDistance;
                }
                record.score += apart ? 1.0f : 0.0f;
            }
            if (record.valid && (!found || record.score > bestScore)) {
                found = true;
                best = i;
                bestScore = record.score;
            }
        }
        if (found) {
            *index = best;
            return true;
        }
    }
    return false;
}
