#include "physics/ShapeTagCodec.h"

#include "host/kit/kit_shape.h"
#include "physics/ShapeTagMap.h"

namespace {

bool IsResourceCompound(const kit::Shape& root)
{
    uint64_t marker = 0;
    return root.Type() == kit::ShapeType::Compound && (root.Flags() & kit::kShapeIsComposite) != 0 &&
           root.GetProperty(kCollisionResourceMarkerProperty, &marker) && static_cast<uint32_t>(marker) == 1;
}

}  // namespace

void DecodeShapeTag(uint16_t firstMaterial, uint16_t secondMaterial, uint16_t tag, const ShapeTagQueryContext* context,
                    const kit::Shape* root, const kit::Shape* parent, const kit::Shape* leaf, DecodedShapeTag* out)
{
    out->material = context != nullptr && context->materialSelection != 0 ? secondMaterial : firstMaterial;
    if (root != nullptr && IsResourceCompound(*root)) {
        if (leaf == root) {
            out->filterWord = FilterWordOf(root->UserData());
            return;
        }
        if (tag != 1 || leaf == nullptr)
            return;
        uint64_t mapValue = 0;
        if (root->GetProperty(kShapeTagMapProperty, &mapValue) && mapValue != 0) {
            const auto* map = reinterpret_cast<const ShapeTagMap*>(static_cast<uintptr_t>(mapValue));
            CollisionFilterWord word = 0;
            if (map->Find(SurfaceAttributeOf(leaf->UserData()), &word)) {
                out->filterWord = word;
                return;
            }
        }
    }
    const kit::Shape* s = leaf != nullptr ? leaf : (parent != nullptr ? parent : root);
    if (s == nullptr)
        return;
    // Mesh leaves are the kit's triangles.
    if (s->Type() == kit::ShapeType::Mesh) {
        if (parent != nullptr) {
            out->filterWord = FilterWordOf(parent->UserData());
            if (tag == 0)
                out->filterWord |= kFilterDisabled;
        } else {
            out->filterWord = kFilterLayerBits;
        }
        return;
    }
    out->filterWord = FilterWordOf(s->UserData());
}

void PhysicsShapeTagCodec::Decode(uint16_t, uint32_t*, uint64_t*) const {}
