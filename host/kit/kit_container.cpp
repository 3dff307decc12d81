// Loading, verifying and viewing kit containers.
#include "host/kit/kit_container.h"

#include "host/kit/kit_container_generated.h"
#include "host/kit/kit_container_convert.h"

#include <cstdlib>
#include <cstring>

namespace kit {

namespace fb = kit::schema;

namespace {

constexpr size_t kInPlaceAlignment = 16;
constexpr uint32_t kLastFilterSlot = 254;
constexpr int32_t kMaxBones = 32767;

template <typename T>
uint32_t SizeOf(const flatbuffers::Vector<T>* vector)
{
    return vector != nullptr ? vector->size() : 0;
}

// The verifier checks a struct field's alignment but not that of a vector of structs; our
// transforms are read in place with 16-byte loads, so their vectors must start aligned (an
// empty one is written without padding, and has nothing to read).
template <typename T>
bool AlignedElements(const flatbuffers::Vector<const T*>* vector)
{
    return vector == nullptr || vector->size() == 0 ||
           reinterpret_cast<uintptr_t>(vector->Data()) % alignof(T) == 0;
}

bool ValidShape(fb::Shape type, const void* shape)
{
    if (shape == nullptr)
        return false;
    switch (type) {
    case fb::Shape::Box:
        return static_cast<const fb::Box*>(shape)->half_extents() != nullptr;
    case fb::Shape::Sphere:
        return true;
    case fb::Shape::Capsule: {
        auto capsule = static_cast<const fb::Capsule*>(shape);
        return capsule->a() != nullptr && capsule->b() != nullptr;
    }
    case fb::Shape::ConvexHull:
        return SizeOf(static_cast<const fb::ConvexHull*>(shape)->points()) > 0;
    case fb::Shape::Mesh: {
        auto mesh = static_cast<const fb::Mesh*>(shape);
        uint32_t vertices = SizeOf(mesh->vertices());
        if (mesh->indices() == nullptr)
            return true;
        if (mesh->indices()->size() % 3 != 0)
            return false;
        for (uint32_t index : *mesh->indices()) {
            if (index >= vertices)
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

bool ValidCompound(const fb::CompoundShape* compound)
{
    if (compound->children() == nullptr)
        return true;
    for (const fb::CompoundChild* child : *compound->children()) {
        if (!ValidShape(child->shape_type(), child->shape()))
            return false;
        if (static_cast<uint32_t>(child->user_data()) > kLastFilterSlot)
            return false;
    }
    return true;
}

bool ValidSkeleton(const fb::Skeleton* skeleton)
{
    uint32_t bones = SizeOf(skeleton->parents());
    if (bones > static_cast<uint32_t>(kMaxBones) || SizeOf(skeleton->bone_names()) != bones ||
        SizeOf(skeleton->reference_pose()) != bones || !AlignedElements(skeleton->reference_pose()))
        return false;
    if (skeleton->lock_translation() != nullptr && skeleton->lock_translation()->size() != bones)
        return false;
    for (uint32_t i = 0; i < bones; ++i) {
        int32_t parent = skeleton->parents()->Get(i);
        if (parent < -1 || parent >= static_cast<int32_t>(i))
            return false;
    }
    uint32_t slots = SizeOf(skeleton->float_slot_names());
    return skeleton->reference_floats() == nullptr || skeleton->reference_floats()->size() == slots;
}

// Counts only: the order of keys is checked when the animation is taken out.
bool ValidAnimation(const fb::Animation* a)
{
    int64_t frames = a->frame_count();
    int64_t tracks = a->track_count();
    int64_t floats = a->float_track_count();
    if (frames < 0 || tracks < 0 || floats < 0 || tracks > kMaxBones || floats > kMaxBones)
        return false;
    if (!AlignedElements(a->transforms()) || !AlignedElements(a->key_values()))
        return false;
    switch (static_cast<AnimationKind>(a->kind())) {
    case AnimationKind::Raw:
        return frames >= 1 && SizeOf(a->transforms()) == frames * tracks && SizeOf(a->floats()) == frames * floats;
    case AnimationKind::SparseKeys:
        return SizeOf(a->key_start()) == tracks + 1 && SizeOf(a->key_times()) == SizeOf(a->key_values()) &&
               SizeOf(a->float_key_start()) == floats + 1 &&
               SizeOf(a->float_key_times()) == SizeOf(a->float_key_values());
    case AnimationKind::Quantised:
    case AnimationKind::QuantisedDelta: {
        int64_t channels = tracks * AnimationData::kChannelsPerTrack + floats;
        return frames >= 1 && SizeOf(a->channel_base()) == channels && SizeOf(a->channel_scale()) == channels &&
               SizeOf(a->dynamic_channels()) <= channels &&
               SizeOf(a->quantised()) == frames * static_cast<int64_t>(SizeOf(a->dynamic_channels()));
    }
    }
    return false;
}

bool ValidRagdoll(const fb::RagdollData* ragdoll)
{
    int32_t bodies = static_cast<int32_t>(SizeOf(ragdoll->bodies()));
    if (ragdoll->bodies() != nullptr) {
        for (const fb::RagdollBody* body : *ragdoll->bodies()) {
            if (!ValidShape(body->shape_type(), body->shape()))
                return false;
        }
    }
    if (ragdoll->joints() != nullptr) {
        for (const fb::RagdollJoint* joint : *ragdoll->joints()) {
            if (joint->parent() < -1 || joint->parent() >= bodies || joint->child() < 0 || joint->child() >= bodies)
                return false;
        }
    }
    return true;
}

bool ValidObject(fb::Object type, const void* object)
{
    if (object == nullptr)
        return false;
    switch (type) {
    case fb::Object::CompoundShape: return ValidCompound(static_cast<const fb::CompoundShape*>(object));
    case fb::Object::Skeleton: return ValidSkeleton(static_cast<const fb::Skeleton*>(object));
    case fb::Object::AnimationBinding: return true;
    case fb::Object::Animation: return ValidAnimation(static_cast<const fb::Animation*>(object));
    case fb::Object::RagdollData: return ValidRagdoll(static_cast<const fb::RagdollData*>(object));
    case fb::Object::SkeletonMapper:
        return AlignedElements(static_cast<const fb::SkeletonMapper*>(object)->mappings());
    default: return false;
    }
}

}  // namespace

const char* ContainerResultName(ContainerResult result)
{
    switch (result) {
    case ContainerResult::Ok: return "ok";
    case ContainerResult::Empty: return "empty";
    case ContainerResult::TooLarge: return "too large";
    case ContainerResult::BadIdentifier: return "bad identifier";
    case ContainerResult::Corrupt: return "corrupt";
    case ContainerResult::BadVersion: return "bad version";
    case ContainerResult::BadObject: return "bad object";
    case ContainerResult::OutOfMemory: return "out of memory";
    }
    return "unknown";
}

void Container::AlignedFree::operator()(void* p) const
{
    std::free(p);
}

Container::Container() = default;
Container::~Container() = default;

void Container::Clear()
{
    m_root = nullptr;
    m_copy.reset();
    m_objects.clear();
}

ContainerResult Container::Load(const void* bytes, size_t size)
{
    Clear();
    if (bytes == nullptr || size == 0)
        return ContainerResult::Empty;
    if (size >= FLATBUFFERS_MAX_BUFFER_SIZE)
        return ContainerResult::TooLarge;
    if (size < sizeof(flatbuffers::uoffset_t) + flatbuffers::kFileIdentifierLength ||
        !flatbuffers::BufferHasIdentifier(bytes, kIdentifier))
        return ContainerResult::BadIdentifier;
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    if (reinterpret_cast<uintptr_t>(data) % kInPlaceAlignment != 0) {
        size_t rounded = (size + kInPlaceAlignment - 1) & ~(kInPlaceAlignment - 1);
        m_copy.reset(static_cast<uint8_t*>(std::aligned_alloc(kInPlaceAlignment, rounded)));
        if (m_copy == nullptr)
            return ContainerResult::OutOfMemory;
        std::memcpy(m_copy.get(), data, size);
        data = m_copy.get();
    }
    flatbuffers::Verifier verifier(data, size);
    if (!fb::VerifyRootBuffer(verifier)) {
        Clear();
        return ContainerResult::Corrupt;
    }
    const fb::Root* root = fb::GetRoot(data);
    if (root->version() != kVersion) {
        Clear();
        return ContainerResult::BadVersion;
    }
    const auto* types = root->objects_type();
    const auto* objects = root->objects();
    if (SizeOf(types) != SizeOf(objects)) {
        Clear();
        return ContainerResult::Corrupt;
    }
    for (uint32_t i = 0; i < SizeOf(objects); ++i) {
        auto type = static_cast<fb::Object>(types->Get(i));
        const void* object = objects->Get(i);
        if (!ValidObject(type, object)) {
            Clear();
            return ContainerResult::BadObject;
        }
        m_objects.push_back(Entry{static_cast<ObjectKind>(type), object});
    }
    m_root = root;
    return ContainerResult::Ok;
}

ObjectKind Container::KindAt(int32_t index) const
{
    return index >= 0 && index < ObjectCount() ? m_objects[index].kind : ObjectKind::None;
}

int32_t Container::Find(ObjectKind kind, int32_t from) const
{
    for (int32_t i = from < 0 ? 0 : from; i < ObjectCount(); ++i) {
        if (m_objects[i].kind == kind)
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Views

int32_t CompoundShapeDef::ChildCount() const
{
    return static_cast<int32_t>(SizeOf(static_cast<const fb::CompoundShape*>(m_table)->children()));
}

CompoundChild CompoundShapeDef::Child(int32_t index) const
{
    const fb::CompoundChild* child = static_cast<const fb::CompoundShape*>(m_table)->children()->Get(index);
    CompoundChild out;
    out.shape = convert::ToShape(child->shape_type(), child->shape());
    out.transform = convert::ToTransform(child->transform());
    out.userData = child->user_data();
    return out;
}

CompoundShape CompoundShapeDef::Get() const
{
    CompoundShape compound;
    for (int32_t i = 0; i < ChildCount(); ++i)
        compound.children.push_back(Child(i));
    return compound;
}

std::string SkeletonDef::Name() const
{
    const auto* name = static_cast<const fb::Skeleton*>(m_table)->name();
    return name != nullptr ? name->str() : std::string();
}

int32_t SkeletonDef::BoneCount() const
{
    return static_cast<int32_t>(SizeOf(static_cast<const fb::Skeleton*>(m_table)->parents()));
}

Skeleton SkeletonDef::Get() const
{
    const auto* s = static_cast<const fb::Skeleton*>(m_table);
    std::vector<std::string> names;
    std::vector<int16_t> parents;
    std::vector<QsTransform> reference;
    std::vector<uint8_t> locks;
    for (uint32_t i = 0; i < SizeOf(s->parents()); ++i) {
        names.push_back(s->bone_names()->Get(i)->str());
        parents.push_back(s->parents()->Get(i));
        reference.push_back(convert::ToTransform(s->reference_pose()->Get(i)));
        locks.push_back(s->lock_translation() != nullptr ? s->lock_translation()->Get(i) : 0);
    }
    std::vector<std::string> slots;
    std::vector<float> floats;
    for (uint32_t i = 0; i < SizeOf(s->float_slot_names()); ++i) {
        slots.push_back(s->float_slot_names()->Get(i)->str());
        floats.push_back(s->reference_floats() != nullptr ? s->reference_floats()->Get(i) : 0.0f);
    }
    return Skeleton::Make(Name(), names, parents, reference, slots, floats, locks);
}

std::string BindingDef::SkeletonName() const
{
    const auto* name = static_cast<const fb::AnimationBinding*>(m_table)->skeleton_name();
    return name != nullptr ? name->str() : std::string();
}

AnimationBinding BindingDef::Get() const
{
    const auto* b = static_cast<const fb::AnimationBinding*>(m_table);
    AnimationBinding binding;
    binding.skeletonName = SkeletonName();
    binding.trackToBone = convert::ToStd(b->track_to_bone());
    binding.floatTrackToSlot = convert::ToStd(b->float_track_to_slot());
    binding.blendHint = static_cast<BlendHint>(b->blend_hint());
    return binding;
}

AnimationKind AnimationDef::Kind() const
{
    return static_cast<AnimationKind>(static_cast<const fb::Animation*>(m_table)->kind());
}

bool AnimationDef::Get(Animation* out) const
{
    const auto* a = static_cast<const fb::Animation*>(m_table);
    AnimationData d;
    d.kind = Kind();
    d.duration = a->duration();
    d.frameCount = a->frame_count();
    d.trackCount = a->track_count();
    d.floatTrackCount = a->float_track_count();
    if (a->extracted_motion() != nullptr) {
        const fb::Motion* m = a->extracted_motion();
        d.extractedMotion = {m->x(), m->y(), m->z(), m->turn()};
    }
    d.transforms = convert::ToTransforms(a->transforms());
    d.floats = convert::ToStd(a->floats());
    d.keyStart = convert::ToStd(a->key_start());
    d.keyTimes = convert::ToStd(a->key_times());
    d.keyValues = convert::ToTransforms(a->key_values());
    d.floatKeyStart = convert::ToStd(a->float_key_start());
    d.floatKeyTimes = convert::ToStd(a->float_key_times());
    d.floatKeyValues = convert::ToStd(a->float_key_values());
    d.channelBase = convert::ToStd(a->channel_base());
    d.channelScale = convert::ToStd(a->channel_scale());
    d.dynamicChannels = convert::ToStd(a->dynamic_channels());
    d.quantised = convert::ToStd(a->quantised());
    return Animation::FromData(std::move(d), out);
}

int32_t RagdollDef::BodyCount() const
{
    return static_cast<int32_t>(SizeOf(static_cast<const fb::RagdollData*>(m_table)->bodies()));
}

int32_t RagdollDef::JointCount() const
{
    return static_cast<int32_t>(SizeOf(static_cast<const fb::RagdollData*>(m_table)->joints()));
}

RagdollData RagdollDef::Get() const
{
    const auto* r = static_cast<const fb::RagdollData*>(m_table);
    RagdollData ragdoll;
    for (int32_t i = 0; i < BodyCount(); ++i) {
        const fb::RagdollBody* body = r->bodies()->Get(i);
        RagdollBodyData out;
        out.bone = body->bone();
        out.shape = convert::ToShape(body->shape_type(), body->shape());
        out.mass = body->mass();
        out.localFrame = convert::ToTransform(body->local_frame());
        ragdoll.bodies.push_back(std::move(out));
    }
    for (int32_t i = 0; i < JointCount(); ++i) {
        const fb::RagdollJoint* joint = r->joints()->Get(i);
        RagdollJointData out;
        out.parent = joint->parent();
        out.child = joint->child();
        out.parentFrame = convert::ToTransform(joint->parent_frame());
        out.childFrame = convert::ToTransform(joint->child_frame());
        out.twistMin = joint->twist_min();
        out.twistMax = joint->twist_max();
        out.planeMin = joint->plane_min();
        out.planeMax = joint->plane_max();
        out.cone = joint->cone();
        ragdoll.joints.push_back(out);
    }
    return ragdoll;
}

SkeletonMapper MapperDef::Get() const
{
    const auto* m = static_cast<const fb::SkeletonMapper*>(m_table);
    SkeletonMapper mapper;
    mapper.skeletonA = m->skeleton_a() != nullptr ? m->skeleton_a()->str() : std::string();
    mapper.skeletonB = m->skeleton_b() != nullptr ? m->skeleton_b()->str() : std::string();
    if (m->mappings() != nullptr) {
        for (const fb::SimpleMapping* mapping : *m->mappings())
            mapper.mappings.push_back(
                {mapping->bone_a(), mapping->bone_b(), convert::ToTransform(&mapping->a_from_b())});
    }
    return mapper;
}

}  // namespace kit
