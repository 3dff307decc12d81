#pragma once
// HeightFieldGeometry and HeightFieldVolume: the terrain height field's samples and its
// bounding volume, both read from a HeightSampleSource. The geometry is what the kit's
// height-field shape reads its samples through; the volume keeps per-128 x 128-block height
// ranges quantised to 16 bits in a pyramid of levels. Built once on one thread, then read-only.
#include "host/kit/kit_shape.h"

#include <cstdint>
#include <vector>

class HeightSampleSource;
struct Matrix44;

class HeightFieldGeometry final : public kit::HeightSource {
public:
    explicit HeightFieldGeometry(const HeightSampleSource& source) : m_source(source) {}

    // The cell's four heights (non-finite ones read 0), its shape tag (-1 when the source
    // answered the cell, 0 for a hole) and a value of 0.
    void GetQuadInfo(int32_t column, int32_t row, float heights[4], int16_t* tag, uint32_t* value) const;
    // The kit's further per-cell test; always false.
    bool CellTest(int32_t, int32_t) const { return false; }
    const HeightSampleSource& Source() const { return m_source; }

    // kit::HeightSource.
    int Columns() const override;
    int Rows() const override;
    float Height(int column, int row) const override;
    bool IsHole(int column, int row) const override;
    float MinHeight() const override;
    float MaxHeight() const override;

private:
    // Columns (axis 0) or rows (1) of the source; its lowest (0) or highest (1) height.
    int32_t Resolution(int axis) const;
    float HeightRange(int end) const;

    const HeightSampleSource& m_source;
};

class HeightFieldVolume {
public:
    static constexpr int32_t kBlockShift = 7;  // 128 samples a block

    explicit HeightFieldVolume(const HeightSampleSource& source) : m_source(source) {}

    // Block counts from the resolution, offset and scale from the height range, every block's
    // quantised range, then the coarser levels. A field of fewer than 128 samples either way
    // has no block and no level.
    void Build();

    int32_t BlockColumns() const { return m_blockColumns; }
    int32_t BlockRows() const { return m_blockRows; }
    float Offset() const { return m_offset; }
    float Scale() const { return m_scale; }
    int32_t LevelCount() const { return static_cast<int32_t>(m_levels.size()); }
    // The quantised (minimum, maximum) of a node of a level (level 0: the blocks).
    bool GetNode(int32_t level, int32_t column, int32_t row, uint16_t* minimum, uint16_t* maximum) const;

private:
    struct Level {
        int32_t columns = 0;
        int32_t rows = 0;
        std::vector<uint16_t> minimum;
        std::vector<uint16_t> maximum;
    };
    // Levels from the finest over blocks (0, 0) to (lastColumn, lastRow), halving to one node.
    void BuildLevels(int32_t lastColumn, int32_t lastRow);

    const HeightSampleSource& m_source;
    int32_t m_blockColumns = 0;
    int32_t m_blockRows = 0;
    float m_offset = 0.0f;
    float m_scale = 1.0f;
    std::vector<uint16_t> m_blockMinimum;
    std::vector<uint16_t> m_blockMaximum;
    std::vector<Level> m_levels;
};

// The attribute of the cell under a physics-space point, for a body of a height-field shape
// made by the shape builder at `bodyTransform`; false for another shape or cell sizes below
// 1.1920929e-7.
bool CellAttributeAt(const kit::Shape& shape, const Matrix44& bodyTransform, kit::Vec4 point, uint32_t* attribute);
