// Animations of the four storage kinds, bindings and skeleton mappers.
#include "host/kit/kit_anim.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

constexpr float kFractionSnap = 1e-5f;
constexpr int32_t kMaxTracks = 32767;

// The ten channels of a transform, in channel order.
void ToChannels(const QsTransform& t, float* c)
{
    c[0] = t.translation.x;
    c[1] = t.translation.y;
    c[2] = t.translation.z;
    c[3] = t.rotation.x;
    c[4] = t.rotation.y;
    c[5] = t.rotation.z;
    c[6] = t.rotation.w;
    c[7] = t.scale.x;
    c[8] = t.scale.y;
    c[9] = t.scale.z;
}

QsTransform FromChannels(const float* c)
{
    QsTransform t;
    t.translation = {c[0], c[1], c[2], 0.0f};
    t.rotation = Quat{c[3], c[4], c[5], c[6]}.Normalized();
    t.scale = {c[7], c[8], c[9], 0.0f};
    return t;
}

bool Finite(float f)
{
    return std::isfinite(f);
}

bool ValidKeyRanges(const std::vector<uint32_t>& start, const std::vector<float>& times,
                    size_t values, int32_t tracks)
{
    if (start.size() != static_cast<size_t>(tracks) + 1 || start.front() != 0 ||
        start.back() != times.size() || times.size() != values)
        return false;
    for (int32_t i = 0; i < tracks; ++i) {
        if (start[i] > start[i + 1])
            return false;
        for (uint32_t k = start[i]; k < start[i + 1]; ++k) {
            if (!Finite(times[k]) || (k > start[i] && times[k] < times[k - 1]))
                return false;
        }
    }
    return true;
}

// Index of the last key at or before `time` within [begin, end); begin when none is.
uint32_t KeyAt(const std::vector<float>& times, uint32_t begin, uint32_t end, float time)
{
    auto first = times.begin() + begin;
    auto last = times.begin() + end;
    auto it = std::upper_bound(first, last, time);
    return it == first ? begin : static_cast<uint32_t>(it - times.begin()) - 1;
}

template <typename T, typename Blend>
T SampleKeys(const std::vector<float>& times, const std::vector<T>& values, uint32_t begin,
             uint32_t end, float time, T none, Blend blend)
{
    if (begin == end)
        return none;
    uint32_t k = KeyAt(times, begin, end, time);
    if (k + 1 == end || time <= times[k])
        return values[k];
    float span = times[k + 1] - times[k];
    float f = span > 0.0f ? (time - times[k]) / span : 0.0f;
    return blend(values[k], values[k + 1], f);
}

// Lays per-track keys out flat: track i's keys are [start[i], start[i + 1]).
template <typename Track, typename Value>
void FlattenKeys(const std::vector<Track>& tracks, std::vector<uint32_t>& start, std::vector<float>& times,
                 std::vector<Value>& values)
{
    start.push_back(0);
    for (const Track& track : tracks) {
        size_t keys = std::min(track.times.size(), track.values.size());
        times.insert(times.end(), track.times.begin(), track.times.begin() + static_cast<long>(keys));
        values.insert(values.end(), track.values.begin(), track.values.begin() + static_cast<long>(keys));
        start.push_back(static_cast<uint32_t>(times.size()));
    }
}

// The mapping that drives each bone of B (-1 for none); mappings naming bones out of range are
// left out.
std::vector<int32_t> MappingOfBones(const std::vector<SkeletonMapper::SimpleMapping>& mappings, int32_t boneCountA,
                                    int32_t boneCountB)
{
    std::vector<int32_t> mappingOf(boneCountB, -1);
    for (size_t m = 0; m < mappings.size(); ++m) {
        const SkeletonMapper::SimpleMapping& mapping = mappings[m];
        if (mapping.boneA >= 0 && mapping.boneA < boneCountA && mapping.boneB >= 0 && mapping.boneB < boneCountB)
            mappingOf[mapping.boneB] = static_cast<int32_t>(m);
    }
    return mappingOf;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// AnimationData

bool AnimationData::IsValid() const
{
    if (!Finite(duration) || duration < 0.0f || trackCount < 0 || floatTrackCount < 0 ||
        trackCount > kMaxTracks || floatTrackCount > kMaxTracks || frameCount < 0)
        return false;
    uint64_t frames = static_cast<uint64_t>(frameCount);
    switch (kind) {
    case AnimationKind::Raw:
        return frameCount >= 1 && transforms.size() == frames * static_cast<uint64_t>(trackCount) &&
               floats.size() == frames * static_cast<uint64_t>(floatTrackCount);
    case AnimationKind::SparseKeys:
        return ValidKeyRanges(keyStart, keyTimes, keyValues.size(), trackCount) &&
               ValidKeyRanges(floatKeyStart, floatKeyTimes, floatKeyValues.size(), floatTrackCount);
    case AnimationKind::Quantised:
    case AnimationKind::QuantisedDelta: {
        size_t channels = static_cast<size_t>(ChannelCount());
        if (frameCount < 1 || channelBase.size() != channels || channelScale.size() != channels ||
            dynamicChannels.size() > channels ||
            quantised.size() != frames * static_cast<uint64_t>(dynamicChannels.size()))
            return false;
        for (size_t i = 0; i < dynamicChannels.size(); ++i) {
            if (dynamicChannels[i] >= channels || (i > 0 && dynamicChannels[i] <= dynamicChannels[i - 1]))
                return false;
        }
        return true;
    }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Animation

bool Animation::FromData(AnimationData data, Animation* out)
{
    if (!data.IsValid())
        return false;
    Animation animation;
    animation.m_data = std::move(data);
    *out = std::move(animation);
    return true;
}

Animation Animation::MakeRaw(float duration, int32_t frameCount, int32_t trackCount,
                             int32_t floatTrackCount, std::vector<QsTransform> transforms,
                             std::vector<float> floats)
{
    Animation animation;
    AnimationData& d = animation.m_data;
    d.kind = AnimationKind::Raw;
    d.duration = duration;
    d.frameCount = frameCount;
    d.trackCount = trackCount;
    d.floatTrackCount = floatTrackCount;
    d.transforms = std::move(transforms);
    d.floats = std::move(floats);
    d.floats.resize(static_cast<size_t>(frameCount) * static_cast<size_t>(floatTrackCount), 0.0f);
    return animation;
}

Animation Animation::MakeSparse(float duration, const std::vector<SparseTrack>& tracks,
                                const std::vector<SparseFloatTrack>& floatTracks)
{
    Animation animation;
    AnimationData& d = animation.m_data;
    d.kind = AnimationKind::SparseKeys;
    d.duration = duration;
    d.trackCount = static_cast<int32_t>(tracks.size());
    d.floatTrackCount = static_cast<int32_t>(floatTracks.size());
    FlattenKeys(tracks, d.keyStart, d.keyTimes, d.keyValues);
    FlattenKeys(floatTracks, d.floatKeyStart, d.floatKeyTimes, d.floatKeyValues);
    return animation;
}

namespace {

// Kinds 4 and 5 from per-frame channel values (frames x channels).
void QuantiseChannels(const std::vector<float>& values, int32_t frames, int32_t channels, AnimationData& d)
{
    d.channelBase.assign(channels, 0.0f);
    d.channelScale.assign(channels, 0.0f);
    d.dynamicChannels.clear();
    for (int32_t c = 0; c < channels; ++c) {
        float low = values[c];
        float high = values[c];
        for (int32_t f = 1; f < frames; ++f) {
            low = std::min(low, values[static_cast<size_t>(f) * channels + c]);
            high = std::max(high, values[static_cast<size_t>(f) * channels + c]);
        }
        d.channelBase[c] = low;
        if (high > low) {
            d.channelScale[c] = (high - low) / 65535.0f;
            d.dynamicChannels.push_back(static_cast<uint32_t>(c));
        }
    }
    size_t dynamic = d.dynamicChannels.size();
    d.quantised.assign(static_cast<size_t>(frames) * dynamic, 0);
    for (int32_t f = 0; f < frames; ++f) {
        for (size_t i = 0; i < dynamic; ++i) {
            uint32_t c = d.dynamicChannels[i];
            float v = values[static_cast<size_t>(f) * channels + c];
            float q = std::round((v - d.channelBase[c]) / d.channelScale[c]);
            d.quantised[static_cast<size_t>(f) * dynamic + i] = static_cast<uint16_t>(std::clamp(q, 0.0f, 65535.0f));
        }
    }
}

Animation QuantiseWith(const Animation& raw, AnimationKind kind, const std::vector<QsTransform>* reference)
{
    const AnimationData& in = raw.Data();
    AnimationData d;
    d.kind = kind;
    d.duration = in.duration;
    d.frameCount = in.frameCount;
    d.trackCount = in.trackCount;
    d.floatTrackCount = in.floatTrackCount;
    d.extractedMotion = in.extractedMotion;
    int32_t channels = d.ChannelCount();
    std::vector<float> values(static_cast<size_t>(in.frameCount) * channels);
    std::vector<Quat> previous(in.trackCount);
    for (int32_t f = 0; f < in.frameCount; ++f) {
        float* row = values.data() + static_cast<size_t>(f) * channels;
        for (int32_t t = 0; t < in.trackCount; ++t) {
            QsTransform value = in.transforms[static_cast<size_t>(f) * in.trackCount + t];
            if (reference != nullptr) {
                QsTransform ref = t < static_cast<int32_t>(reference->size()) ? (*reference)[t] : QsTransform();
                value.translation = value.translation - ref.translation;
                value.rotation = ref.rotation.Conjugate() * value.rotation;
                value.scale = value.scale - ref.scale;
            }
            // Keep each track's rotations on one hemisphere so that ranges stay small.
            if (f > 0 && value.rotation.Dot(previous[t]) < 0.0f)
                value.rotation = {-value.rotation.x, -value.rotation.y, -value.rotation.z, -value.rotation.w};
            previous[t] = value.rotation;
            ToChannels(value, row + t * AnimationData::kChannelsPerTrack);
        }
        for (int32_t s = 0; s < in.floatTrackCount; ++s)
            row[in.trackCount * AnimationData::kChannelsPerTrack + s] =
                in.floats[static_cast<size_t>(f) * in.floatTrackCount + s];
    }
    QuantiseChannels(values, in.frameCount, channels, d);
    Animation out;
    Animation::FromData(std::move(d), &out);
    return out;
}

}  // namespace

Animation Animation::Quantise(const Animation& raw)
{
    return QuantiseWith(raw, AnimationKind::Quantised, nullptr);
}

Animation Animation::QuantiseDeltas(const Animation& raw, const std::vector<QsTransform>& reference)
{
    return QuantiseWith(raw, AnimationKind::QuantisedDelta, &reference);
}

void Animation::FrameAndFraction(float time, int32_t* frame, float* fraction) const
{
    int32_t frames = m_data.frameCount;
    float duration = m_data.duration;
    if (frames < 2 || !(duration > 0.0f)) {
        *frame = 0;
        *fraction = 0.0f;
        return;
    }
    float t = std::isfinite(time) ? std::clamp(time, 0.0f, duration) : 0.0f;
    float dt = duration / static_cast<float>(frames - 1);
    float x = t / dt;
    // A duration too short for its frame count gives a step of 0: x is then NaN or infinite.
    if (!(x >= 0.0f))
        x = 0.0f;
    // At or past the last frame (compared in float: a count near 2^31 rounds up to it).
    if (x >= static_cast<float>(frames - 1)) {
        *frame = frames - 2;
        *fraction = 1.0f;
        return;
    }
    int32_t k = static_cast<int32_t>(std::floor(x));
    float f = x - static_cast<float>(k);
    // A time on a frame lands on it exactly even when the division comes out a hair short.
    if (f > 1.0f - kFractionSnap) {
        ++k;
        f = 0.0f;
    } else if (f < kFractionSnap) {
        f = 0.0f;
    }
    if (k >= frames - 1) {
        k = frames - 2;
        f = 1.0f;
    }
    *frame = k;
    *fraction = f;
}

void Animation::DecodeFrame(int32_t frame, float* channels) const
{
    const AnimationData& d = m_data;
    int32_t count = d.ChannelCount();
    for (int32_t c = 0; c < count; ++c)
        channels[c] = d.channelBase[c];
    size_t dynamic = d.dynamicChannels.size();
    const uint16_t* row = d.quantised.data() + static_cast<size_t>(frame) * dynamic;
    for (size_t i = 0; i < dynamic; ++i) {
        uint32_t c = d.dynamicChannels[i];
        channels[c] = d.channelBase[c] + static_cast<float>(row[i]) * d.channelScale[c];
    }
}

bool Animation::SampleTracks(float time, QsTransform* tracks, float* floats) const
{
    const AnimationData& d = m_data;
    if (d.kind == AnimationKind::QuantisedDelta && m_preparedFor == nullptr)
        return false;
    if (d.kind == AnimationKind::SparseKeys) {
        float t = std::isfinite(time) ? std::clamp(time, 0.0f, d.duration) : 0.0f;
        for (int32_t i = 0; i < d.trackCount; ++i)
            tracks[i] = SampleKeys(d.keyTimes, d.keyValues, d.keyStart[i], d.keyStart[i + 1], t,
                                   QsTransform::Identity(), QsTransform::Interpolate);
        if (floats != nullptr) {
            for (int32_t i = 0; i < d.floatTrackCount; ++i)
                floats[i] = SampleKeys(d.floatKeyTimes, d.floatKeyValues, d.floatKeyStart[i],
                                       d.floatKeyStart[i + 1], t, 0.0f,
                                       [](float a, float b, float f) { return a + (b - a) * f; });
        }
        return true;
    }
    int32_t k = 0;
    float f = 0.0f;
    FrameAndFraction(time, &k, &f);
    int32_t next = std::min(k + 1, d.frameCount - 1);
    if (d.kind == AnimationKind::Raw) {
        const QsTransform* a = d.transforms.data() + static_cast<size_t>(k) * d.trackCount;
        const QsTransform* b = d.transforms.data() + static_cast<size_t>(next) * d.trackCount;
        for (int32_t i = 0; i < d.trackCount; ++i)
            tracks[i] = f == 0.0f ? a[i] : f == 1.0f ? b[i] : QsTransform::Interpolate(a[i], b[i], f);
        if (floats != nullptr) {
            const float* fa = d.floats.data() + static_cast<size_t>(k) * d.floatTrackCount;
            const float* fb = d.floats.data() + static_cast<size_t>(next) * d.floatTrackCount;
            for (int32_t i = 0; i < d.floatTrackCount; ++i)
                floats[i] = fa[i] + (fb[i] - fa[i]) * f;
        }
        return true;
    }
    int32_t channels = d.ChannelCount();
    std::vector<float> a(channels);
    std::vector<float> b(channels);
    DecodeFrame(k, a.data());
    DecodeFrame(next, b.data());
    for (int32_t i = 0; i < d.trackCount; ++i) {
        QsTransform ta = FromChannels(a.data() + i * AnimationData::kChannelsPerTrack);
        QsTransform tb = FromChannels(b.data() + i * AnimationData::kChannelsPerTrack);
        QsTransform value = f == 0.0f ? ta : f == 1.0f ? tb : QsTransform::Interpolate(ta, tb, f);
        if (d.kind == AnimationKind::QuantisedDelta) {
            const QsTransform& ref = m_reference[i];
            value.translation = ref.translation + value.translation;
            value.rotation = (ref.rotation * value.rotation).Normalized();
            value.scale = ref.scale + value.scale;
        }
        tracks[i] = value;
    }
    if (floats != nullptr) {
        int32_t first = d.trackCount * AnimationData::kChannelsPerTrack;
        for (int32_t i = 0; i < d.floatTrackCount; ++i)
            floats[i] = a[first + i] + (b[first + i] - a[first + i]) * f;
    }
    return true;
}

bool Animation::Prepare(const Skeleton& skeleton, int32_t mode, const AnimationBinding* binding)
{
    if (m_data.kind == AnimationKind::QuantisedDelta) {
        if (mode != 1)
            return false;
        m_reference.assign(m_data.trackCount, QsTransform::Identity());
        for (int32_t t = 0; t < m_data.trackCount; ++t) {
            int32_t bone = t;
            if (binding != nullptr)
                bone = t < static_cast<int32_t>(binding->trackToBone.size()) ? binding->trackToBone[t] : -1;
            if (bone >= 0 && bone < skeleton.BoneCount())
                m_reference[t] = skeleton.ReferencePose()[bone];
        }
    }
    m_preparedFor = &skeleton;
    return true;
}

// ---------------------------------------------------------------------------------------------
// AnimationBinding

int32_t AnimationBinding::SampleInto(float time, QsTransform* bones, int32_t boneCount, float* slots,
                                     int32_t slotCount, uint8_t* written) const
{
    if (animation == nullptr)
        return -1;
    std::vector<QsTransform> tracks(animation->TrackCount());
    std::vector<float> floats(animation->FloatTrackCount());
    if (!animation->SampleTracks(time, tracks.data(), floats.data()))
        return -1;
    int32_t count = 0;
    for (int32_t i = 0; i < animation->TrackCount(); ++i) {
        int32_t bone = i < static_cast<int32_t>(trackToBone.size()) ? trackToBone[i] : -1;
        if (bone < 0 || bone >= boneCount)
            continue;
        bones[bone] = tracks[i];
        if (written != nullptr)
            written[bone] = 1;
        ++count;
    }
    for (int32_t i = 0; slots != nullptr && i < animation->FloatTrackCount(); ++i) {
        int32_t slot = i < static_cast<int32_t>(floatTrackToSlot.size()) ? floatTrackToSlot[i] : -1;
        if (slot >= 0 && slot < slotCount)
            slots[slot] = floats[i];
    }
    return count;
}

// ---------------------------------------------------------------------------------------------
// SkeletonMapper

void SkeletonMapper::MapModel(const QsTransform* modelA, int32_t boneCountA, Pose& poseB) const
{
    using namespace pose_flags;
    int32_t bones = poseB.BoneCount();
    std::vector<int32_t> mappingOf = MappingOfBones(mappings, boneCountA, bones);
    poseB.SyncLocalSpace();
    const int16_t* parents = poseB.GetSkeleton().Parents();
    QsTransform* local = poseB.m_local.data;
    QsTransform* model = poseB.m_model.data;
    uint32_t* flags = poseB.m_flags.data;
    for (int32_t b = 0; b < bones; ++b) {
        if (mappingOf[b] >= 0) {
            const SimpleMapping& mapping = mappings[mappingOf[b]];
            model[b] = QsTransform::Mul(modelA[mapping.boneA], mapping.aFromB);
            flags[b] = kLocalDirty;
        } else {
            int16_t parent = parents[b];
            model[b] = parent < 0 ? local[b] : QsTransform::Mul(model[parent], local[b]);
            flags[b] = 0;
        }
    }
}

void SkeletonMapper::MapLocal(const QsTransform* localA, int32_t boneCountA, Pose& poseB) const
{
    int32_t bones = poseB.BoneCount();
    std::vector<int32_t> mappingOf = MappingOfBones(mappings, boneCountA, bones);
    const int16_t* parents = poseB.GetSkeleton().Parents();
    QsTransform* local = poseB.AccessLocalSpace();
    for (int32_t b = 0; b < bones; ++b) {
        if (mappingOf[b] < 0)
            continue;
        const SimpleMapping& mapping = mappings[mappingOf[b]];
        QsTransform value = QsTransform::Mul(localA[mapping.boneA], mapping.aFromB);
        int16_t parent = parents[b];
        if (parent >= 0 && mappingOf[parent] >= 0)
            value = QsTransform::MulInverse(mappings[mappingOf[parent]].aFromB, value);
        local[b] = value;
    }
}

SkeletonMapper SkeletonMapper::Inverse() const
{
    SkeletonMapper inverse;
    inverse.skeletonA = skeletonB;
    inverse.skeletonB = skeletonA;
    for (const SimpleMapping& mapping : mappings)
        inverse.mappings.push_back(SimpleMapping{mapping.boneB, mapping.boneA, mapping.aFromB.Inverse()});
    return inverse;
}

}  // namespace kit
