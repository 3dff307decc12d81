#pragma once
// Collision shapes of the physics kit: boxes, spheres, capsules, convex hulls, triangle meshes,
// compounds of instances and height fields read from the program's own source.
//
// A `Shape` is reference counted (`RefCounted`): every factory hands out one reference, bodies
// and compounds that use a shape hold their own. Shapes are immutable once made (a compound's
// `Rebuild` is the one exception and must not run while a world steps or queries), so any
// number of threads may query one shape at once. Factories answer null outside their ranges
// (non-finite or negative sizes, empty meshes, more than 255 compound instances); no exception
// leaves this header's functions.
#include "host/kit/kit_math.h"
#include "host/kit/kit_runtime.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

enum class ShapeType : uint8_t {
    Box,
    Sphere,
    Capsule,
    MultiSphere,  // a capsule with off-centre or slanted ends
    Convex,
    Mesh,
    Compound,
    HeightField,
};

// Shape flags.
constexpr uint32_t kShapeIsConvex = 1;
constexpr uint32_t kShapeIsComposite = 4;

// A leaf of a shape: compounds put the child index in bits 24-31 and the child's own key in
// bits 0-23; meshes give the triangle index; height fields (row x columns + column) x 2 +
// triangle of the cell; convex shapes have the one key -1.
using ShapeKey = int32_t;
constexpr ShapeKey kInvalidShapeKey = -1;
constexpr int kShapeKeyChildShift = 24;
constexpr ShapeKey kShapeKeyChildMask = 0x00FFFFFF;

// The margin every box gets, and the radius of the quads `MakeQuad` makes.
constexpr float kBoxMargin = 0.001f;
constexpr float kQuadRadius = 0.015f;
constexpr int kMaxCompoundInstances = 255;

// Heights of a regular grid, read by the height-field shape whenever it needs a sample. The
// source must outlive every shape made from it and must not change while a world uses them.
class HeightSource {
public:
    virtual ~HeightSource() = default;
    virtual int Columns() const = 0;  // samples along x
    virtual int Rows() const = 0;     // samples along z
    virtual float Height(int column, int row) const = 0;
    // A hole cell (the cell whose first corner is (column, row)) has no triangles.
    virtual bool IsHole(int column, int row) const { (void)column; (void)row; return false; }
    // The lowest and highest height of the grid (used for the bounds).
    virtual float MinHeight() const = 0;
    virtual float MaxHeight() const = 0;
};

class Shape;
struct ShapeNative;  // the native geometry behind a shape; private to the kit

// An owning reference to a shape (one reference per pointer).
class ShapeRef {
public:
    ShapeRef() = default;
    // Adopts one reference the caller already holds (as the factories hand out).
    static ShapeRef Adopt(Shape* shape) { ShapeRef r; r.m_shape = shape; return r; }
    // Takes a new reference.
    static ShapeRef Share(Shape* shape);
    ShapeRef(const ShapeRef& other);
    ShapeRef(ShapeRef&& other) noexcept : m_shape(other.m_shape) { other.m_shape = nullptr; }
    ShapeRef& operator=(ShapeRef other) noexcept { std::swap(m_shape, other.m_shape); return *this; }
    ~ShapeRef();
    Shape* Get() const { return m_shape; }
    Shape* operator->() const { return m_shape; }
    Shape& operator*() const { return *m_shape; }
    explicit operator bool() const { return m_shape != nullptr; }
    // Gives up the reference to the caller.
    Shape* Release() { Shape* s = m_shape; m_shape = nullptr; return s; }

private:
    Shape* m_shape = nullptr;
};

struct CompoundInstance {
    Shape* shape = nullptr;  // not consumed: the compound takes its own reference
    QsTransform transform;   // position, rotation and (per axis) scale of the instance
    uint16_t tag = 0;
};

struct ShapeBounds {
    Vec4 min;
    Vec4 max;
};

// One face of a box: its outward plane (normal, w = -distance) and its four corners in
// counter-clockwise order seen from outside.
struct BoxFace {
    Vec4 plane;
    Vec4 corners[4];
};

// Storage for a box, sphere or capsule built in place: at least `kShapeBlockSize` bytes,
// 16-byte aligned, owned by the caller. When the shape's last reference goes the shape is
// destroyed in the block and `release` (when set) gets the block back with its size.
using ShapeBlockRelease = void (*)(void* context, void* block, size_t size);
struct ShapeBlock {
    void* memory = nullptr;
    size_t size = 0;
    ShapeBlockRelease release = nullptr;
    void* context = nullptr;
};
constexpr size_t kShapeBlockSize = 640;

class Shape : public RefCounted {
public:
    ShapeType Type() const { return m_type; }
    uint32_t Flags() const { return m_flags; }
    bool IsConvex() const { return (m_flags & kShapeIsConvex) != 0; }
    uint64_t UserData() const { return m_userData; }
    void SetUserData(uint64_t value) { m_userData = value; }

    // A small bag of 64-bit properties by key, for the program's own annotations.
    void SetProperty(uint32_t key, uint64_t value);
    bool GetProperty(uint32_t key, uint64_t* value) const;
    // A reference-counted object kept as property `key` (its address is the value): the shape
    // takes a reference and drops it when the property is replaced or the shape goes. Null
    // removes what was attached under the key.
    void AttachObject(uint32_t key, const RefCounted* object);

    // The hull's points (convex hulls and quads; empty for the other kinds).
    const std::vector<Vec4>& HullVertices() const { return m_hull; }

    // Bounds of the shape under a transform (rotation and translation; the scale is ignored).
    ShapeBounds Bounds(const QsTransform& transform) const;

    // Compounds: the number of instances, an instance's shape, transform and tag.
    int ChildCount() const;
    const Shape* Child(int index) const;
    QsTransform ChildTransform(int index) const;
    uint16_t ChildTag(int index) const;
    // Makes the compound's children again from the instances it was given (after one of the
    // children's own geometry changed).
    bool Rebuild();

    ShapeNative& Native() const { return *m_native; }
    // Built in a caller's `ShapeBlock`.
    bool InBlock() const { return m_block.memory != nullptr; }

protected:
    ~Shape() override;
    void Dispose() const override;

private:
    friend struct ShapeFactory;
    friend void DestroyShapeInBlock(Shape* shape);
    Shape(ShapeType type, uint32_t flags, ShapeNative* native) : m_type(type), m_flags(flags), m_native(native) {}

    ShapeType m_type;
    uint32_t m_flags;
    uint64_t m_userData = 0;
    ShapeNative* m_native;
    ShapeBlock m_block;
    std::vector<Vec4> m_hull;
    std::vector<std::pair<uint32_t, uint64_t>> m_properties;
    std::vector<std::pair<uint32_t, const RefCounted*>> m_attached;
};

// Factories: each answers a shape with one reference for the caller, or null.
Shape* MakeBox(Vec4 halfExtents);
// A sphere about `centre` in the shape's space.
Shape* MakeSphere(float radius, Vec4 centre = Vec4());
// A capsule between two points: centred along y it is a plain capsule, otherwise two spheres
// and the hull between them.
Shape* MakeCapsule(Vec4 a, Vec4 b, float radius);
// The same three built in the caller's block (null also for a block that is missing, too
// small or misaligned; the block is then untouched and not released).
Shape* MakeBox(Vec4 halfExtents, const ShapeBlock& block);
Shape* MakeSphere(float radius, Vec4 centre, const ShapeBlock& block);
Shape* MakeCapsule(Vec4 a, Vec4 b, float radius, const ShapeBlock& block);
// Destroys a shape built in a block whatever references remain, without giving the block
// back: for the block's owner tearing down storage it frees itself. Nothing for other shapes.
void DestroyShapeInBlock(Shape* shape);
// The convex hull of the points, grown by the radius.
Shape* MakeConvex(const Vec4* points, int count, float radius);
// A triangle mesh; the kit keeps its own copies of the arrays.
Shape* MakeMesh(const Vec4* vertices, int vertexCount, const int32_t* indices, int triangleCount);
// A compound of at most 255 instances. Scaled instances get children of their own (hulls
// cloned scaled, meshes wrapped scaled, primitives rebuilt; spheres take the largest axis);
// the shared shapes themselves are never rescaled.
Shape* MakeCompound(const CompoundInstance* instances, int count);
// A height field over the source with grid spacing scale.x, scale.z and heights times scale.y;
// grid sample (0, 0) lies at the shape's origin.
Shape* MakeHeightField(const HeightSource& source, Vec4 scale);
// A quad as a four-point hull of radius `kQuadRadius`.
Shape* MakeQuad(const Vec4 corners[4]);

struct ShapeData;
// The shape a container's description stands for (box, sphere, capsule, hull or mesh); null for
// an unusable description.
Shape* MakeShapeFromData(const ShapeData& data);

// The shape of the leaf a key names (the compound child, or the shape itself) and the key
// within it; null for a key the shape does not have.
const Shape* GetLeaf(const Shape& shape, ShapeKey key, ShapeKey* keyInLeaf = nullptr);

// The triangle a key names in a mesh or a height field, or in a compound's mesh or height-field
// child (then placed by the child's transform), in the shape's space. `child` is the compound
// child's index, -1 for a shape that is not a compound. False for other shapes, convex leaves,
// hole cells and keys out of range. The kit's meshes and height fields hold triangles only, so
// `count` is 3.
struct LeafPolygon {
    Vec4 vertices[4];
    int count = 0;
    int child = -1;
};
bool GetLeafPolygon(const Shape& shape, ShapeKey key, LeafPolygon* out);

// A capsule's two end centres and its radius (plain and off-centre capsules); false otherwise.
bool CapsuleEnds(const Shape& shape, Vec4* a, Vec4* b, float* radius);

// The six faces of a box shape in the order +x, -x, +y, -y, +z, -z; false for another kind.
bool BoxFaces(const Shape& box, BoxFace faces[6]);

}  // namespace kit
