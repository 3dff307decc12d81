// Writing kit containers and the animation file footer.
#include "host/kit/kit_container.h"

#include "host/kit/kit_container_convert.h"
#include "host/kit/kit_container_generated.h"

#include <cstring>
#include <utility>

namespace kit {

namespace fb = kit::schema;

struct ContainerWriter::Impl {
    flatbuffers::FlatBufferBuilder builder{4096};
    std::vector<fb::Object> types;
    std::vector<flatbuffers::Offset<void>> objects;

    void Push(fb::Object type, flatbuffers::Offset<void> object)
    {
        types.push_back(type);
        objects.push_back(object);
    }

    flatbuffers::Offset<flatbuffers::Vector<const fb::Vec3*>> Points(const std::vector<Vec4>& points)
    {
        std::vector<fb::Vec3> stored;
        for (const Vec4& p : points)
            stored.push_back(convert::FromVec(p));
        return builder.CreateVectorOfStructs(stored);
    }

    flatbuffers::Offset<flatbuffers::Vector<const fb::Transform*>> Transforms(const std::vector<QsTransform>& transforms)
    {
        std::vector<fb::Transform> stored;
        stored.reserve(transforms.size());
        for (const QsTransform& t : transforms)
            stored.push_back(convert::FromTransform(t));
        return builder.CreateVectorOfStructs(stored);
    }

    std::pair<fb::Shape, flatbuffers::Offset<void>> MakeShape(const ShapeData& shape)
    {
        switch (shape.kind) {
        case ShapeKind::Box: {
            fb::Vec3 half = convert::FromVec(shape.halfExtents);
            return {fb::Shape::Box, fb::CreateBox(builder, &half, shape.radius).Union()};
        }
        case ShapeKind::Sphere:
            return {fb::Shape::Sphere, fb::CreateSphere(builder, shape.radius).Union()};
        case ShapeKind::Capsule: {
            fb::Vec3 a = convert::FromVec(shape.a);
            fb::Vec3 b = convert::FromVec(shape.b);
            return {fb::Shape::Capsule, fb::CreateCapsule(builder, &a, &b, shape.radius).Union()};
        }
        case ShapeKind::ConvexHull: {
            auto points = Points(shape.points);
            return {fb::Shape::ConvexHull, fb::CreateConvexHull(builder, points, shape.radius).Union()};
        }
        case ShapeKind::Mesh: {
            auto vertices = Points(shape.points);
            auto indices = builder.CreateVector(shape.indices);
            return {fb::Shape::Mesh, fb::CreateMesh(builder, vertices, indices).Union()};
        }
        case ShapeKind::None:
            break;
        }
        return {fb::Shape::NONE, 0};
    }
};

ContainerWriter::ContainerWriter() : m_impl(std::make_unique<Impl>()) {}
ContainerWriter::~ContainerWriter() = default;

void ContainerWriter::Add(const CompoundShape& compound)
{
    auto& b = m_impl->builder;
    std::vector<flatbuffers::Offset<fb::CompoundChild>> children;
    for (const CompoundChild& child : compound.children) {
        auto [type, shape] = m_impl->MakeShape(child.shape);
        fb::Transform transform = convert::FromTransform(child.transform);
        children.push_back(fb::CreateCompoundChild(b, type, shape, &transform, child.userData));
    }
    auto vector = b.CreateVector(children);
    m_impl->Push(fb::Object::CompoundShape, fb::CreateCompoundShape(b, vector).Union());
}

void ContainerWriter::Add(const Skeleton& skeleton)
{
    auto& b = m_impl->builder;
    int32_t bones = skeleton.BoneCount();
    std::vector<flatbuffers::Offset<flatbuffers::String>> names;
    std::vector<int16_t> parents;
    std::vector<uint8_t> locks;
    std::vector<QsTransform> reference;
    for (int32_t i = 0; i < bones; ++i) {
        names.push_back(b.CreateString(skeleton.BoneName(i)));
        parents.push_back(skeleton.Parent(i));
        locks.push_back(skeleton.LocksTranslation(i) ? 1 : 0);
        reference.push_back(skeleton.ReferencePose()[i]);
    }
    std::vector<flatbuffers::Offset<flatbuffers::String>> slots;
    std::vector<float> floats;
    for (int32_t i = 0; i < skeleton.FloatSlotCount(); ++i) {
        slots.push_back(b.CreateString(skeleton.FloatSlotName(i)));
        floats.push_back(skeleton.ReferenceFloat(i));
    }
    auto name = b.CreateString(skeleton.Name());
    auto nameVector = b.CreateVector(names);
    auto parentVector = b.CreateVector(parents);
    auto lockVector = b.CreateVector(locks);
    auto referenceVector = m_impl->Transforms(reference);
    auto slotVector = b.CreateVector(slots);
    auto floatVector = b.CreateVector(floats);
    m_impl->Push(fb::Object::Skeleton,
                 fb::CreateSkeleton(b, name, nameVector, parentVector, lockVector, referenceVector,
                                    slotVector, floatVector)
                     .Union());
}

void ContainerWriter::Add(const AnimationBinding& binding)
{
    auto& b = m_impl->builder;
    auto name = b.CreateString(binding.skeletonName);
    auto tracks = b.CreateVector(binding.trackToBone);
    auto floats = b.CreateVector(binding.floatTrackToSlot);
    m_impl->Push(fb::Object::AnimationBinding,
                 fb::CreateAnimationBinding(b, name, tracks, floats, static_cast<uint8_t>(binding.blendHint))
                     .Union());
}

void ContainerWriter::Add(const Animation& animation)
{
    auto& b = m_impl->builder;
    const AnimationData& d = animation.Data();
    auto transforms = m_impl->Transforms(d.transforms);
    auto floats = b.CreateVector(d.floats);
    auto keyStart = b.CreateVector(d.keyStart);
    auto keyTimes = b.CreateVector(d.keyTimes);
    auto keyValues = m_impl->Transforms(d.keyValues);
    auto floatKeyStart = b.CreateVector(d.floatKeyStart);
    auto floatKeyTimes = b.CreateVector(d.floatKeyTimes);
    auto floatKeyValues = b.CreateVector(d.floatKeyValues);
    auto channelBase = b.CreateVector(d.channelBase);
    auto channelScale = b.CreateVector(d.channelScale);
    auto dynamic = b.CreateVector(d.dynamicChannels);
    auto quantised = b.CreateVector(d.quantised);
    fb::Motion motion(d.extractedMotion.x, d.extractedMotion.y, d.extractedMotion.z, d.extractedMotion.w);
    m_impl->Push(fb::Object::Animation,
                 fb::CreateAnimation(b, static_cast<uint8_t>(d.kind), d.duration, d.frameCount, d.trackCount,
                                     d.floatTrackCount, &motion, transforms, floats, keyStart, keyTimes,
                                     keyValues, floatKeyStart, floatKeyTimes, floatKeyValues, channelBase,
                                     channelScale, dynamic, quantised)
                     .Union());
}

void ContainerWriter::Add(const RagdollData& ragdoll)
{
    auto& b = m_impl->builder;
    std::vector<flatbuffers::Offset<fb::RagdollBody>> bodies;
    for (const RagdollBodyData& body : ragdoll.bodies) {
        auto [type, shape] = m_impl->MakeShape(body.shape);
        fb::Transform frame = convert::FromTransform(body.localFrame);
        bodies.push_back(fb::CreateRagdollBody(b, body.bone, type, shape, body.mass, &frame));
    }
    std::vector<flatbuffers::Offset<fb::RagdollJoint>> joints;
    for (const RagdollJointData& joint : ragdoll.joints) {
        fb::Transform parentFrame = convert::FromTransform(joint.parentFrame);
        fb::Transform childFrame = convert::FromTransform(joint.childFrame);
        joints.push_back(fb::CreateRagdollJoint(b, joint.parent, joint.child, &parentFrame, &childFrame,
                                                joint.twistMin, joint.twistMax, joint.planeMin,
                                                joint.planeMax, joint.cone));
    }
    auto bodyVector = b.CreateVector(bodies);
    auto jointVector = b.CreateVector(joints);
    m_impl->Push(fb::Object::RagdollData, fb::CreateRagdollData(b, bodyVector, jointVector).Union());
}

void ContainerWriter::Add(const SkeletonMapper& mapper)
{
    auto& b = m_impl->builder;
    std::vector<fb::SimpleMapping> mappings;
    for (const SkeletonMapper::SimpleMapping& mapping : mapper.mappings)
        mappings.emplace_back(mapping.boneA, mapping.boneB, convert::FromTransform(mapping.aFromB));
    auto a = b.CreateString(mapper.skeletonA);
    auto bName = b.CreateString(mapper.skeletonB);
    auto vector = b.CreateVectorOfStructs(mappings);
    m_impl->Push(fb::Object::SkeletonMapper, fb::CreateSkeletonMapper(b, a, bName, vector).Union());
}

std::vector<uint8_t> ContainerWriter::Finish()
{
    auto& b = m_impl->builder;
    auto types = b.CreateVector(m_impl->types);
    auto objects = b.CreateVector(m_impl->objects);
    auto root = fb::CreateRoot(b, m_version, types, objects);
    fb::FinishRootBuffer(b, root);
    std::vector<uint8_t> bytes(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
    m_impl = std::make_unique<Impl>();
    return bytes;
}

namespace {

void PadTo8(std::vector<uint8_t>& bytes)
{
    bytes.resize((bytes.size() + 7) & ~size_t{7}, 0);
}

template <typename T>
void Put(std::vector<uint8_t>& bytes, T value)
{
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

void PutTag(std::vector<uint8_t>& bytes, const char (&tag)[5])
{
    bytes.insert(bytes.end(), tag, tag + 4);
}

}  // namespace

std::vector<uint8_t> ContainerWriter::AppendAnimationFooter(std::vector<uint8_t> buffer,
                                                            const std::vector<bool>& trackMask)
{
    PadTo8(buffer);
    size_t chunk = buffer.size();
    uint32_t bits = static_cast<uint32_t>(trackMask.size());
    uint32_t maskBytes = (bits + 7) / 8;
    PutTag(buffer, "SSCI");
    Put<uint32_t>(buffer, 0);
    Put<uint64_t>(buffer, 8 + maskBytes);
    Put<uint32_t>(buffer, bits);
    Put<uint32_t>(buffer, maskBytes);
    size_t maskAt = buffer.size();
    buffer.resize(buffer.size() + maskBytes, 0);
    for (uint32_t i = 0; i < bits; ++i) {
        if (trackMask[i])
            buffer[maskAt + i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    }
    PadTo8(buffer);
    size_t footer = buffer.size();
    PutTag(buffer, "ANME");
    Put<uint16_t>(buffer, 0);
    Put<uint16_t>(buffer, 1);
    Put<uint64_t>(buffer, footer - chunk);
    return buffer;
}

}  // namespace kit
