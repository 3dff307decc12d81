// The shape overlap queries of the physics world system.
#include "physics/PenetrationQuery.h"
#include "physics/PhysicsGeometry.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/PhysicsWorldSystem.h"
#include "physics/ShapeBuilder.h"
#include "physics/ShapeDescs.h"

namespace {

bool ShapeQueryRun(PhysicsWorldSystem& system, const PartShapeDesc& desc, LayerMask mask, PenetrationList* list,
                   bool detailed)
{
    ShapeBuilder* builder = system.GetShapeBuilder();
    if (builder == nullptr)
        return false;
    InplaceShapeBuffer buffer;
    kit::Shape* shape = builder->CreatePartShapeInBuffer(desc, MakeShapeUserData(desc.surfaceAttribute, 0), buffer);
    if (shape == nullptr)
        return false;
    // Spheres and capsules stay in the buffer; any other shape is a reference of ours.
    const bool owned = shape != buffer.Shape();
    PenetrationQuery query;
    query.shape = shape;
    query.transform = kit::QsTransform::Make(kit::Vec4(desc.position[0], desc.position[1], desc.position[2], 0.0f),
                                             EulerToQuaternion({desc.rotation[0], desc.rotation[1], desc.rotation[2]}));
    const kit::ShapeBounds bounds = shape->Bounds(query.transform);
    query.aabbMin = bounds.min;
    query.aabbMax = bounds.max;
    query.mask = mask;
    bool result = false;
    {
        PhysicsWorldQueryAccess access(ForLayerMask{mask});
        query.world = access.GetWorld();
        result = CollectPenetrations(query, list, detailed);
    }
    if (owned)
        shape->RemoveReference();
    return result;
}

}  // namespace

bool PhysicsWorldSystem::QueryShapeOwners(const PartShapeDesc& shape, LayerMask mask, PenetrationList* owners)
{
    return ShapeQueryRun(*this, shape, mask, owners, false);
}

bool PhysicsWorldSystem::QueryShapeContacts(const PartShapeDesc& shape, LayerMask mask, PenetrationList* contacts)
{
    return ShapeQueryRun(*this, shape, mask, contacts, true);
}
