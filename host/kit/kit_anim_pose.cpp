// Skeletons and poses.
#include "host/kit/kit_anim.h"

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kit {

using namespace pose_flags;

// ---------------------------------------------------------------------------------------------
// Skeleton

struct Skeleton::Storage {
    std::string name;
    std::unique_ptr<char[]> text;  // every bone name at an even offset, zero-terminated
    std::vector<const char*> boneNames;
    std::vector<int16_t> parents;
    std::vector<QsTransform> referencePose;
    std::vector<uint8_t> lockTranslation;
    std::vector<std::string> floatSlotNames;
    std::vector<const char*> floatSlotPointers;
    std::vector<float> referenceFloats;
};

namespace {

constexpr uintptr_t kNameTag = 1;

}  // namespace

Skeleton::Skeleton(const Skeleton& other)
{
    *this = other;
}

Skeleton& Skeleton::operator=(const Skeleton& other)
{
    if (this == &other)
        return *this;
    std::vector<std::string> names;
    std::vector<std::string> slots;
    for (int32_t i = 0; i < other.BoneCount(); ++i)
        names.emplace_back(other.BoneName(i));
    for (int32_t i = 0; i < other.FloatSlotCount(); ++i)
        slots.emplace_back(other.FloatSlotName(i));
    std::vector<float> floats(other.m_arrays.floatSlotCount);
    for (int32_t i = 0; i < other.FloatSlotCount(); ++i)
        floats[i] = other.ReferenceFloat(i);
    std::vector<uint8_t> locks(other.BoneCount());
    for (int32_t i = 0; i < other.BoneCount(); ++i)
        locks[i] = other.LocksTranslation(i) ? 1 : 0;
    std::vector<int16_t> parents(other.m_arrays.parents, other.m_arrays.parents + other.BoneCount());
    std::vector<QsTransform> reference(other.m_arrays.referencePose,
                                       other.m_arrays.referencePose + other.BoneCount());
    *this = Make(other.Name(), names, parents, reference, slots, floats, locks);
    return *this;
}

Skeleton::Skeleton() = default;
Skeleton::Skeleton(Skeleton&& other) noexcept = default;
Skeleton& Skeleton::operator=(Skeleton&& other) noexcept = default;
Skeleton::~Skeleton() = default;

Skeleton Skeleton::Make(std::string name, const std::vector<std::string>& boneNames,
                        const std::vector<int16_t>& parents,
                        const std::vector<QsTransform>& referencePose,
                        const std::vector<std::string>& floatSlotNames,
                        const std::vector<float>& referenceFloats,
                        const std::vector<uint8_t>& lockTranslation)
{
    Skeleton skeleton;
    auto storage = std::make_unique<Storage>();
    size_t bones = parents.size();
    storage->name = std::move(name);
    size_t textSize = 0;
    for (size_t i = 0; i < bones; ++i)
        textSize += ((i < boneNames.size() ? boneNames[i].size() : 0) + 2) & ~size_t{1};
    // new[] of char is aligned far beyond 2 bytes, so even offsets leave the tag bit free.
    storage->text.reset(new char[textSize + 2]);
    size_t offset = 0;
    for (size_t i = 0; i < bones; ++i) {
        const std::string empty;
        const std::string& text = i < boneNames.size() ? boneNames[i] : empty;
        char* at = storage->text.get() + offset;
        std::memcpy(at, text.c_str(), text.size() + 1);
        storage->boneNames.push_back(
            reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(at) | kNameTag));
        offset += (text.size() + 2) & ~size_t{1};
    }
    storage->parents = parents;
    storage->referencePose = referencePose;
    storage->referencePose.resize(bones);
    storage->lockTranslation = lockTranslation;
    storage->lockTranslation.resize(bones, 0);
    storage->floatSlotNames = floatSlotNames;
    for (const std::string& slot : storage->floatSlotNames)
        storage->floatSlotPointers.push_back(slot.c_str());
    storage->referenceFloats = referenceFloats;
    storage->referenceFloats.resize(floatSlotNames.size(), 0.0f);

    Arrays& a = skeleton.m_arrays;
    a.name = storage->name.c_str();
    a.boneNames = storage->boneNames.data();
    a.parents = storage->parents.data();
    a.referencePose = storage->referencePose.data();
    a.lockTranslation = storage->lockTranslation.data();
    a.boneCount = static_cast<int32_t>(bones);
    a.floatSlotNames = storage->floatSlotPointers.data();
    a.referenceFloats = storage->referenceFloats.data();
    a.floatSlotCount = static_cast<int32_t>(storage->floatSlotNames.size());
    skeleton.m_owned = std::move(storage);
    return skeleton;
}

Skeleton Skeleton::View(const Arrays& arrays)
{
    Skeleton skeleton;
    skeleton.m_arrays = arrays;
    if (skeleton.m_arrays.name == nullptr)
        skeleton.m_arrays.name = "";
    return skeleton;
}

uintptr_t Skeleton::TaggedBoneName(int32_t bone) const
{
    return reinterpret_cast<uintptr_t>(m_arrays.boneNames[bone]);
}

const char* Skeleton::BoneName(int32_t bone) const
{
    return reinterpret_cast<const char*>(TaggedBoneName(bone) & ~kNameTag);
}

bool Skeleton::LocksTranslation(int32_t bone) const
{
    return m_arrays.lockTranslation != nullptr && m_arrays.lockTranslation[bone] != 0;
}

float Skeleton::ReferenceFloat(int32_t slot) const
{
    return m_arrays.referenceFloats != nullptr ? m_arrays.referenceFloats[slot] : 0.0f;
}

int32_t Skeleton::FindBone(const char* name) const
{
    if (name == nullptr || m_arrays.boneNames == nullptr)
        return -1;
    for (int32_t i = 0; i < BoneCount(); ++i) {
        const char* bone = BoneName(i);
        if (bone != nullptr && std::strcmp(bone, name) == 0)
            return i;
    }
    return -1;
}

bool Skeleton::IsValid() const
{
    if (m_arrays.boneCount < 0 || m_arrays.floatSlotCount < 0 || m_arrays.boneCount > 32767)
        return false;
    if (m_arrays.boneCount > 0 &&
        (m_arrays.parents == nullptr || m_arrays.referencePose == nullptr || m_arrays.boneNames == nullptr))
        return false;
    for (int32_t i = 0; i < m_arrays.boneCount; ++i) {
        if (m_arrays.parents[i] < -1 || m_arrays.parents[i] >= i || BoneName(i) == nullptr)
            return false;
    }
    return m_arrays.floatSlotCount == 0 || m_arrays.floatSlotNames != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Pose

namespace {

size_t RoundUp(size_t value, size_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

}  // namespace

size_t Pose::BlockSize(const Skeleton& skeleton)
{
    size_t bones = RoundUp(static_cast<size_t>(skeleton.BoneCount()), 4);
    size_t slots = RoundUp(static_cast<size_t>(skeleton.FloatSlotCount()), 4);
    return RoundUp((bones * 25 + slots) * 4, 64);
}

void Pose::Lay(void* block)
{
    int32_t bones = m_skeleton->BoneCount();
    int32_t slots = m_skeleton->FloatSlotCount();
    char* at = static_cast<char*>(block);
    m_local.data = reinterpret_cast<QsTransform*>(at);
    m_model.data = reinterpret_cast<QsTransform*>(at + bones * sizeof(QsTransform));
    m_flags.data = reinterpret_cast<uint32_t*>(at + 2 * bones * sizeof(QsTransform));
    m_floats.data = reinterpret_cast<float*>(at + 2 * bones * sizeof(QsTransform) + bones * 4);
    m_local.size = m_model.size = m_flags.size = bones;
    m_floats.size = slots;
    uint32_t boneCapacity = static_cast<uint32_t>(bones) | PoseArray<float>::kStorageNotOwned;
    m_local.capacityAndFlags = m_model.capacityAndFlags = m_flags.capacityAndFlags = boneCapacity;
    m_floats.capacityAndFlags = static_cast<uint32_t>(slots) | PoseArray<float>::kStorageNotOwned;
}

Pose::Pose(const Skeleton& skeleton) : m_skeleton(&skeleton)
{
    size_t size = BlockSize(skeleton);
    m_ownBlock = std::aligned_alloc(64, size);
    assert(m_ownBlock != nullptr && "pose block allocation failed");
    Lay(m_ownBlock);
    SetToReferencePose();
}

Pose::Pose(const Skeleton& skeleton, void* block, size_t blockSize) : m_skeleton(&skeleton)
{
    assert(blockSize >= BlockSize(skeleton) && "pose block too small");
    assert(reinterpret_cast<uintptr_t>(block) % 16 == 0 && "pose block not 16-byte aligned");
    (void)blockSize;
    Lay(block);
    SetToReferencePose();
}

Pose::Pose(const Pose& other) : m_skeleton(other.m_skeleton)
{
    m_ownBlock = std::aligned_alloc(64, BlockSize(*m_skeleton));
    assert(m_ownBlock != nullptr && "pose block allocation failed");
    Lay(m_ownBlock);
    CopyFrom(other);
}

Pose::~Pose()
{
    std::free(m_ownBlock);
}

void Pose::CopyFrom(const Pose& other)
{
    assert(other.BoneCount() == BoneCount() && other.m_floats.size == m_floats.size);
    size_t bones = static_cast<size_t>(BoneCount());
    std::memcpy(m_local.data, other.m_local.data, bones * sizeof(QsTransform));
    std::memcpy(m_model.data, other.m_model.data, bones * sizeof(QsTransform));
    std::memcpy(m_flags.data, other.m_flags.data, bones * sizeof(uint32_t));
    std::memcpy(m_floats.data, other.m_floats.data, static_cast<size_t>(m_floats.size) * sizeof(float));
}

void Pose::SetToReferencePose()
{
    const QsTransform* reference = m_skeleton->ReferencePose();
    for (int32_t i = 0; i < m_local.size; ++i) {
        m_local.data[i] = reference[i];
        m_flags.data[i] = kModelDirty;
    }
    for (int32_t i = 0; i < m_floats.size; ++i)
        m_floats.data[i] = m_skeleton->ReferenceFloat(i);
}

void Pose::SyncModelSpace()
{
    const int16_t* parents = m_skeleton->Parents();
    QsTransform* local = m_local.data;
    QsTransform* model = m_model.data;
    uint32_t* flags = m_flags.data;
    const int32_t bones = m_local.size;
    for (int32_t i = 0; i < bones; ++i) {
        if ((flags[i] & kModelDirty) == 0)
            continue;
        int16_t parent = parents[i];
        model[i] = parent < 0 ? local[i] : QsTransform::Mul(model[parent], local[i]);
        flags[i] &= ~kModelDirty;
    }
}

void Pose::SyncLocalSpace()
{
    const int16_t* parents = m_skeleton->Parents();
    for (int32_t i = 0; i < m_local.size; ++i) {
        if ((m_flags.data[i] & kLocalDirty) == 0)
            continue;
        int16_t parent = parents[i];
        m_local.data[i] = parent < 0 ? m_model.data[i]
                                     : QsTransform::MulInverse(BoneModelSpace(parent), m_model.data[i]);
        m_flags.data[i] &= ~kLocalDirty;
    }
}

void Pose::SyncAll()
{
    SyncLocalSpace();
    SyncModelSpace();
}

const QsTransform* Pose::SyncedLocalSpace()
{
    SyncLocalSpace();
    return m_local.data;
}

const QsTransform* Pose::SyncedModelSpace()
{
    SyncModelSpace();
    return m_model.data;
}

QsTransform* Pose::AccessLocalSpace()
{
    SyncLocalSpace();
    for (int32_t i = 0; i < m_flags.size; ++i)
        m_flags.data[i] = kModelDirty;
    return m_local.data;
}

QsTransform* Pose::AccessUnsyncedLocalSpace()
{
    for (int32_t i = 0; i < m_flags.size; ++i)
        m_flags.data[i] = kModelDirty;
    return m_local.data;
}

QsTransform* Pose::AccessModelSpace()
{
    SyncModelSpace();
    for (int32_t i = 0; i < m_flags.size; ++i)
        m_flags.data[i] = kLocalDirty;
    return m_model.data;
}

const QsTransform& Pose::BoneModelSpace(int32_t bone)
{
    if ((m_flags.data[bone] & kModelDirty) == 0)
        return m_model.data[bone];
    // Walk up to the nearest ancestor whose model transform is current, then come back down.
    const int16_t* parents = m_skeleton->Parents();
    int16_t chain[64];
    int32_t depth = 0;
    int32_t at = bone;
    while (at >= 0 && (m_flags.data[at] & kModelDirty) != 0) {
        if (depth == 64) {
            // Deeper than the chain buffer: settle the ancestors first.
            BoneModelSpace(at);
            break;
        }
        chain[depth++] = static_cast<int16_t>(at);
        at = parents[at];
    }
    while (depth > 0) {
        int32_t b = chain[--depth];
        int16_t parent = parents[b];
        m_model.data[b] = parent < 0 ? m_local.data[b] : QsTransform::Mul(m_model.data[parent], m_local.data[b]);
        m_flags.data[b] &= ~kModelDirty;
    }
    return m_model.data[bone];
}

const QsTransform& Pose::BoneLocalSpace(int32_t bone)
{
    if ((m_flags.data[bone] & kLocalDirty) != 0) {
        int16_t parent = m_skeleton->Parents()[bone];
        m_local.data[bone] = parent < 0 ? m_model.data[bone]
                                        : QsTransform::MulInverse(BoneModelSpace(parent), m_model.data[bone]);
        m_flags.data[bone] &= ~kLocalDirty;
    }
    return m_local.data[bone];
}

void Pose::InvalidateDescendantModels(int32_t bone)
{
    const int16_t* parents = m_skeleton->Parents();
    // Bones come parents first, so one forward pass reaches the whole subtree: first make every
    // descendant's local current (reading the still valid model transforms), then mark their
    // model transforms out of date.
    m_flags.data[bone] |= kMarked;
    for (int32_t j = bone + 1; j < m_local.size; ++j) {
        int16_t parent = parents[j];
        if (parent < 0 || (m_flags.data[parent] & kMarked) == 0)
            continue;
        BoneLocalSpace(j);
        m_flags.data[j] |= kMarked;
    }
    for (int32_t j = bone + 1; j < m_local.size; ++j) {
        if ((m_flags.data[j] & kMarked) != 0)
            m_flags.data[j] = kModelDirty;
    }
    m_flags.data[bone] &= ~kMarked;
}

QsTransform& Pose::AccessBoneLocalSpace(int32_t bone)
{
    BoneLocalSpace(bone);
    InvalidateDescendantModels(bone);
    m_flags.data[bone] = kModelDirty;
    return m_local.data[bone];
}

QsTransform& Pose::AccessBoneModelSpace(int32_t bone, Propagate propagate)
{
    BoneModelSpace(bone);
    const int16_t* parents = m_skeleton->Parents();
    if (propagate == Propagate::Children) {
        InvalidateDescendantModels(bone);
    } else {
        // Children keep their model transforms; only their locals change. Deeper bones keep
        // both, relative to their own (unchanged) parents.
        for (int32_t j = bone + 1; j < m_local.size; ++j) {
            if (parents[j] == bone) {
                BoneModelSpace(j);
                m_flags.data[j] = kLocalDirty;
            }
        }
    }
    m_flags.data[bone] = kLocalDirty;
    return m_model.data[bone];
}

bool Pose::IsConsistent(float tolerance) const
{
    const int16_t* parents = m_skeleton->Parents();
    for (int32_t i = 0; i < m_local.size; ++i) {
        uint32_t flags = m_flags.data[i];
        if ((flags & (kLocalDirty | kModelDirty)) == (kLocalDirty | kModelDirty) || (flags & kMarked) != 0)
            return false;
        if (flags != 0)
            continue;
        int16_t parent = parents[i];
        if (parent >= 0 && m_flags.data[parent] != 0)
            continue;
        QsTransform expected = parent < 0 ? m_local.data[i] : QsTransform::Mul(m_model.data[parent], m_local.data[i]);
        const QsTransform& model = m_model.data[i];
        Vec4 dt = expected.translation - model.translation;
        Vec4 ds = expected.scale - model.scale;
        float dot = std::fabs(expected.rotation.Normalized().Dot(model.rotation.Normalized()));
        if (dt.Length3() > tolerance || ds.Length3() > tolerance || 1.0f - dot > tolerance)
            return false;
    }
    return true;
}

}  // namespace kit
