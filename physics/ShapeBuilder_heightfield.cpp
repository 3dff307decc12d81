#include "physics/HeightFieldGeometry.h"
#include "physics/HeightSampleSource.h"
#include "physics/PhysicsGeometry.h"
#include "physics/ShapeBuilder.h"
#include "physics/ShapeTagMap.h"

#include "host/kit/kit_shape.h"

#include <cmath>
#include <new>

namespace {
// Property of a height-field shape the builder made: its HeightFieldRecord.
constexpr uint32_t kHeightFieldRecordProperty = 3;
}  // namespace

// A height field's geometry and volume, kept with one reference on the shape until nothing
// else holds the shape (the kit shape only points at the geometry).
struct HeightFieldRecord {
    HeightFieldRecord(const HeightSampleSource& source, kit::Vec4 s) : geometry(source), volume(source), scale(s) {}
    HeightFieldGeometry geometry;
    HeightFieldVolume volume;
    kit::Vec4 scale;
    kit::Shape* shape = nullptr;
};

kit::Shape* ShapeBuilder::BuildHeightField(const BodyShapeDesc& desc, ShapeUserData userData)
{
    const auto& p = desc.params.heightField;
    if (p.source == nullptr)
        return nullptr;
    const kit::Vec4 scale(p.scale[0], p.scale[1], p.scale[2], 0.0f);
    auto* record = new (std::nothrow) HeightFieldRecord(*p.source, scale);
    if (record == nullptr)
        return nullptr;
    record->volume.Build();
    kit::Shape* shape = kit::MakeHeightField(record->geometry, scale);
    if (shape == nullptr) {
        delete record;
        return nullptr;
    }
    shape->SetUserData(userData);
    shape->SetProperty(kHeightFieldRecordProperty, reinterpret_cast<uintptr_t>(record));
    shape->AddReference();  // the record's
    record->shape = shape;
    std::lock_guard<std::mutex> hold(m_heightFieldLock);
    m_heightFields.push_back(record);
    return shape;
}

void ShapeBuilder::ReleaseHeightFields(bool all)
{
    std::lock_guard<std::mutex> hold(m_heightFieldLock);
    for (size_t i = 0; i < m_heightFields.size();) {
        HeightFieldRecord* record = m_heightFields[i];
        if (!all && record->shape->ReferenceCount() > 1) {
            ++i;
            continue;
        }
        if (record->shape->ReferenceCount() > 1) {
            // Still held past the builder's end: the geometry must outlive the shape, so the
            // record stays with it (freed with the process).
            record->shape->RemoveReference();
        } else {
            record->shape->RemoveReference();
            delete record;
        }
        m_heightFields[i] = m_heightFields.back();
        m_heightFields.pop_back();
    }
}

bool CellAttributeAt(const kit::Shape& shape, const Matrix44& bodyTransform, kit::Vec4 point, uint32_t* attribute)
{
    uint64_t value = 0;
    if (shape.Type() != kit::ShapeType::HeightField || !shape.GetProperty(kHeightFieldRecordProperty, &value) || value == 0)
        return false;
    const auto* record = reinterpret_cast<const HeightFieldRecord*>(static_cast<uintptr_t>(value));
    const float sizeX = record->scale.x;
    const float sizeZ = record->scale.z;
    if (!(std::fabs(sizeX) >= kPhysicsEpsilon) || !(std::fabs(sizeZ) >= kPhysicsEpsilon))
        return false;
    Matrix44 inverse;
    if (!InvertAffine(bodyTransform, &inverse))
        return false;
    const kit::Vec4 local = TransformPoint(inverse, point);
    const float column = (local.x - std::fmod(local.x, sizeX)) / sizeX;
    const float row = (local.z - std::fmod(local.z, sizeZ)) / sizeZ;
    float heights[4];
    uint32_t cell = 0;
    record->geometry.Source().QueryCell(static_cast<int32_t>(column), static_cast<int32_t>(row), heights, &cell);
    *attribute = cell;
    return true;
}
