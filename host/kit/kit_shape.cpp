#include "host/kit/kit_shape.h"

#include "host/kit/kit_native.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace kit {

namespace {

// A primitive built in a caller's block: the shape, its native record and its geometry, each
// at a 16-byte boundary.
constexpr size_t RoundUp16(size_t n) { return (n + 15) & ~size_t{15}; }
constexpr size_t kBlockNativeAt = RoundUp16(sizeof(Shape));
constexpr size_t kBlockGeometryAt = kBlockNativeAt + RoundUp16(sizeof(ShapeNative));
constexpr size_t kLargestPrimitive = std::max({sizeof(btBoxShape), sizeof(btSphereShape), sizeof(btCapsuleShape),
                                               sizeof(btMultiSphereShape)});
static_assert(kBlockGeometryAt + kLargestPrimitive <= kShapeBlockSize, "a primitive fits its block");

bool UsableBlock(const ShapeBlock& block)
{
    return block.memory != nullptr && block.size >= kShapeBlockSize &&
           reinterpret_cast<uintptr_t>(block.memory) % 16 == 0;
}

}  // namespace

struct ShapeFactory {
    // `block` is null for shapes on the heap.
    static Shape* Make(ShapeType type, uint32_t flags, ShapeNative* native, const ShapeBlock* block = nullptr)
    {
        if (block != nullptr) {
            Shape* s = new (block->memory) Shape(type, flags, native);
            s->m_block = *block;
            return s;
        }
        Shape* s = new (std::nothrow) Shape(type, flags, native);
        if (s == nullptr)
            delete native;
        return s;
    }
    static std::vector<Vec4>& Hull(Shape& s) { return s.m_hull; }

    static ShapeNative* NewNative(const ShapeBlock* block)
    {
        if (block == nullptr)
            return new (std::nothrow) ShapeNative;
        return new (static_cast<char*>(block->memory) + kBlockNativeAt) ShapeNative;
    }
    // The native geometry, on the heap or in the block's geometry slot.
    template <typename T, typename... Args>
    static T* NewGeometry(ShapeNative& n, const ShapeBlock* block, Args&&... args)
    {
        T* geometry = block == nullptr ? new T(std::forward<Args>(args)...)
                                       : new (static_cast<char*>(block->memory) + kBlockGeometryAt)
                                             T(std::forward<Args>(args)...);
        n.shape.reset(geometry);
        n.shapeInBlock = block != nullptr;
        return geometry;
    }
};

namespace {

bool FiniteVec(Vec4 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool FinitePositive(float f) { return std::isfinite(f) && f > 0.0f; }

// A height field whose samples come from the program's source; hole cells give no triangles.
class SourceHeightField final : public btHeightfieldTerrainShape {
public:
    SourceHeightField(const HeightSource& source, float minHeight, float maxHeight)
        : btHeightfieldTerrainShape(source.Columns(), source.Rows(), static_cast<const float*>(nullptr), minHeight,
                                    maxHeight, 1, false),
          m_source(source)
    {
    }

    btScalar getRawHeightFieldValue(int x, int y) const override { return m_source.Height(x, y); }

    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override
    {
        HoleSkip skip(callback, m_source);
        btHeightfieldTerrainShape::processAllTriangles(&skip, aabbMin, aabbMax);
    }

private:
    struct HoleSkip final : btTriangleCallback {
        HoleSkip(btTriangleCallback* inner, const HeightSource& source) : inner(inner), source(source) {}
        void processTriangle(btVector3* triangle, int column, int row) override
        {
            if (!source.IsHole(column, row))
                inner->processTriangle(triangle, column, row);
        }
        btTriangleCallback* inner;
        const HeightSource& source;
    };

    const HeightSource& m_source;
};

Shape* MakeScaledCopy(const Shape& source, Vec4 scale);

Shape* BuildBox(Vec4 halfExtents, const ShapeBlock* block)
{
    if (!FiniteVec(halfExtents) || !(halfExtents.x > 0.0f && halfExtents.y > 0.0f && halfExtents.z > 0.0f))
        return nullptr;
    ShapeNative* n = ShapeFactory::NewNative(block);
    if (n == nullptr)
        return nullptr;
    n->halfExtents = halfExtents;
    ShapeFactory::NewGeometry<btBoxShape>(*n, block, ToNative(halfExtents))->setMargin(kBoxMargin);
    return ShapeFactory::Make(ShapeType::Box, kShapeIsConvex, n, block);
}

Shape* BuildSphere(float radius, Vec4 centre, const ShapeBlock* block)
{
    if (!FinitePositive(radius) || !FiniteVec(centre))
        return nullptr;
    ShapeNative* n = ShapeFactory::NewNative(block);
    if (n == nullptr)
        return nullptr;
    n->radius = radius;
    n->centre = Vec4(centre.x, centre.y, centre.z, 0.0f);
    ShapeFactory::NewGeometry<btSphereShape>(*n, block, radius);
    // An off-centre sphere is the native sphere placed at the centre.
    if (centre.x != 0.0f || centre.y != 0.0f || centre.z != 0.0f) {
        n->hasOffset = true;
        n->offset.setOrigin(ToNative(centre));
    }
    return ShapeFactory::Make(ShapeType::Sphere, kShapeIsConvex, n, block);
}

Shape* BuildCapsule(Vec4 a, Vec4 b, float radius, const ShapeBlock* block)
{
    if (!FiniteVec(a) || !FiniteVec(b) || !FinitePositive(radius))
        return nullptr;
    ShapeNative* n = ShapeFactory::NewNative(block);
    if (n == nullptr)
        return nullptr;
    n->capsuleA = a;
    n->capsuleB = b;
    n->radius = radius;
    const bool onAxis = a.x == 0.0f && a.z == 0.0f && b.x == 0.0f && b.z == 0.0f && a.y == -b.y && a.y != 0.0f;
    if (onAxis) {
        ShapeFactory::NewGeometry<btCapsuleShape>(*n, block, radius, std::fabs(a.y - b.y));
        return ShapeFactory::Make(ShapeType::Capsule, kShapeIsConvex, n, block);
    }
    const btVector3 centres[2] = {ToNative(a), ToNative(b)};
    const btScalar radii[2] = {radius, radius};
    ShapeFactory::NewGeometry<btMultiSphereShape>(*n, block, centres, radii, 2);
    return ShapeFactory::Make(ShapeType::MultiSphere, kShapeIsConvex, n, block);
}

Shape* MakeHull(const Vec4* points, int count, float radius, ShapeType type)
{
    auto* n = new (std::nothrow) ShapeNative;
    if (n == nullptr)
        return nullptr;
    n->radius = radius;
    auto hull = std::make_unique<btConvexHullShape>();
    for (int i = 0; i < count; ++i)
        hull->addPoint(ToNative(points[i]), false);
    hull->recalcLocalAabb();
    hull->setMargin(radius);
    n->shape = std::move(hull);
    Shape* s = ShapeFactory::Make(type, kShapeIsConvex, n);
    if (s != nullptr)
        ShapeFactory::Hull(*s).assign(points, points + count);
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

ShapeRef ShapeRef::Share(Shape* shape)
{
    if (shape != nullptr)
        shape->AddReference();
    return Adopt(shape);
}

ShapeRef::ShapeRef(const ShapeRef& other) : m_shape(other.m_shape)
{
    if (m_shape != nullptr)
        m_shape->AddReference();
}

ShapeRef::~ShapeRef()
{
    if (m_shape != nullptr)
        m_shape->RemoveReference();
}

Shape::~Shape()
{
    for (const auto& attached : m_attached)
        attached.second->RemoveReference();
    if (InBlock())
        m_native->~ShapeNative();
    else
        delete m_native;
}

void Shape::Dispose() const
{
    if (!InBlock()) {
        delete this;
        return;
    }
    const ShapeBlock block = m_block;
    const_cast<Shape*>(this)->~Shape();
    if (block.release != nullptr)
        block.release(block.context, block.memory, block.size);
}

void DestroyShapeInBlock(Shape* shape)
{
    if (shape != nullptr && shape->InBlock())
        shape->~Shape();
}

void Shape::SetProperty(uint32_t key, uint64_t value)
{
    for (auto& p : m_properties) {
        if (p.first == key) {
            p.second = value;
            return;
        }
    }
    m_properties.emplace_back(key, value);
}

void Shape::AttachObject(uint32_t key, const RefCounted* object)
{
    if (object != nullptr)
        object->AddReference();
    for (auto it = m_attached.begin(); it != m_attached.end(); ++it) {
        if (it->first == key) {
            const RefCounted* old = it->second;
            m_attached.erase(it);
            old->RemoveReference();
            break;
        }
    }
    if (object != nullptr)
        m_attached.emplace_back(key, object);
    SetProperty(key, reinterpret_cast<uintptr_t>(object));
}

bool Shape::GetProperty(uint32_t key, uint64_t* value) const
{
    for (const auto& p : m_properties) {
        if (p.first == key) {
            *value = p.second;
            return true;
        }
    }
    return false;
}

ShapeBounds Shape::Bounds(const QsTransform& transform) const
{
    btVector3 lo, hi;
    m_native->shape->getAabb(PlaceNative(*m_native, ToNativeTransform(transform)), lo, hi);
    return {FromNative(lo), FromNative(hi)};
}

int Shape::ChildCount() const
{
    return static_cast<int>(m_native->children.size());
}

const Shape* Shape::Child(int index) const
{
    if (index < 0 || index >= ChildCount())
        return nullptr;
    return m_native->children[static_cast<size_t>(index)].used.Get();
}

QsTransform Shape::ChildTransform(int index) const
{
    if (index < 0 || index >= ChildCount())
        return QsTransform::Identity();
    return m_native->children[static_cast<size_t>(index)].transform;
}

uint16_t Shape::ChildTag(int index) const
{
    if (index < 0 || index >= ChildCount())
        return 0;
    return m_native->children[static_cast<size_t>(index)].tag;
}

bool Shape::Rebuild()
{
    if (m_type != ShapeType::Compound)
        return false;
    auto compound = std::make_unique<btCompoundShape>(true, ChildCount());
    for (CompoundSlot& child : m_native->children) {
        const Vec4 s = child.transform.scale;
        const bool scaled = s.x != 1.0f || s.y != 1.0f || s.z != 1.0f;
        child.used = scaled ? ShapeRef::Adopt(MakeScaledCopy(*child.source.Get(), s)) : child.source;
        if (!child.used)
            return false;
        const ShapeNative& cn = child.used->Native();
        compound->addChildShape(PlaceNative(cn, ToNativeTransform(child.transform)), cn.shape.get());
    }
    m_native->shape = std::move(compound);
    return true;
}

// ---------------------------------------------------------------------------------------------

Shape* MakeBox(Vec4 halfExtents)
{
    return BuildBox(halfExtents, nullptr);
}

Shape* MakeSphere(float radius, Vec4 centre)
{
    return BuildSphere(radius, centre, nullptr);
}

Shape* MakeCapsule(Vec4 a, Vec4 b, float radius)
{
    return BuildCapsule(a, b, radius, nullptr);
}

Shape* MakeBox(Vec4 halfExtents, const ShapeBlock& block)
{
    return UsableBlock(block) ? BuildBox(halfExtents, &block) : nullptr;
}

Shape* MakeSphere(float radius, Vec4 centre, const ShapeBlock& block)
{
    return UsableBlock(block) ? BuildSphere(radius, centre, &block) : nullptr;
}

Shape* MakeCapsule(Vec4 a, Vec4 b, float radius, const ShapeBlock& block)
{
    return UsableBlock(block) ? BuildCapsule(a, b, radius, &block) : nullptr;
}

Shape* MakeConvex(const Vec4* points, int count, float radius)
{
    if (points == nullptr || count < 1 || count > (1 << 16) || !std::isfinite(radius) || radius < 0.0f)
        return nullptr;
    for (int i = 0; i < count; ++i) {
        if (!FiniteVec(points[i]))
            return nullptr;
    }
    return MakeHull(points, count, radius, ShapeType::Convex);
}

Shape* MakeQuad(const Vec4 corners[4])
{
    if (corners == nullptr)
        return nullptr;
    for (int i = 0; i < 4; ++i) {
        if (!FiniteVec(corners[i]))
            return nullptr;
    }
    return MakeHull(corners, 4, kQuadRadius, ShapeType::Convex);
}

Shape* MakeMesh(const Vec4* vertices, int vertexCount, const int32_t* indices, int triangleCount)
{
    if (vertices == nullptr || indices == nullptr || vertexCount < 3 || triangleCount < 1 ||
        triangleCount > kShapeKeyChildMask)
        return nullptr;
    for (int i = 0; i < vertexCount; ++i) {
        if (!FiniteVec(vertices[i]))
            return nullptr;
    }
    for (int i = 0; i < triangleCount * 3; ++i) {
        if (indices[i] < 0 || indices[i] >= vertexCount)
            return nullptr;
    }
    auto* n = new (std::nothrow) ShapeNative;
    if (n == nullptr)
        return nullptr;
    n->meshVertices.reserve(static_cast<size_t>(vertexCount) * 3);
    for (int i = 0; i < vertexCount; ++i) {
        n->meshVertices.push_back(vertices[i].x);
        n->meshVertices.push_back(vertices[i].y);
        n->meshVertices.push_back(vertices[i].z);
    }
    n->meshIndices.assign(indices, indices + triangleCount * 3);
    n->meshArrays = std::make_unique<btTriangleIndexVertexArray>(triangleCount, n->meshIndices.data(),
                                                                 3 * static_cast<int>(sizeof(int32_t)), vertexCount,
                                                                 n->meshVertices.data(), 3 * static_cast<int>(sizeof(float)));
    n->shape = std::make_unique<btBvhTriangleMeshShape>(n->meshArrays.get(), true, true);
    return ShapeFactory::Make(ShapeType::Mesh, kShapeIsComposite, n);
}

Shape* MakeCompound(const CompoundInstance* instances, int count)
{
    if (instances == nullptr || count < 1 || count > kMaxCompoundInstances)
        return nullptr;
    for (int i = 0; i < count; ++i) {
        const CompoundInstance& in = instances[i];
        if (in.shape == nullptr || in.shape->Type() == ShapeType::Compound || !in.transform.IsValid() ||
            !in.transform.rotation.IsFinite() || in.transform.scale.x == 0.0f || in.transform.scale.y == 0.0f ||
            in.transform.scale.z == 0.0f)
            return nullptr;
    }
    auto* n = new (std::nothrow) ShapeNative;
    if (n == nullptr)
        return nullptr;
    n->children.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        CompoundSlot& c = n->children[static_cast<size_t>(i)];
        c.source = ShapeRef::Share(instances[i].shape);
        c.transform = instances[i].transform;
        c.transform.rotation = c.transform.rotation.Normalized();
        c.tag = instances[i].tag;
    }
    Shape* s = ShapeFactory::Make(ShapeType::Compound, kShapeIsComposite, n);
    if (s != nullptr && !s->Rebuild()) {
        s->RemoveReference();
        return nullptr;
    }
    return s;
}

Shape* MakeHeightField(const HeightSource& source, Vec4 scale)
{
    const int columns = source.Columns();
    const int rows = source.Rows();
    if (columns < 2 || rows < 2 || static_cast<int64_t>(columns) * rows * 2 > kShapeKeyChildMask ||
        !FiniteVec(scale) || !(scale.x > 0.0f && scale.y > 0.0f && scale.z > 0.0f))
        return nullptr;
    const float lo = source.MinHeight();
    const float hi = source.MaxHeight();
    if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi)
        return nullptr;
    auto* n = new (std::nothrow) ShapeNative;
    if (n == nullptr)
        return nullptr;
    auto field = std::make_unique<SourceHeightField>(source, lo, hi);
    field->setLocalScaling(ToNative(scale));
    field->buildAccelerator(128);
    n->shape = std::move(field);
    n->heightSource = &source;
    n->heightScale = scale;
    n->hasOffset = true;
    n->offset.setOrigin(btVector3(0.5f * static_cast<float>(columns - 1) * scale.x, 0.5f * (lo + hi) * scale.y,
                                  0.5f * static_cast<float>(rows - 1) * scale.z));
    return ShapeFactory::Make(ShapeType::HeightField, kShapeIsComposite, n);
}

ShapeKey HeightFieldKey(const ShapeNative& n, int column, int row, const btVector3& localPoint)
{
    // The cell's diagonal runs from (column, row) to (column + 1, row + 1); triangle 0 holds
    // the corner (column, row + 1).
    const float fx = localPoint.x() / n.heightScale.x - static_cast<float>(column);
    const float fz = localPoint.z() / n.heightScale.z - static_cast<float>(row);
    const int columns = n.heightSource->Columns();
    return (row * columns + column) * 2 + (fz >= fx ? 0 : 1);
}

namespace {

Shape* MakeScaledCopy(const Shape& source, Vec4 scale)
{
    const ShapeNative& sn = source.Native();
    const float largest = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    Shape* copy = nullptr;
    switch (source.Type()) {
    case ShapeType::Box:
        copy = MakeBox(Vec4(sn.halfExtents.x * std::fabs(scale.x), sn.halfExtents.y * std::fabs(scale.y),
                            sn.halfExtents.z * std::fabs(scale.z)));
        break;
    case ShapeType::Sphere:
        copy = MakeSphere(sn.radius * largest, sn.centre * scale);
        break;
    case ShapeType::Capsule:
    case ShapeType::MultiSphere: {
        const Vec4 a = sn.capsuleA * scale;
        const Vec4 b = sn.capsuleB * scale;
        copy = MakeCapsule(a, b, sn.radius * largest);
        break;
    }
    case ShapeType::Convex: {
        std::vector<Vec4> points = source.HullVertices();
        for (Vec4& p : points)
            p = p * scale;
        copy = MakeHull(points.data(), static_cast<int>(points.size()), sn.radius, ShapeType::Convex);
        break;
    }
    case ShapeType::Mesh: {
        auto* n = new (std::nothrow) ShapeNative;
        if (n == nullptr)
            return nullptr;
        n->scaledFrom = ShapeRef::Share(const_cast<Shape*>(&source));
        n->shape = std::make_unique<btScaledBvhTriangleMeshShape>(
            static_cast<btBvhTriangleMeshShape*>(sn.shape.get()), ToNative(scale));
        copy = ShapeFactory::Make(ShapeType::Mesh, kShapeIsComposite, n);
        break;
    }
    case ShapeType::HeightField:
    case ShapeType::Compound:
        return nullptr;
    }
    if (copy != nullptr)
        copy->SetUserData(source.UserData());
    return copy;
}

}  // namespace

const Shape* GetLeaf(const Shape& shape, ShapeKey key, ShapeKey* keyInLeaf)
{
    if (shape.Type() == ShapeType::Compound) {
        const int child = static_cast<int>(static_cast<uint32_t>(key) >> kShapeKeyChildShift);
        const Shape* leaf = shape.Child(child);
        if (leaf == nullptr)
            return nullptr;
        const ShapeKey inner = key & kShapeKeyChildMask;
        if (leaf->IsConvex() && inner != kShapeKeyChildMask)
            return nullptr;
        if (keyInLeaf != nullptr)
            *keyInLeaf = leaf->IsConvex() ? kInvalidShapeKey : inner;
        return leaf;
    }
    if (shape.IsConvex() && key != kInvalidShapeKey)
        return nullptr;
    if (keyInLeaf != nullptr)
        *keyInLeaf = key;
    return &shape;
}

namespace {

Vec4 LeafPoint(float x, float y, float z) { return Vec4(x, y, z, 1.0f); }

bool MeshTriangle(const Shape& mesh, ShapeKey key, LeafPolygon* out)
{
    const ShapeNative& n = mesh.Native();
    const ShapeNative* arrays = &n;
    Vec4 scale(1.0f, 1.0f, 1.0f, 0.0f);
    if (n.scaledFrom) {
        arrays = &n.scaledFrom->Native();
        scale = FromNative(n.shape->getLocalScaling());
    }
    const int triangles = static_cast<int>(arrays->meshIndices.size() / 3);
    if (key < 0 || key >= triangles)
        return false;
    for (int i = 0; i < 3; ++i) {
        const size_t v = static_cast<size_t>(arrays->meshIndices[static_cast<size_t>(key) * 3 + static_cast<size_t>(i)]) * 3;
        out->vertices[i] = LeafPoint(arrays->meshVertices[v] * scale.x, arrays->meshVertices[v + 1] * scale.y,
                                     arrays->meshVertices[v + 2] * scale.z);
    }
    out->count = 3;
    return true;
}

bool HeightFieldTriangle(const Shape& field, ShapeKey key, LeafPolygon* out)
{
    const ShapeNative& n = field.Native();
    const HeightSource& source = *n.heightSource;
    const int columns = source.Columns();
    if (key < 0 || columns < 2)
        return false;
    const int cell = key / 2;
    const int column = cell % columns;
    const int row = cell / columns;
    if (column >= columns - 1 || row >= source.Rows() - 1 || source.IsHole(column, row))
        return false;
    const Vec4 s = n.heightScale;
    auto corner = [&](int c, int r) {
        return LeafPoint(static_cast<float>(c) * s.x, source.Height(c, r) * s.y, static_cast<float>(r) * s.z);
    };
    // The diagonal runs from (column, row) to (column + 1, row + 1); both triangles wind so
    // that their normal faces up.
    out->vertices[0] = corner(column, row);
    if ((key & 1) == 0) {
        out->vertices[1] = corner(column, row + 1);
        out->vertices[2] = corner(column + 1, row + 1);
    } else {
        out->vertices[1] = corner(column + 1, row + 1);
        out->vertices[2] = corner(column + 1, row);
    }
    out->count = 3;
    return true;
}

bool OwnLeafPolygon(const Shape& shape, ShapeKey key, LeafPolygon* out)
{
    if (shape.Type() == ShapeType::Mesh)
        return MeshTriangle(shape, key, out);
    if (shape.Type() == ShapeType::HeightField && shape.Native().heightSource != nullptr)
        return HeightFieldTriangle(shape, key, out);
    return false;
}

}  // namespace

bool GetLeafPolygon(const Shape& shape, ShapeKey key, LeafPolygon* out)
{
    out->count = 0;
    out->child = -1;
    if (shape.Type() != ShapeType::Compound)
        return OwnLeafPolygon(shape, key, out);
    const int child = static_cast<int>(static_cast<uint32_t>(key) >> kShapeKeyChildShift);
    const Shape* leaf = shape.Child(child);
    if (leaf == nullptr || !OwnLeafPolygon(*leaf, key & kShapeKeyChildMask, out))
        return false;
    const QsTransform placed = shape.ChildTransform(child);
    // The child in the compound is already scaled; only its place and turn remain.
    const QsTransform move = QsTransform::Make(placed.translation, placed.rotation);
    for (int i = 0; i < out->count; ++i)
        out->vertices[i] = move.TransformPoint(out->vertices[i]);
    out->child = child;
    return true;
}

bool CapsuleEnds(const Shape& shape, Vec4* a, Vec4* b, float* radius)
{
    if (shape.Type() != ShapeType::Capsule && shape.Type() != ShapeType::MultiSphere)
        return false;
    const ShapeNative& n = shape.Native();
    *a = n.capsuleA;
    *b = n.capsuleB;
    *radius = n.radius;
    return true;
}

bool BoxFaces(const Shape& box, BoxFace faces[6])
{
    if (box.Type() != ShapeType::Box)
        return false;
    const Vec4 h = box.Native().halfExtents;
    // Per face: the axis, its sign, and the two axes spanning it (chosen so the corners run
    // counter-clockwise seen from outside).
    for (int f = 0; f < 6; ++f) {
        const int axis = f / 2;
        const float sign = (f % 2 == 0) ? 1.0f : -1.0f;
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        Vec4 normal;
        normal[axis] = sign;
        faces[f].plane = Vec4(normal.x, normal.y, normal.z, -h[axis]);
        static constexpr float kSu[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
        static constexpr float kSv[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
        for (int c = 0; c < 4; ++c) {
            const int k = sign > 0.0f ? c : 3 - c;
            Vec4 p;
            p[axis] = sign * h[axis];
            p[u] = kSu[k] * h[u];
            p[v] = kSv[k] * h[v];
            faces[f].corners[c] = p;
        }
    }
    return true;
}

}  // namespace kit
