#include "physics/CharacterProxy.h"

#include "physics/BodyShapeFill.h"
#include "physics/CollisionQueryManager.h"
#include "physics/PhysicsBodyInterface.h"
#include "physics/ShapeDescs.h"

#include <algorithm>

BodyShapeDesc CharacterProxy::MakeBodyDesc(const Vector3& at) const
{
    const float s = GetScale();
    BodyShapeDesc desc = MakePlacedBodyDesc(3, at, rotation, mass, IsWantedInSimulation());
    desc.kind = BodyShapeDesc::kProxy;
    desc.surfaceAttribute = 255;
    // A cylinder's radius and half height sit where a capsule's radius and half length do.
    const bool cylinder = shape.kind == ShapeDescKind::Cylinder;
    const float radius = cylinder ? shape.params.cylinder.radius : shape.params.capsule.radius;
    const float half = cylinder ? shape.params.cylinder.halfHeight : shape.params.capsule.halfLength;
    MoverParams& mover = desc.params.proxy.mover;
    mover.shape.kind = cylinder ? MoverShapeParams::kCylinder : MoverShapeParams::kCapsule;
    mover.shape.radius = std::max(PhysicsBodyInterface::kMinMoverRadius, s * radius);
    mover.shape.halfHeight = std::max(0.0f, s * half);
    mover.shape.convexRadius = 0.01f;
    mover.shape.segmentCount = 16;
    mover.slopeLimit = slopeLimit;
    mover.stepHeight = stepHeight;
    mover.controllerKind = 0;
    mover.moverKind = moverKind;
    desc.params.proxy.disabled = 0;
    return desc;
}

void CharacterProxy::Sync(const CollisionQueryRunner& runner)
{
    PhysicsBodyInterface* bodies = GetBodyInterface();
    const BodyKey key = GetBodyKey();
    const Vector3 at = runner.ToPhysicsSpace(position);
    if ((flags & kCreatePending) != 0) {
        const float s = GetScale();
        const Vector3 centre{at.x + s * shapeOffset.x, at.y + s * shapeOffset.y, at.z + s * shapeOffset.z};
        if (bodies != nullptr)
            bodies->AddBody(key, filter, MakeBodyDesc(centre));
        flags &= ~(kCreatePending | kFilterChanged | kRebuildPending);
    } else if (bodies != nullptr) {
        if ((flags & kTeleportPending) != 0) {
            bodies->TeleportController(key, at, rotation);
            bodies->RequestSupportCheck(key);
        }
        if ((flags & kRebuildPending) != 0) {
            // The controller always takes a place with its new shape: a rebuild without teleport
            // hands it the place it has now.
            Vector3 place = at;
            Vector3 angles = rotation;
            if ((flags & kRebuildWithoutTeleport) != 0 && !bodies->GetBodyPose(key, &place, &angles)) {
                place = at;
                angles = rotation;
            }
            bodies->ReconfigureController(key, filter, MakeBodyDesc(Vector3{}), place, angles);
        } else if ((flags & kFilterChanged) != 0) {
            bodies->SetControllerFilter(key, filter);
        }
        flags &= ~(kTeleportPending | kRebuildPending | kFilterChanged);
    } else {
        flags &= ~(kTeleportPending | kRebuildPending | kFilterChanged);
    }
    const bool inWorld = (GetActivationFlags() & kInSimulation) != 0 && Exists();
    if (bodies != nullptr && (inWorld || IsWantedInSimulation())) {
        bodies->SetControllerLevel(key, level);
        bodies->SetVelocity(key, velocity, Vector3{});
    }
    UpdateActivation();
    if ((flags & kControllerModeChanged) != 0) {
        if (bodies != nullptr)
            bodies->SetControllerMode(key, (flags & kControllerModeOff) == 0 ? 1 : 0);
        flags &= ~kControllerModeChanged;
    }
    if ((flags & kKeyframedChanged) != 0) {
        if (bodies != nullptr)
            bodies->SetKeyframed(key, (flags & kKeyframed) != 0);
        flags &= ~kKeyframedChanged;
    }
    flags |= kSyncedThisFrame;
}

void CharacterProxy::ReadBack(const CollisionQueryRunner& runner)
{
    PhysicsBodyInterface* bodies = GetBodyInterface();
    if ((flags & kSyncedThisFrame) == 0 || bodies == nullptr || (GetActivationFlags() & kInSimulation) == 0 ||
        !Exists())
        return;
    flags &= ~kSyncedThisFrame;
    const BodyKey key = GetBodyKey();
    Vector3 at;
    Vector3 angles;
    // A world that does not know the body leaves the proxy as gameplay set it.
    if (!bodies->GetBodyPose(key, &at, &angles))
        return;
    const float s = GetScale();
    const Vector3 origin{at.x - s * shapeOffset.x, at.y - s * shapeOffset.y, at.z - s * shapeOffset.z};
    position = runner.FromPhysicsSpace(origin, (flags & kRebase) != 0);
    rotation = angles;
    Vector3 linear;
    Vector3 angular;
    if (bodies->GetVelocity(key, &linear, &angular))
        velocity = linear;
    supported = IsSupported();
}

WorldPosition CharacterProxy::GetTopPosition() const
{
    float h = 0.0f;
    if (shape.kind == ShapeDescKind::Sphere)
        h = shape.params.sphere.radius;
    else if (shape.kind == ShapeDescKind::Capsule)
        h = shape.params.capsule.radius + shape.params.capsule.halfLength;
    WorldPosition top = position;
    top.local.y += h;
    return top;
}

bool CharacterProxy::IsSupported() const
{
    PhysicsBodyInterface* bodies = GetBodyInterface();
    bool out = true;
    if (bodies == nullptr || !bodies->IsControllerSupported(GetBodyKey(), &out))
        return true;
    return out;
}

bool CharacterProxy::OnActivationLayerChanged(uint32_t, bool)
{
    // A body still to be made is made in or out of the world as its layers say then.
    if ((flags & kCreatePending) != 0) {
        const uint32_t activation = GetActivationFlags();
        SetActivationFlags(IsWantedInSimulation() ? (activation | kInSimulation) : (activation & ~kInSimulation));
    }
    return true;
}

void CharacterProxy::OnFinalRelease()
{
    if (PhysicsBodyInterface* bodies = GetBodyInterface())
        bodies->RemoveBody(GetBodyKey());
}
