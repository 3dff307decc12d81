#pragma once
// The kit's animation objects: skeletons, poses with lazily synced local and model spaces,
// animations in four storage kinds, bindings of animation tracks to bones, and skeleton
// mappers. Objects here are not thread-safe; a pose belongs to one thread at a time.
#include "host/kit/kit_math.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit {

// ---------------------------------------------------------------------------------------------
// Skeleton

// Bones (names, parents, reference pose, translation locks) and named float slots. Parents
// are int16 with -1 for a root and always precede their children. The arrays are either owned
// by the skeleton or views into a block the caller keeps alive. Bone name pointers carry a
// tag in their low bit (set when the skeleton owns the text); `BoneName` clears it, so names
// handed to a view must start at even addresses.
class Skeleton {
public:
    struct Arrays {
        const char* name = "";
        const char* const* boneNames = nullptr;  // may carry the low tag bit
        const int16_t* parents = nullptr;
        const QsTransform* referencePose = nullptr;
        const uint8_t* lockTranslation = nullptr;  // null: no bone locked
        int32_t boneCount = 0;
        const char* const* floatSlotNames = nullptr;
        const float* referenceFloats = nullptr;  // null: every slot 0
        int32_t floatSlotCount = 0;
    };

    Skeleton();
    Skeleton(const Skeleton& other);
    Skeleton& operator=(const Skeleton& other);
    Skeleton(Skeleton&&) noexcept;
    Skeleton& operator=(Skeleton&&) noexcept;
    ~Skeleton();

    // A skeleton that owns copies of everything.
    static Skeleton Make(std::string name, const std::vector<std::string>& boneNames,
                         const std::vector<int16_t>& parents,
                         const std::vector<QsTransform>& referencePose,
                         const std::vector<std::string>& floatSlotNames = {},
                         const std::vector<float>& referenceFloats = {},
                         const std::vector<uint8_t>& lockTranslation = {});
    // A skeleton over the caller's arrays (not copied; they must outlive it).
    static Skeleton View(const Arrays& arrays);

    const char* Name() const { return m_arrays.name; }
    int32_t BoneCount() const { return m_arrays.boneCount; }
    int32_t FloatSlotCount() const { return m_arrays.floatSlotCount; }
    const char* BoneName(int32_t bone) const;
    uintptr_t TaggedBoneName(int32_t bone) const;
    int16_t Parent(int32_t bone) const { return m_arrays.parents[bone]; }
    const int16_t* Parents() const { return m_arrays.parents; }
    const QsTransform* ReferencePose() const { return m_arrays.referencePose; }
    bool LocksTranslation(int32_t bone) const;
    const char* FloatSlotName(int32_t slot) const { return m_arrays.floatSlotNames[slot]; }
    float ReferenceFloat(int32_t slot) const;
    bool OwnsArrays() const { return m_owned != nullptr; }
    // -1 when no bone has the name.
    int32_t FindBone(const char* name) const;
    // Parents precede children and lie in range, names are present.
    bool IsValid() const;

private:
    struct Storage;
    Arrays m_arrays;
    std::unique_ptr<Storage> m_owned;
};

// ---------------------------------------------------------------------------------------------
// Pose

// A kit array header: pointer, size, and capacity whose top bit says the storage is not the
// array's own (it belongs to a block elsewhere).
template <typename T>
struct PoseArray {
    static constexpr uint32_t kStorageNotOwned = 0x80000000u;
    T* data = nullptr;
    int32_t size = 0;
    uint32_t capacityAndFlags = kStorageNotOwned;

    bool OwnsStorage() const { return (capacityAndFlags & kStorageNotOwned) == 0; }
    int32_t Capacity() const { return static_cast<int32_t>(capacityAndFlags & ~kStorageNotOwned); }
};

// Per-bone flag bits of a pose.
namespace pose_flags {
constexpr uint32_t kLocalDirty = 0x1;  // the local transform is out of date
constexpr uint32_t kModelDirty = 0x2;  // the model-space transform is out of date
constexpr uint32_t kMarked = 0x4;      // used only inside one operation
}  // namespace pose_flags

// What happens to a bone's descendants when its model-space transform is written.
enum class Propagate : uint8_t {
    Children,      // descendants keep their local transforms and follow the bone
    KeepChildren,  // descendants keep their model-space transforms
};

// The local and model-space transform of every bone with flags that say which of the two is
// out of date (never both), and one float per float slot. Out-of-date entries are computed
// from the other space when read. Model = parent model composed with local.
//
// The four arrays lie in one block laid out as: local transforms, model transforms, flags,
// float slots. A pose either allocates that block itself or uses one the caller supplies
// (`BlockSize` bytes, 16-byte aligned, kept alive by the caller). Either way the arrays are
// marked as not owning their storage. NaN and other non-finite values are carried as they are;
// repairing them is the caller's business.
class Pose {
public:
    // Block bytes for a skeleton: ((bones rounded up to 4) x 25 + (float slots rounded up to
    // 4)) x 4, rounded up to 64.
    static size_t BlockSize(const Skeleton& skeleton);

    // A pose with its own block, set to the reference pose.
    explicit Pose(const Skeleton& skeleton);
    // A pose over the caller's block, set to the reference pose.
    Pose(const Skeleton& skeleton, void* block, size_t blockSize);
    // A copy owns its own block.
    Pose(const Pose& other);
    Pose& operator=(const Pose&) = delete;
    ~Pose();

    // Copies transforms, flags and floats of a pose over the same skeleton into this one's
    // storage.
    void CopyFrom(const Pose& other);

    const Skeleton& GetSkeleton() const { return *m_skeleton; }
    int32_t BoneCount() const { return m_local.size; }
    uint32_t BoneFlags(int32_t bone) const { return m_flags.data[bone]; }
    // The raw arrays, as they stand (no sync).
    const PoseArray<QsTransform>& LocalArray() const { return m_local; }
    const PoseArray<QsTransform>& ModelArray() const { return m_model; }
    const PoseArray<uint32_t>& FlagArray() const { return m_flags; }
    const PoseArray<float>& FloatSlotArray() const { return m_floats; }
    float* FloatSlots() { return m_floats.data; }

    void SetToReferencePose();

    // Recomputes every out-of-date entry of that space from the other (parents first).
    void SyncLocalSpace();
    void SyncModelSpace();
    void SyncAll();
    const QsTransform* SyncedLocalSpace();
    const QsTransform* SyncedModelSpace();
    // Syncs local space, then marks every model entry out of date.
    QsTransform* AccessLocalSpace();
    // Marks every model entry out of date without syncing: the caller writes every local.
    QsTransform* AccessUnsyncedLocalSpace();
    // Syncs model space, then marks every local entry out of date.
    QsTransform* AccessModelSpace();

    // Current transforms of one bone, computed (with out-of-date ancestors) when needed.
    const QsTransform& BoneModelSpace(int32_t bone);
    const QsTransform& BoneLocalSpace(int32_t bone);
    // A writable local transform; the bone's and its descendants' model entries are
    // recomputed when next read (descendants keep their local transforms).
    QsTransform& AccessBoneLocalSpace(int32_t bone);
    // A writable model-space transform, current at the time of the call.
    QsTransform& AccessBoneModelSpace(int32_t bone, Propagate propagate);
    void SetBoneLocalSpace(int32_t bone, const QsTransform& local) { AccessBoneLocalSpace(bone) = local; }
    void SetBoneModelSpace(int32_t bone, const QsTransform& model, Propagate propagate)
    {
        AccessBoneModelSpace(bone, propagate) = model;
    }

    // Both spaces agree within `tolerance` wherever both are up to date (tests and checks).
    bool IsConsistent(float tolerance) const;

private:
    friend class SkeletonMapper;
    void Lay(void* block);
    // Brings every local transform of `bone`'s descendants up to date (they must survive a
    // change of their ancestors' model transforms), then marks their model transforms out of
    // date. The bone's own flags are left to the caller.
    void InvalidateDescendantModels(int32_t bone);

    // Kept in this order: it is the layout callers of the kit see.
    const Skeleton* m_skeleton;
    PoseArray<QsTransform> m_local;
    PoseArray<QsTransform> m_model;
    PoseArray<uint32_t> m_flags;
    [[maybe_unused]] uint8_t m_syncBytes[2] = {0, 0};  // cleared at creation; kept for the layout
    PoseArray<float> m_floats;
    void* m_ownBlock = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Animation

enum class AnimationKind : uint8_t {
    Raw = 1,             // every frame of every track
    SparseKeys = 3,      // per track, keys at their own times
    Quantised = 4,       // frames as 16-bit values over per-channel ranges
    QuantisedDelta = 5,  // as 4, as deltas from the skeleton's reference pose
};

class AnimationBinding;

// The stored form of an animation; every array is flat so that a container can hold it as is.
// Channels of kinds 4 and 5: ten per transform track (translation x y z, rotation x y z w,
// scale x y z), then one per float track.
struct AnimationData {
    AnimationKind kind = AnimationKind::Raw;
    float duration = 0.0f;
    int32_t frameCount = 0;  // kinds 1, 4, 5
    int32_t trackCount = 0;
    int32_t floatTrackCount = 0;
    Vec4 extractedMotion;  // x, y, z and turn over the whole animation

    // Kind 1: frame-major.
    std::vector<QsTransform> transforms;  // frames x tracks
    std::vector<float> floats;            // frames x float tracks

    // Kind 3: track i's keys are [keyStart[i], keyStart[i + 1]); times ascending.
    std::vector<uint32_t> keyStart;  // tracks + 1
    std::vector<float> keyTimes;
    std::vector<QsTransform> keyValues;
    std::vector<uint32_t> floatKeyStart;  // float tracks + 1
    std::vector<float> floatKeyTimes;
    std::vector<float> floatKeyValues;

    // Kinds 4 and 5: value = base + q x scale; constant channels have no quantised values.
    std::vector<float> channelBase;
    std::vector<float> channelScale;
    std::vector<uint32_t> dynamicChannels;  // ascending channel numbers
    std::vector<uint16_t> quantised;        // frames x dynamic channels

    static constexpr int32_t kChannelsPerTrack = 10;
    int32_t ChannelCount() const { return trackCount * kChannelsPerTrack + floatTrackCount; }
    // Sizes and values agree with the kind (counts, key order, channel numbers).
    bool IsValid() const;
};

// An animation over tracks (not bones: a binding maps tracks to bones).
class Animation {
public:
    struct SparseTrack {
        std::vector<float> times;
        std::vector<QsTransform> values;
    };
    struct SparseFloatTrack {
        std::vector<float> times;
        std::vector<float> values;
    };

    Animation() = default;
    // False (and `out` untouched) when the data is not valid.
    static bool FromData(AnimationData data, Animation* out);
    static Animation MakeRaw(float duration, int32_t frameCount, int32_t trackCount,
                             int32_t floatTrackCount, std::vector<QsTransform> transforms,
                             std::vector<float> floats = {});
    static Animation MakeSparse(float duration, const std::vector<SparseTrack>& tracks,
                                const std::vector<SparseFloatTrack>& floatTracks = {});
    // Kind 4 from a kind-1 animation.
    static Animation Quantise(const Animation& raw);
    // Kind 5 from a kind-1 animation and the reference transform of each track's bone.
    static Animation QuantiseDeltas(const Animation& raw, const std::vector<QsTransform>& reference);

    const AnimationData& Data() const { return m_data; }
    AnimationKind Kind() const { return m_data.kind; }
    float Duration() const { return m_data.duration; }
    int32_t FrameCount() const { return m_data.frameCount; }
    int32_t TrackCount() const { return m_data.trackCount; }
    int32_t FloatTrackCount() const { return m_data.floatTrackCount; }
    // x, y, z and turn of the motion extracted from the root over the whole animation.
    Vec4 ExtractedMotion() const { return m_data.extractedMotion; }
    void SetExtractedMotion(Vec4 motion) { m_data.extractedMotion = motion; }

    // Frame k and fraction f of `time` (clamped to the duration): dt = duration / (frames - 1),
    // k in [0, frames - 2]; 0 and 0 with fewer than two frames.
    void FrameAndFraction(float time, int32_t* frame, float* fraction) const;
    // Writes every track (and float track, when `floats` is given) at `time`. False, writing
    // nothing, for a kind-5 animation that was not prepared.
    bool SampleTracks(float time, QsTransform* tracks, float* floats) const;
    // Kind 5 needs mode 1 and takes the reference transform of each track's bone (through
    // `binding`, or track i = bone i without one); other kinds accept any mode. False when
    // refused.
    bool Prepare(const Skeleton& skeleton, int32_t mode, const AnimationBinding* binding = nullptr);
    const Skeleton* PreparedFor() const { return m_preparedFor; }

private:
    void DecodeFrame(int32_t frame, float* channels) const;
    AnimationData m_data;
    std::vector<QsTransform> m_reference;  // kind 5, per track, from Prepare
    const Skeleton* m_preparedFor = nullptr;
};

enum class BlendHint : uint8_t { Normal = 0, Additive = 1 };

// Binds an animation's tracks to a skeleton's bones and float slots; -1 binds nothing.
class AnimationBinding {
public:
    std::string skeletonName;
    std::vector<int16_t> trackToBone;
    std::vector<int16_t> floatTrackToSlot;
    BlendHint blendHint = BlendHint::Normal;
    const Animation* animation = nullptr;  // not owned

    // Samples the animation at `time` into bones[trackToBone[i]] and slots; tracks whose bone
    // is negative or not below `boneCount` are skipped (so are such slots). `written` (when
    // given, one byte per bone) gets 1 for every bone written. Returns the number of bones
    // written, or -1 when sampling failed (nothing written).
    int32_t SampleInto(float time, QsTransform* bones, int32_t boneCount, float* slots,
                       int32_t slotCount, uint8_t* written = nullptr) const;
};

// ---------------------------------------------------------------------------------------------
// Skeleton mapper

// Maps poses of skeleton A onto skeleton B through simple mappings: bone b of B takes bone a
// of A composed with `aFromB`.
class SkeletonMapper {
public:
    struct SimpleMapping {
        int16_t boneA;
        int16_t boneB;
        QsTransform aFromB;
    };

    std::string skeletonA;
    std::string skeletonB;
    std::vector<SimpleMapping> mappings;

    // Model space: B[b] = A[a] aFromB for every mapping (mappings naming bones out of range are
    // skipped); unmapped bones of B keep their current local transforms.
    void MapModel(const QsTransform* modelA, int32_t boneCountA, Pose& poseB) const;
    // Local space: B.local[b] = inverse(aFromB of b's parent) A.local[a] aFromB (the parent's
    // term is identity when b's parent is unmapped). Exact when mapped bones keep their
    // parent relations; unmapped bones keep their local transforms.
    void MapLocal(const QsTransform* localA, int32_t boneCountA, Pose& poseB) const;
    // The mapper from B to A.
    SkeletonMapper Inverse() const;
};

}  // namespace kit
