#pragma once
// The kit container: a FlatBuffers buffer of our own schema (identifier "TKC1", root
// {version 1, objects}) holding kit objects in file order: compound shapes, skeletons,
// animation bindings, animations, ragdoll data and skeleton mappers.
//
// File kinds built from it: "pcb" holds one compound shape; "skl" a skeleton, optionally
// followed by its ragdoll data and two mappers; "anmb" a binding and its animation, then a
// track-mask chunk ("SSCI") and the "ANME" footer, 8-byte aligned.
//
// `Container::Load` reads in place when the bytes are 16-byte aligned, else from a verified
// copy. Every buffer is verified (structure, identifier, version, and the counts and ranges the
// objects depend on) before anything of it is used; a buffer that fails loads nothing.
#include "host/kit/kit_anim.h"
#include "host/kit/kit_math.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit {

// ---------------------------------------------------------------------------------------------
// Objects a container holds, in memory

enum class ShapeKind : uint8_t { None = 0, Box = 1, Sphere = 2, Capsule = 3, ConvexHull = 4, Mesh = 5 };

struct ShapeData {
    ShapeKind kind = ShapeKind::None;
    Vec4 halfExtents;  // box
    Vec4 a;            // capsule ends
    Vec4 b;
    float radius = 0.0f;  // sphere and capsule radius; box and hull convex radius
    std::vector<Vec4> points;  // hull points or mesh vertices
    std::vector<uint32_t> indices;  // mesh: three per triangle
};

struct CompoundChild {
    ShapeData shape;
    QsTransform transform;
    uint64_t userData = 0;
    // The collision filter slot: the low 32 bits of the user data, 0 to 254.
    uint32_t FilterSlot() const { return static_cast<uint32_t>(userData); }
};

struct CompoundShape {
    std::vector<CompoundChild> children;
};

struct RagdollBodyData {
    int16_t bone = -1;
    ShapeData shape;
    float mass = 0.0f;
    QsTransform localFrame;
};

struct RagdollJointData {
    int16_t parent = -1;  // body indices
    int16_t child = -1;
    QsTransform parentFrame;
    QsTransform childFrame;
    float twistMin = 0.0f;
    float twistMax = 0.0f;
    float planeMin = 0.0f;
    float planeMax = 0.0f;
    float cone = 0.0f;
};

struct RagdollData {
    std::vector<RagdollBodyData> bodies;
    std::vector<RagdollJointData> joints;
};

// ---------------------------------------------------------------------------------------------
// Reading

enum class ObjectKind : uint8_t {
    None = 0,
    CompoundShape = 1,
    Skeleton = 2,
    AnimationBinding = 3,
    Animation = 4,
    RagdollData = 5,
    SkeletonMapper = 6,
};

enum class ContainerResult : int32_t {
    Ok = 0,
    Empty,           // no bytes
    TooLarge,        // beyond what a buffer can address
    BadIdentifier,   // not a kit container
    Corrupt,         // the FlatBuffers structure does not verify
    BadVersion,      // version field absent or not 1
    BadObject,       // an object's counts or ranges do not hold together
    OutOfMemory,     // the aligned copy could not be made
};

const char* ContainerResultName(ContainerResult result);

class Container;

// Views of one object of a loaded container; valid while the container keeps its bytes.
// A default view (or one past the last object of its kind) is empty: `bool(view)` is false.
class ObjectView {
public:
    explicit operator bool() const { return m_table != nullptr; }
    int32_t Index() const { return m_index; }

protected:
    friend class Container;
    ObjectView() = default;
    ObjectView(const void* table, int32_t index) : m_table(table), m_index(index) {}
    const void* m_table = nullptr;
    int32_t m_index = -1;
};

class CompoundShapeDef : public ObjectView {
public:
    static constexpr ObjectKind kKind = ObjectKind::CompoundShape;
    CompoundShapeDef() = default;
    int32_t ChildCount() const;
    CompoundChild Child(int32_t index) const;
    CompoundShape Get() const;

private:
    friend class Container;
    using ObjectView::ObjectView;
};

class SkeletonDef : public ObjectView {
public:
    static constexpr ObjectKind kKind = ObjectKind::Skeleton;
    SkeletonDef() = default;
    std::string Name() const;
    int32_t BoneCount() const;
    Skeleton Get() const;

private:
    friend class Container;
    using ObjectView::ObjectView;
};

class BindingDef : public ObjectView {
public:
    static constexpr ObjectKind kKind = ObjectKind::AnimationBinding;
    BindingDef() = default;
    std::string SkeletonName() const;
    // The binding without its animation pointer (set it to the animation it binds).
    AnimationBinding Get() const;

private:
    friend class Container;
    using ObjectView::ObjectView;
};

class AnimationDef : public ObjectView {
public:
    static constexpr ObjectKind kKind = ObjectKind::Animation;
    AnimationDef() = default;
    AnimationKind Kind() const;
    // False when the stored data does not hold together (for example keys out of order).
    bool Get(Animation* out) const;

private:
    friend class Container;
    using ObjectView::ObjectView;
};

class RagdollDef : public ObjectView {
public:
    static constexpr ObjectKind kKind = ObjectKind::RagdollData;
    RagdollDef() = default;
    int32_t BodyCount() const;
    int32_t JointCount() const;
    RagdollData Get() const;

private:
    friend class Container;
    using ObjectView::ObjectView;
};

class MapperDef : public ObjectView {
public:
    static constexpr ObjectKind kKind = ObjectKind::SkeletonMapper;
    MapperDef() = default;
    SkeletonMapper Get() const;

private:
    friend class Container;
    using ObjectView::ObjectView;
};

// A loaded container. Loading in place keeps a pointer to the caller's bytes, which must then
// outlive the container; otherwise the container owns an aligned copy. Not thread-safe to load;
// reading a loaded container from many threads is fine.
class Container {
public:
    static constexpr const char* kIdentifier = "TKC1";
    static constexpr uint16_t kVersion = 1;

    Container();
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // Replaces what was loaded before; on failure the container is empty.
    ContainerResult Load(const void* bytes, size_t size);
    void Clear();
    bool IsLoaded() const { return m_root != nullptr; }
    bool IsInPlace() const { return IsLoaded() && m_copy == nullptr; }
    int32_t ObjectCount() const { return static_cast<int32_t>(m_objects.size()); }
    ObjectKind KindAt(int32_t index) const;

    template <typename View>
    View First() const
    {
        return At<View>(Find(View::kKind, 0));
    }
    template <typename View>
    View Next(const View& after) const
    {
        return after ? At<View>(Find(View::kKind, after.Index() + 1)) : View();
    }

private:
    struct Entry {
        ObjectKind kind;
        const void* table;
    };
    int32_t Find(ObjectKind kind, int32_t from) const;
    template <typename View>
    View At(int32_t index) const
    {
        return index < 0 ? View() : View(m_objects[index].table, index);
    }

    const void* m_root = nullptr;
    struct AlignedFree {
        void operator()(void* p) const;
    };
    std::unique_ptr<uint8_t, AlignedFree> m_copy;
    std::vector<Entry> m_objects;
};

// ---------------------------------------------------------------------------------------------
// Writing

// Builds a container for fixtures and tools. Objects keep the order they were added in.
class ContainerWriter {
public:
    ContainerWriter();
    ~ContainerWriter();
    ContainerWriter(const ContainerWriter&) = delete;
    ContainerWriter& operator=(const ContainerWriter&) = delete;

    void Add(const CompoundShape& compound);
    void Add(const Skeleton& skeleton);
    void Add(const AnimationBinding& binding);
    void Add(const Animation& animation);
    void Add(const RagdollData& ragdoll);
    void Add(const SkeletonMapper& mapper);
    // The finished buffer (version 1); the writer starts over empty afterwards.
    std::vector<uint8_t> Finish();
    // Tests of the version check write other versions (0 leaves the field out).
    void SetVersionForTesting(uint16_t version) { m_version = version; }

    // An "anmb" file: `buffer` padded to 8 bytes, the "SSCI" track-mask chunk (bit count, byte
    // count, the mask bytes; bit i is bit i mod 8 of byte i / 8) and the 16-byte "ANME" footer.
    static std::vector<uint8_t> AppendAnimationFooter(std::vector<uint8_t> buffer,
                                                      const std::vector<bool>& trackMask);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    uint16_t m_version = 1;
};

}  // namespace kit
