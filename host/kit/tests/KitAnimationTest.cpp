#include "host/kit/kit_anim.h"
#include "host/kit/tests/KitTestSkeletons.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <gtest/gtest.h>

namespace kit {
namespace {

using namespace kit::testing;

constexpr int kFrames = 11;
constexpr int kTracks = 4;
constexpr float kDuration = 2.0f;

// Smooth curves per track; track 3 never moves (its channels are constant).
Animation SourceAnimation()
{
    std::vector<QsTransform> transforms;
    std::vector<float> floats;
    for (int f = 0; f < kFrames; ++f) {
        float t = static_cast<float>(f) / (kFrames - 1);
        for (int k = 0; k < kTracks; ++k) {
            if (k == 3) {
                transforms.push_back(QsTransform::Make({0.5f, 0.25f, 0}, Quat::FromEuler(0.1f, 0, 0)));
                continue;
            }
            float a = t * (1.0f + k);
            transforms.push_back(QsTransform::Make({std::sin(a), 0.3f * k, std::cos(a) * 2.0f},
                                                   Quat::FromEuler(a, 0.5f * a, -0.2f * k),
                                                   {1.0f + 0.1f * t, 1, 1}));
        }
        floats.push_back(t * t);
        floats.push_back(-t);
    }
    Animation animation = Animation::MakeRaw(kDuration, kFrames, kTracks, 2, transforms, floats);
    animation.SetExtractedMotion({1.5f, 0, 3.0f, 0.25f});
    return animation;
}

const QsTransform& SourceAt(const Animation& raw, int frame, int track)
{
    return raw.Data().transforms[static_cast<size_t>(frame) * kTracks + track];
}

float FrameTime(int frame)
{
    return kDuration * static_cast<float>(frame) / (kFrames - 1);
}

TEST(AnimationTest, FrameAndFraction)
{
    Animation raw = SourceAnimation();
    int32_t k;
    float f;
    raw.FrameAndFraction(0.5f, &k, &f);  // dt = 0.2
    EXPECT_EQ(k, 2);
    EXPECT_NEAR(f, 0.5f, 1e-5f);
    raw.FrameAndFraction(FrameTime(7), &k, &f);
    EXPECT_EQ(k, 7);
    EXPECT_EQ(f, 0.0f);
    raw.FrameAndFraction(kDuration, &k, &f);
    EXPECT_EQ(k, kFrames - 2);
    EXPECT_EQ(f, 1.0f);
    raw.FrameAndFraction(-3.0f, &k, &f);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(f, 0.0f);
    Animation single = Animation::MakeRaw(1.0f, 1, 1, 0, {QsTransform()});
    single.FrameAndFraction(0.7f, &k, &f);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(f, 0.0f);
    // A duration so short that a frame's step rounds to 0 still lands on a frame.
    const float tiny = std::numeric_limits<float>::denorm_min();
    Animation squeezed = Animation::MakeRaw(tiny, 3, 1, 0, {QsTransform(), QsTransform(), QsTransform()});
    for (float time : {0.0f, tiny}) {
        squeezed.FrameAndFraction(time, &k, &f);
        EXPECT_TRUE(k >= 0 && k <= 1) << time;
        EXPECT_TRUE(f >= 0.0f && f <= 1.0f) << time;
    }
}

TEST(AnimationTest, RawFramesExactlyAtFramesAndBlendedBetween)
{
    Animation raw = SourceAnimation();
    QsTransform out[kTracks];
    float floats[2];
    for (int f = 0; f < kFrames; ++f) {
        ASSERT_TRUE(raw.SampleTracks(FrameTime(f), out, floats));
        for (int k = 0; k < kTracks; ++k)
            EXPECT_EQ(std::memcmp(&out[k], &SourceAt(raw, f, k), sizeof(QsTransform)), 0) << f << " " << k;
    }
    ASSERT_TRUE(raw.SampleTracks(0.5f, out, floats));
    QsTransform expected = QsTransform::Interpolate(SourceAt(raw, 2, 1), SourceAt(raw, 3, 1), 0.5f);
    EXPECT_LT(Distance(out[1], expected), 1e-5f);
    EXPECT_NEAR(floats[1], -0.25f, 1e-5f);
    EXPECT_EQ(raw.ExtractedMotion().w, 0.25f);
}

TEST(AnimationTest, SparseKeysExactlyAtKeysAndHeldOutsideThem)
{
    Animation raw = SourceAnimation();
    std::vector<Animation::SparseTrack> tracks(2);
    // Track 0 keyed on every other frame, track 1 on frames 3 and 8 only.
    for (int f = 0; f < kFrames; f += 2) {
        tracks[0].times.push_back(FrameTime(f));
        tracks[0].values.push_back(SourceAt(raw, f, 0));
    }
    for (int f : {3, 8}) {
        tracks[1].times.push_back(FrameTime(f));
        tracks[1].values.push_back(SourceAt(raw, f, 1));
    }
    Animation sparse = Animation::MakeSparse(kDuration, tracks, {{{0.0f, 1.0f}, {2.0f, 4.0f}}});
    ASSERT_TRUE(sparse.Data().IsValid());
    QsTransform out[2];
    float value;
    for (size_t i = 0; i < tracks[0].times.size(); ++i) {
        ASSERT_TRUE(sparse.SampleTracks(tracks[0].times[i], out, &value));
        EXPECT_EQ(std::memcmp(&out[0], &tracks[0].values[i], sizeof(QsTransform)), 0);
    }
    sparse.SampleTracks(0.0f, out, &value);  // before the first key of track 1
    EXPECT_EQ(std::memcmp(&out[1], &SourceAt(raw, 3, 1), sizeof(QsTransform)), 0);
    EXPECT_EQ(value, 2.0f);
    sparse.SampleTracks(kDuration, out, &value);  // after its last
    EXPECT_EQ(std::memcmp(&out[1], &SourceAt(raw, 8, 1), sizeof(QsTransform)), 0);
    sparse.SampleTracks(0.5f, out, &value);
    EXPECT_NEAR(value, 3.0f, 1e-6f);
    EXPECT_LT(Distance(out[0], QsTransform::Interpolate(SourceAt(raw, 2, 0), SourceAt(raw, 4, 0), 0.25f)), 1e-5f);
}

// The largest quantisation step over a track's channels.
float Step(const Animation& quantised)
{
    float step = 0.0f;
    for (float scale : quantised.Data().channelScale)
        step = std::max(step, scale);
    return step;
}

TEST(AnimationTest, QuantisedFramesMatchTheSourceWithinTheirStepAndDropConstantChannels)
{
    Animation raw = SourceAnimation();
    Animation quantised = Animation::Quantise(raw);
    ASSERT_EQ(quantised.Kind(), AnimationKind::Quantised);
    ASSERT_TRUE(quantised.Data().IsValid());
    for (uint32_t c : quantised.Data().dynamicChannels)
        EXPECT_TRUE(c < 30 || c >= 40) << "track 3 is constant";
    // Translation y of every track is constant too.
    for (uint32_t c : quantised.Data().dynamicChannels)
        EXPECT_TRUE(c >= 40 || c % 10 != 1) << c;
    float tolerance = Step(quantised) * 2.0f;
    QsTransform out[kTracks];
    float floats[2];
    for (int f = 0; f < kFrames; ++f) {
        ASSERT_TRUE(quantised.SampleTracks(FrameTime(f), out, floats));
        for (int k = 0; k < kTracks; ++k)
            EXPECT_LT(Distance(out[k], SourceAt(raw, f, k)), tolerance) << f << " " << k;
        EXPECT_NEAR(floats[0], raw.Data().floats[f * 2], tolerance);
    }
    EXPECT_EQ(std::memcmp(&out[3].translation, &SourceAt(raw, 0, 3).translation, sizeof(Vec4)), 0);
    EXPECT_EQ(quantised.ExtractedMotion().x, 1.5f);
}

TEST(AnimationTest, QuantisedDeltasNeedPreparingWithModeOne)
{
    std::mt19937 rng(4);
    Skeleton skeleton = RandomSkeleton(rng, 6);
    Animation raw = SourceAnimation();
    AnimationBinding binding;
    binding.trackToBone = {5, 2, 0, 1};
    std::vector<QsTransform> reference;
    for (int16_t bone : binding.trackToBone)
        reference.push_back(skeleton.ReferencePose()[bone]);
    Animation delta = Animation::QuantiseDeltas(raw, reference);
    ASSERT_EQ(delta.Kind(), AnimationKind::QuantisedDelta);

    QsTransform out[kTracks];
    out[0].translation.x = 77.0f;
    EXPECT_FALSE(delta.SampleTracks(0.0f, out, nullptr));
    EXPECT_EQ(out[0].translation.x, 77.0f);
    EXPECT_FALSE(delta.Prepare(skeleton, 0, &binding));
    EXPECT_EQ(delta.PreparedFor(), nullptr);
    ASSERT_TRUE(delta.Prepare(skeleton, 1, &binding));
    EXPECT_EQ(delta.PreparedFor(), &skeleton);
    float tolerance = Step(delta) * 3.0f;
    for (int f = 0; f < kFrames; ++f) {
        ASSERT_TRUE(delta.SampleTracks(FrameTime(f), out, nullptr));
        for (int k = 0; k < kTracks; ++k)
            EXPECT_LT(Distance(out[k], SourceAt(raw, f, k)), tolerance) << f << " " << k;
    }
    // Other kinds take any mode.
    EXPECT_TRUE(raw.Prepare(skeleton, 0));
}

TEST(AnimationTest, InvalidDataIsRefused)
{
    AnimationData data = SourceAnimation().Data();
    data.transforms.pop_back();
    Animation out;
    EXPECT_FALSE(Animation::FromData(data, &out));
    AnimationData sparse = Animation::MakeSparse(1.0f, {{{0.5f, 0.2f}, {QsTransform(), QsTransform()}}}).Data();
    EXPECT_FALSE(sparse.IsValid());  // keys out of order
    AnimationData quantised = Animation::Quantise(SourceAnimation()).Data();
    quantised.dynamicChannels.back() = 999;
    EXPECT_FALSE(quantised.IsValid());
}

TEST(AnimationBindingTest, TracksNamingBonesBeyondTheSkeletonAreSkipped)
{
    Animation raw = SourceAnimation();
    AnimationBinding binding;
    binding.animation = &raw;
    binding.trackToBone = {1, 7, -1, 0};
    binding.floatTrackToSlot = {2, 0};
    binding.blendHint = BlendHint::Additive;
    QsTransform bones[3];
    float slots[2] = {5.0f, 5.0f};
    uint8_t written[3] = {};
    EXPECT_EQ(binding.SampleInto(FrameTime(4), bones, 3, slots, 2, written), 2);
    EXPECT_EQ(std::memcmp(&bones[1], &SourceAt(raw, 4, 0), sizeof(QsTransform)), 0);
    EXPECT_EQ(std::memcmp(&bones[0], &SourceAt(raw, 4, 3), sizeof(QsTransform)), 0);
    EXPECT_EQ(written[0], 1);
    EXPECT_EQ(written[2], 0);
    EXPECT_EQ(slots[1], 5.0f);  // slot 2 is beyond the two slots
    EXPECT_NEAR(slots[0], -0.4f, 1e-6f);
    binding.animation = nullptr;
    EXPECT_EQ(binding.SampleInto(0.0f, bones, 3, slots, 2), -1);
}

TEST(SkeletonMapperTest, ModelAndLocalRoundTrips)
{
    std::mt19937 rng(21);
    Skeleton a = RandomSkeleton(rng, 12);
    // B: the same tree with other reference transforms and one extra leaf that is unmapped.
    std::vector<std::string> names;
    std::vector<int16_t> parents;
    std::vector<QsTransform> reference;
    for (int i = 0; i < 12; ++i) {
        names.push_back(a.BoneName(i));
        parents.push_back(a.Parent(i));
        reference.push_back(RandomTransform(rng));
    }
    names.push_back("extra");
    parents.push_back(4);
    reference.push_back(RandomTransform(rng));
    Skeleton b = Skeleton::Make("b", names, parents, reference);

    SkeletonMapper mapper;
    for (int i = 0; i < 12; ++i)
        mapper.mappings.push_back({int16_t(i), int16_t(i), RandomTransform(rng)});
    mapper.mappings.push_back({int16_t(40), int16_t(3), QsTransform()});  // out of range: skipped

    Pose poseA(a);
    for (int i = 0; i < 12; ++i)
        poseA.AccessBoneLocalSpace(i) = RandomTransform(rng);
    const QsTransform* modelA = poseA.SyncedModelSpace();

    Pose poseB(b);
    QsTransform extraLocal = poseB.BoneLocalSpace(12);
    mapper.MapModel(modelA, 12, poseB);
    EXPECT_TRUE(poseB.IsConsistent(1e-4f));
    EXPECT_LT(Distance(poseB.BoneLocalSpace(12), extraLocal), 1e-5f);  // unmapped keeps its local
    for (int i = 0; i < 12; ++i)
        EXPECT_LT(Distance(poseB.BoneModelSpace(i), QsTransform::Mul(modelA[i], mapper.mappings[i].aFromB)), 1e-5f);

    Pose back(a);
    mapper.Inverse().MapModel(poseB.SyncedModelSpace(), 13, back);
    const QsTransform* modelBack = back.SyncedModelSpace();
    for (int i = 0; i < 12; ++i)
        EXPECT_LT(Distance(modelBack[i], modelA[i]), 1e-5f) << i;

    // Local mapping agrees with the model mapping when the trees match.
    Pose viaLocal(b);
    mapper.MapLocal(poseA.SyncedLocalSpace(), 12, viaLocal);
    for (int i = 0; i < 12; ++i)
        EXPECT_LT(Distance(viaLocal.BoneModelSpace(i), poseB.BoneModelSpace(i)), 1e-4f) << i;
    Pose localBack(a);
    mapper.Inverse().MapLocal(viaLocal.SyncedLocalSpace(), 13, localBack);
    for (int i = 0; i < 12; ++i)
        EXPECT_LT(Distance(localBack.BoneLocalSpace(i), poseA.BoneLocalSpace(i)), 1e-5f) << i;
}

}  // namespace
}  // namespace kit
