#pragma once
// The two height-sample sources of a terrain: the ground layer, whose cells carry the surface
// properties of the terrain data, and the second height layer, with fixed surface properties.
// Each reads one TerrainResource (which may be null for the surface answers) and must not outlive
// it; any thread while the resource stays loaded.
#include "physics/HeightSampleSource.h"
#include "render/TerrainResource.h"

class TerrainHeightSource : public HeightSampleSource {
public:
    TerrainHeightSource(const TerrainResource* resource, TerrainResource::Layer layer) : m_resource(resource), m_layer(layer) {}

    const TerrainResource* GetResource() const { return m_resource; }
    void SetResource(const TerrainResource* resource) { m_resource = resource; }

    // The cell (column, row) of the grid offset by the sample border; false, outputs untouched,
    // for a cell outside the tiles.
    bool QueryCell(int32_t column, int32_t row, float heights[4], uint32_t* attribute) const override;
    // Side length in samples, in both.
    void GetResolution(int32_t* columns, int32_t* rows) const override;
    void GetHeightRange(float* lowest, float* highest) const override;
    // The stored range of one 128 x 128 block; a block outside the records answers the layer's
    // whole range.
    void GetBlockRange(int32_t blockColumn, int32_t blockRow, float* lowest, float* highest) const override;

protected:
    const TerrainResource* m_resource;
    TerrainResource::Layer m_layer;
};

class GroundHeightSource final : public TerrainHeightSource {
public:
    explicit GroundHeightSource(const TerrainResource* resource = nullptr)
        : TerrainHeightSource(resource, TerrainResource::kGround)
    {
    }
    uint32_t GetSurfaceId(uint32_t attribute) const override;
    uint32_t GetSurfaceColour(uint32_t attribute) const override;
    float GetSurfaceValue(uint32_t attribute) const override;
};

class SecondHeightSource final : public TerrainHeightSource {
public:
    explicit SecondHeightSource(const TerrainResource* resource = nullptr)
        : TerrainHeightSource(resource, TerrainResource::kSecond)
    {
    }
    uint32_t GetSurfaceId(uint32_t) const override { return 15; }
    uint32_t GetSurfaceColour(uint32_t) const override { return 0xFFFFFFFFu; }
    float GetSurfaceValue(uint32_t) const override { return 1.0f; }
};
