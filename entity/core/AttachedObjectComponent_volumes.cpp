// The volumes of an attached-object component built from its body-shape resources: each checked
// record becomes one volume (or a capsule and its chain of spheres, or the body proxy, or a fade
// sphere), attached to its bones, given its kind's category mask and layer-0 state, and handed to
// the component that uses its kind.
#include "entity/core/AttachedObjectComponent.h"

#include "data/resource/Resource.h"
#include "data/resource/ResourceCache.h"
#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "entity/core/AttachedObjectLinks.h"
#include "entity/core/BodyShapeData.h"
#include "entity/core/CharacterRenderObjectComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/FadeComponent.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/ModelComponentData.h"
#include "entity/core/ObjectBreakerComponent.h"
#include "entity/core/OriginRows.h"
#include "entity/core/VolumeGroupComponent.h"
#include "entity/core/VolumeSensorComponent.h"
#include "physics/AttachedCollisionObject.h"
#include "physics/ShapeDesc.h"
#include "physics/TriggerSource.h"
#include "platform/scene/SceneNode.h"
#include "story/CharacterAnimationBinding.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kVolumeKindTable = 271;
constexpr uint32_t kExtrasByte = 181;
constexpr int32_t kShapeFilter = 255;
constexpr uint64_t kNoExtraMask = 0x1000000000ull;
constexpr uint64_t kExtraHitMask = 0x400000000ull;
// A radius at or below this makes no chain: ceil(b / a) would not be finite.
constexpr float kSmallestChainRadius = 1.1920929e-7f;
constexpr uint32_t kMaxGuardChain = 63;

enum VolumeKind : int32_t {
    kKindHit = 1,
    kKindGroup = 5,
    kKindSensor = 6,
    kKindGuard = 7,
    kKindProxy = 16,
    kKindAnyHit = 19,
    kKindGroupHit = 20,
    kKindBattleSide = 21,
    kKindBreaker = 23,
    kKindFade = 34,
    kKindNoExtra = 43,
    kKindNothing = 44,
};

// Category mask and layer-0 state of a kind (kinds not listed: mask 0, layer 0 on).
struct VolumeKindRow {
    int32_t kind;
    uint64_t mask;
    bool layer0On;
};

constexpr VolumeKindRow kVolumeKinds[] = {
    {1, 0x20000, true},          {20, 0x20000, true},         {6, 0x10000, true},          {21, 0x10000, true},
    {22, 0x10000, true},         {23, 0x10000, true},         {27, 0x10000, true},         {7, 0x40000, false},
    {8, 0x80000, true},          {11, 0x200000, true},        {13, 0x100000, false},       {15, 0x400000, true},
    {17, 0x2000000, false},      {25, 0x8000000, true},       {29, 0x10000, false},        {35, 0x10000, false},
    {30, 0x10000000, true},      {33, 0x20000000, false},     {36, 0x80000000ull, false},  {43, kNoExtraMask, true},
};

VolumeKindRow KindRowOf(int32_t kind)
{
    for (const VolumeKindRow& row : kVolumeKinds) {
        if (row.kind == kind)
            return row;
    }
    return {kind, 0, true};
}

bool IsFilteredKind(int32_t kind) { return kind == 7 || kind == 33 || kind == 35 || kind == 36; }

// The volume parameter block: colour all set, filter group 2, the category mask as collide-with.
ShapeChildProperties VolumeParameters(uint64_t mask)
{
    ShapeChildProperties parameters;
    parameters.surfaceId = 0;
    parameters.surfaceValue = 0.0f;
    parameters.surfaceColour = 0xFFFFFFFFu;
    parameters.filter.group = 2;
    parameters.filter.membership = 0;
    parameters.filter.collideWith = mask;
    parameters.userValue = 0;
    return parameters;
}

// The sphere count of a guard capsule's chain (count + 1 spheres); 0 without a chain.
uint32_t GuardChainCount(const BodyShapeBlock& shape)
{
    if (shape.kind != BodyShapeBlock::kCapsule || !(shape.a > kSmallestChainRadius) || !(shape.b >= 0.0f))
        return 0;
    const float count = std::ceil(shape.b / shape.a);
    // Thin long capsules are covered by at most 64 spheres, as placed chains are.
    if (!(count >= 1.0f))
        return 0;
    return count < static_cast<float>(kMaxGuardChain) ? static_cast<uint32_t>(count) : kMaxGuardChain;
}

}  // namespace

void AttachedObjectComponent::BuildVolumes()
{
    const DataTable* variants = m_variantRow != nullptr ? FindUsableTable(kCharacterVariantTable) : nullptr;
    if (variants == nullptr || g_resourceCache == nullptr)
        return;
    const DataRowList names = m_variantRow->GetList(16, 4, *variants);
    for (uint32_t i = 0; i < names.count; ++i) {
        const char* name = names.TextAt(i, *variants);
        if (name == nullptr || name[0] == '\0' || m_shapeResourceCount >= kMaxShapeResources)
            continue;
        Resource* resource = g_resourceCache->Find(name);
        if (resource == nullptr)
            continue;
        m_shapeResources[m_shapeResourceCount++] = resource;  // the lookup's reference
        BuildVolumesFromResource(resource);
    }
}

bool AttachedObjectComponent::BuildVolumesFromResource(Resource* resource)
{
    if (resource == nullptr || resource->GetData() == nullptr)
        return true;
    return BuildVolumesFromData(resource->GetData(), resource->GetDataSize());
}

bool AttachedObjectComponent::RecordPassesFilters(const BodyShapeRecord& record, int32_t kind) const
{
    if (!IsFilteredKind(kind))
        return true;
    if ((m_flags & kFlagSkipFilteredKinds) != 0)
        return false;
    const char* name = record.name != nullptr ? record.name : "";
    for (uint64_t i = 0; i < m_excludedCount; ++i) {
        if (std::strstr(name, m_excluded[i]) != nullptr)
            return false;
    }
    if (m_requiredCount == 0)
        return true;
    for (uint64_t i = 0; i < m_requiredCount; ++i) {
        if (std::strstr(name, m_required[i]) != nullptr)
            return true;
    }
    return false;
}

bool AttachedObjectComponent::BuildVolumesFromData(const uint8_t* bytes, uint64_t size)
{
    const BodyShapeData data(bytes, size);
    const uint32_t count = data.GetRecordCount();
    if (count == 0)
        return true;
    std::vector<BodyShapeRecord> records(count);
    std::vector<uint8_t> usable(count, 0);
    bool anyNoExtra = false;
    for (uint32_t i = 0; i < count; ++i) {
        usable[i] = data.ReadRecord(i, &records[i]) ? 1 : 0;
        if (usable[i] != 0 && records[i].hasShape && records[i].shape.kind >= BodyShapeBlock::kBox &&
            records[i].shape.kind <= BodyShapeBlock::kCylinder && records[i].kind == kKindNoExtra)
            anyNoExtra = true;
    }
    const bool extras = RowByte(m_variantRow, kExtrasByte) != 0;

    // Pass 1: which records are built, and room for their volumes.
    Entity* entity = GetEntity();
    const bool objectRow = entity != nullptr && OriginKind(entity->GetOriginId()) == 2;
    uint64_t total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (usable[i] == 0)
            continue;
        const BodyShapeRecord& record = records[i];
        const int32_t kind = record.kind;
        if (kind == kKindProxy || kind == kKindFade)
            continue;
        bool skip = false;
        if (kind != kKindBattleSide && entity != nullptr && entity->HasFlag(kEntityOptionVariant))
            skip = true;
        if (objectRow) {
            const DataRow* kindRow = FindTableRow(kVolumeKindTable, static_cast<uint32_t>(kind));
            if (kind == kKindSensor && entity->GetComponent(g_componentTypeIndex<VolumeSensorComponent>) == nullptr)
                skip = true;
            if (kindRow != nullptr && RowByte(kindRow, 16) == 0)
                skip = true;
        }
        if (!RecordPassesFilters(record, kind))
            skip = true;
        if (skip) {
            usable[i] = 0;
            continue;
        }
        const uint32_t chain = kind == kKindGuard ? GuardChainCount(record.shape) : 0;
        total += chain != 0 ? chain + 2 : 1;
        if (extras) {
            total += kind != kKindNoExtra ? 1 : 0;
            total += kind == kKindHit || kind == kKindGroupHit ? 1 : 0;
        }
    }
    if (total != 0)
        ReserveVolumes(total);

    // Pass 2: the volumes.
    bool proxyMet = false;
    ShapeDesc proxyShape;
    Vector3 proxyOffset;
    for (uint32_t i = 0; i < count; ++i) {
        if (usable[i] == 0)
            continue;
        const BodyShapeRecord& record = records[i];
        ShapeDesc shape;
        if (!record.hasShape || !BodyShapeBlock::ToShapeDesc(record.shape, 1.0f, kShapeFilter, &shape))
            continue;
        const int32_t kind = record.kind;
        const VolumeKindRow row = KindRowOf(kind);
        uint64_t mask = row.mask;
        bool layer0On = row.layer0On;
        if ((kind == kKindHit || kind == kKindGroupHit) && !anyNoExtra)
            mask |= kNoExtraMask;
        if (kind == kKindNoExtra && extras)
            layer0On = false;
        if (kind == kKindProxy) {
            proxyMet = true;
            proxyShape = shape;
            proxyOffset = Vector3{0.0f, record.shape.a + record.shape.b, 0.0f};
            continue;
        }
        if (kind == kKindFade) {
            AddFadeSphere(record);
            continue;
        }
        if (kind == kKindNothing)
            continue;
        if (record.attachMode == BodyShapeRecord::kChain) {
            // A chain is placed as links of its own; the volume itself keeps no shape.
            shape = ShapeDesc{};
            shape.kind = static_cast<ShapeDescKind>(10);
            shape.params.sphere.radius = record.shape.a;
            shape.params.sphere.surface = kShapeFilter;
        } else if (record.attachMode == BodyShapeRecord::kBlend) {
            shape.SetSphere(record.shape.a, kShapeFilter);
        }
        if (extras && (mask & kNoExtraMask) != 0 && kind != kKindNoExtra) {
            mask &= ~kNoExtraMask;
            CreateVolumeFromRecord(data, record, shape, VolumeParameters(kNoExtraMask), kKindNoExtra, false);
        }
        if (extras && (kind == kKindHit || kind == kKindGroupHit))
            CreateVolumeFromRecord(data, record, shape, VolumeParameters(kExtraHitMask), kKindAnyHit, layer0On);
        CreateVolumeFromRecord(data, record, shape, VolumeParameters(mask), kind, layer0On);
    }
    if (proxyMet)
        CreateProxy(proxyShape, proxyOffset, CharacterWeight());
    return true;
}

void AttachedObjectComponent::CreateVolumeFromRecord(const BodyShapeData& data, const BodyShapeRecord& record,
                                                     const ShapeDesc& shape, const ShapeChildProperties& parameters,
                                                     int32_t kind, bool layer0On)
{
    const char* name = record.name;
    if ((kind == kKindHit || kind == kKindGroupHit) && (name == nullptr || name[0] == '\0'))
        name = "_noname";
    AttachedCollisionObject* volume = CreateObject(shape, parameters, kind);
    if (volume == nullptr)
        return;
    const Entity* entity = GetEntity();
    const float scale = entity != nullptr && entity->GetSceneNode() != nullptr ? entity->GetSceneNode()->GetScale() : 1.0f;
    if (record.attachMode == BodyShapeRecord::kChain) {
        AttachToBones(volume, name, record.boneA, record.boneB, Vector3{}, Vector3{}, false, 0.0f);
    } else if (record.attachMode == BodyShapeRecord::kBlend) {
        AttachToBones(volume, name, record.boneA, record.boneB, record.offset, record.rotation, true, 0.5f);
    } else {
        const Vector3 offset{record.offset.x * scale, record.offset.y * scale, record.offset.z * scale};
        AttachToBones(volume, name, record.boneA, nullptr, offset, record.rotation, false, 0.0f);
        const uint32_t chain = kind == kKindGuard && shape.kind == ShapeDescKind::Capsule ? GuardChainCount(record.shape) : 0;
        if (chain != 0) {
            // count + 1 spheres spaced evenly along the capsule's turned axis.
            const float a = record.shape.a;
            const float spacing = 2.0f * record.shape.b / static_cast<float>(chain);
            Matrix44 axis = Matrix44::Identity();
            axis.SetTranslation(Vector3{0.0f, -static_cast<float>(chain) * spacing * 0.5f, 0.0f});
            axis.RotateX(record.rotation.x);
            axis.RotateY(record.rotation.y);
            axis.RotateZ(record.rotation.z);
            const Vector3 base{offset.x + axis.m[3][0], offset.y + axis.m[3][1], offset.z + axis.m[3][2]};
            const Vector3 up{axis.m[1][0], axis.m[1][1], axis.m[1][2]};
            ShapeDesc sphere;
            sphere.SetSphere(a, kShapeFilter);
            for (uint32_t i = 0; i <= chain; ++i) {
                AttachedCollisionObject* link = CreateObject(sphere, VolumeParameters(0), kKindGuard);
                if (link == nullptr)
                    continue;
                const float along = static_cast<float>(i) * spacing;
                AttachToBones(link, nullptr, record.boneA, nullptr,
                              Vector3{base.x + along * up.x, base.y + along * up.y, base.z + along * up.z}, Vector3{},
                              false, 0.0f);
                link->SetLayerEnabled(0, layer0On);
                RegisterVolumeByKind(data, link, record, kKindGuard, name);
            }
        }
    }
    volume->SetLayerEnabled(0, layer0On);
    RegisterVolumeByKind(data, volume, record, kind, name);
}

void AttachedObjectComponent::RegisterVolumeByKind(const BodyShapeData& data, AttachedCollisionObject* volume,
                                                   const BodyShapeRecord& record, int32_t kind, const char* name)
{
    const BodyShapeSubEntry first = data.GetSubEntry(record, 0);
    switch (kind) {
    case kKindGuard:
        volume->SetValue(first.IntAt(12));
        volume->SetVolumeKind(kKindGuard, nullptr);
        volume->SetRecord(first.at);
        return;
    case kKindGroup: {
        VolumeGroupComponent* groups = GetEntity() != nullptr ? GetEntity()->Get<VolumeGroupComponent>() : nullptr;
        if (TriggerSource* group = groups != nullptr ? groups->CreateGroup(0, 0) : nullptr)
            group->LinkBody(volume);
        return;
    }
    case kKindSensor: {
        Entity* owner = GetEntity();
        VolumeSensorComponent* sensors =
            owner != nullptr && owner->GetCharacterComponent() != nullptr ? owner->Get<VolumeSensorComponent>() : nullptr;
        TriggerVolume* sensor = sensors != nullptr ? sensors->CreateSensor(volume) : nullptr;
        if (sensor != nullptr && g_attachedObjectLinks != nullptr)
            g_attachedObjectLinks->KeepSensor(*owner, sensor);
        return;
    }
    case kKindBattleSide:
        // The battle side takes these volumes through the character's render-object component,
        // which keeps them until it is listening.
        if (auto* lights = GetEntity() != nullptr ? GetEntity()->Get<CharacterRenderObjectComponent>() : nullptr)
            lights->AcceptVolume(volume);
        return;
    case kKindBreaker: {
        // A part of the body that breaks destructible objects it touches, with the damage kind
        // its record gives; the entity's breaker component deals the damage.
        ObjectBreakerComponent* breaker = GetEntity() != nullptr ? GetEntity()->Get<ObjectBreakerComponent>() : nullptr;
        if (breaker == nullptr)
            return;
        const uint32_t damageKind = static_cast<uint32_t>(first.IntAt(12));
        breaker->AddEntry(volume, damageKind);
        volume->SetVolumeKind(kKindBreaker, nullptr);
        volume->SetValue(static_cast<int32_t>(damageKind));
        volume->SetLayerEnabled(0, first.ByteAt(16) != 0);
        return;
    }
    case kKindNoExtra: {
        const ModelComponent* model = GetEntity() != nullptr ? GetEntity()->Get<ModelComponent>() : nullptr;
        const ModelComponentData* modelData = model != nullptr ? model->GetData() : nullptr;
        if (modelData != nullptr && RowByte(modelData->variantRow, kExtrasByte) != 0)
            volume->SetLayerEnabled(0, false);
        return;
    }
    default:
        break;
    }
    if (kind == kKindHit)
        volume->SetLayerEnabled(0, true);
    if (g_attachedObjectLinks != nullptr)
        g_attachedObjectLinks->RegisterVolume(*this, volume, data, record, first, kind, name);
}

void AttachedObjectComponent::AddFadeSphere(const BodyShapeRecord& record)
{
    Entity* entity = GetEntity();
    FadeComponent* fade = entity != nullptr ? entity->Get<FadeComponent>() : nullptr;
    if (fade == nullptr || record.shape.kind != BodyShapeBlock::kSphere)
        return;
    const int32_t bone = m_boneSource != nullptr ? m_boneSource->FindBone(record.boneA) : -1;
    fade->AddLocatorSphere(record.shape.a, bone);
}
