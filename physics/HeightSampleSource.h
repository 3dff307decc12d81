#pragma once
// HeightSampleSource: the terrain's heights as the physics layer reads them. Owned by the
// terrain code; it must outlive the height-field shapes made from it and not change while a
// world uses them. Read from any thread (queries and steps).
#include <cstdint>

class HeightSampleSource {
public:
    virtual ~HeightSampleSource() = default;
    // The four corner heights of the cell (column, row), corners (c, r), (c + 1, r), (c, r + 1),
    // (c + 1, r + 1), and its 32-bit attribute; false for a hole or a cell not loaded.
    virtual bool QueryCell(int32_t column, int32_t row, float heights[4], uint32_t* attribute) const = 0;
    // Sample columns and rows.
    virtual void GetResolution(int32_t* columns, int32_t* rows) const = 0;
    // Lowest and highest height of the whole field.
    virtual void GetHeightRange(float* lowest, float* highest) const = 0;
    // Lowest and highest height within the 128 x 128 block.
    virtual void GetBlockRange(int32_t blockColumn, int32_t blockRow, float* lowest, float* highest) const = 0;
    // Surface properties of a hit cell, from its attribute: the surface id, the colour and the
    // value (a source without surfaces of its own answers 0, every colour bit set and 0.0).
    virtual uint32_t GetSurfaceId(uint32_t attribute) const { (void)attribute; return 0; }
    virtual uint32_t GetSurfaceColour(uint32_t attribute) const { (void)attribute; return 0xFFFFFFFFu; }
    virtual float GetSurfaceValue(uint32_t attribute) const { (void)attribute; return 0.0f; }
};
