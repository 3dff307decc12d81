#include "physics/MultiPartBody.h"

#include "physics/BodyShapeFill.h"
#include "physics/CollisionQueryManager.h"
#include "physics/PhysicsBodyInterface.h"
#include "physics/ShapeDescs.h"

void MultiPartBody::SetPartRecords(const void* const* parts, uint32_t count)
{
    m_partCount = parts != nullptr ? (count < kMaxParts ? count : kMaxParts) : 0;
    for (uint32_t i = 0; i < kMaxParts; ++i)
        m_parts[i] = i < m_partCount ? parts[i] : nullptr;
}

bool MultiPartBody::AddBodyPart(const ShapeDesc& partShape, const Vector3& localPosition, const Vector3& localRotation)
{
    if (m_bodyPartCount >= kMaxParts)
        return false;
    BodyPart& part = m_bodyParts[m_bodyPartCount++];
    part.shape = partShape;
    part.localPosition = localPosition;
    part.localRotation = localRotation;
    return true;
}

void MultiPartBody::Sync(const CollisionQueryRunner& runner)
{
    PhysicsBodyInterface* bodies = GetBodyInterface();
    const Vector3 at = runner.ToPhysicsSpace(position);
    if ((flags & kCreatePending) != 0) {
        CreateBody(at);
        flags &= ~(kCreatePending | kRebuildPending);
    } else if ((flags & kRebuildPending) != 0) {
        // Made again at the next pass, with what is set by then.
        if (bodies != nullptr)
            bodies->RemoveBody(GetBodyKey());
        flags = (flags | kCreatePending) & ~kRebuildPending;
    } else {
        if ((flags & kOutOfWorld) != 0 && IsWantedInSimulation() && bodies != nullptr)
            bodies->AddToWorld(GetBodyKey());
        if ((flags & kMovePending) != 0) {
            if (bodies != nullptr) {
                bodies->SetBodyTransform(GetBodyKey(), at, rotation, 0);
                bodies->RequestSupportCheck(GetBodyKey());
            }
            flags &= ~kMovePending;
        }
    }
    flags &= ~kOutOfWorld;
    const bool inWorld = (GetActivationFlags() & kInSimulation) != 0 && Exists();
    if (bodies != nullptr && (inWorld || IsWantedInSimulation()))
        bodies->SetVelocity(GetBodyKey(), linearVelocity, angularVelocity);
    UpdateActivation();
}

void MultiPartBody::ReadBack(const CollisionQueryRunner& runner)
{
    PhysicsBodyInterface* bodies = GetBodyInterface();
    if (bodies == nullptr || (GetActivationFlags() & kInSimulation) == 0 || !Exists())
        return;
    Vector3 at;
    Vector3 angles;
    if (bodies->GetBodyPose(GetBodyKey(), &at, &angles)) {
        position = runner.FromPhysicsSpace(at, (flags & kRebase) != 0);
        rotation = angles;
    }
    Vector3 linear;
    Vector3 angular;
    if (bodies->GetVelocity(GetBodyKey(), &linear, &angular)) {
        linearVelocity = linear;
        angularVelocity = angular;
    }
}

bool MultiPartBody::CreateBody(const Vector3& at)
{
    PhysicsBodyInterface* bodies = GetBodyInterface();
    if (bodies == nullptr)
        return false;
    const float s = GetScale();
    BodyShapeDesc desc = MakePlacedBodyDesc(3, at, rotation, mass, IsWantedInSimulation());
    CollisionFilter filter = defaults.filter;
    CollisionFilter table[kMaxParts];
    BodyShapeDesc children[kMaxParts];
    if (shape.kind == ShapeDescKind::Compound) {
        int32_t count = 0;
        for (uint32_t i = 0; i < m_bodyPartCount && i < kMaxParts; ++i) {
            BodyShapeDesc& child = children[count];
            child = MakePlacedBodyDesc(3, m_bodyParts[i].localPosition, m_bodyParts[i].localRotation, mass, true);
            if (!FillPrimitiveBodyShape(m_bodyParts[i].shape, s, &child))
                continue;
            child.surfaceAttribute = 255;
            child.childFilter = filter;
            child.childSurfaceAttribute = 255;
            ++count;
        }
        desc.kind = BodyShapeDesc::kCompound;
        desc.params.compound.children = children;
        desc.params.compound.childCount = count;
        desc.surfaceAttribute = 255;
    } else {
        const CustomPartTable parts{m_parts, m_partCount, false};
        if (!FillBodyShape(shape, s, parts, table, &filter, &desc))
            return false;  // walls and the kinds without a body
        if (shape.kind == ShapeDescKind::HeightField) {
            CollisionFilter row;
            CollisionFilter::FromTable(row, kHeightFieldFilterRow);
            if (row.group != 0)
                filter.group = row.group;
            filter.membership |= row.membership;
            filter.collideWith |= row.collideWith;
        }
    }
    return bodies->AddBody(GetBodyKey(), filter, desc);
}

void MultiPartBody::OnFinalRelease()
{
    if (PhysicsBodyInterface* bodies = GetBodyInterface())
        bodies->RemoveBody(GetBodyKey());
}
