#include "host/kit/kit_container.h"
#include "host/kit/tests/KitTestSkeletons.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace kit {
namespace {

using namespace kit::testing;

ShapeData MakeBoxData()
{
    ShapeData shape;
    shape.kind = ShapeKind::Box;
    shape.halfExtents = {0.5f, 1.0f, 2.0f};
    shape.radius = 0.05f;
    return shape;
}

ShapeData MakeHullData()
{
    ShapeData shape;
    shape.kind = ShapeKind::ConvexHull;
    shape.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    shape.radius = 0.01f;
    return shape;
}

ShapeData MakeMeshData()
{
    ShapeData shape;
    shape.kind = ShapeKind::Mesh;
    shape.points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    shape.indices = {0, 1, 2, 2, 1, 3};
    return shape;
}

ShapeData MakeCapsuleData()
{
    ShapeData shape;
    shape.kind = ShapeKind::Capsule;
    shape.a = {0, 0, 0};
    shape.b = {0, 0.4f, 0};
    shape.radius = 0.1f;
    return shape;
}

CompoundShape MakeCompound()
{
    CompoundShape compound;
    std::mt19937 rng(2);
    ShapeData sphere;
    sphere.kind = ShapeKind::Sphere;
    sphere.radius = 0.75f;
    for (const ShapeData& shape : {MakeBoxData(), sphere, MakeCapsuleData(), MakeHullData(), MakeMeshData()})
        compound.children.push_back(
            {shape, RandomTransform(rng), (uint64_t{0xABCD} << 32) | compound.children.size() * 50});
    return compound;
}

RagdollData MakeRagdoll()
{
    RagdollData ragdoll;
    ragdoll.bodies.push_back({0, MakeCapsuleData(), 10.0f, QsTransform::Make({0, 0.1f, 0}, {})});
    ragdoll.bodies.push_back({3, MakeCapsuleData(), 4.5f, QsTransform()});
    RagdollJointData joint;
    joint.parent = 0;
    joint.child = 1;
    joint.childFrame = QsTransform::Make({0, -0.2f, 0}, Quat::FromEuler(0, 0, 0.3f));
    joint.twistMin = -0.2f;
    joint.twistMax = 0.3f;
    joint.planeMin = -0.5f;
    joint.planeMax = 0.4f;
    joint.cone = 0.8f;
    ragdoll.joints.push_back(joint);
    return ragdoll;
}

Animation MakeRawAnimation(int tracks)
{
    std::mt19937 rng(9);
    std::vector<QsTransform> transforms;
    for (int i = 0; i < 5 * tracks; ++i)
        transforms.push_back(RandomTransform(rng));
    Animation raw = Animation::MakeRaw(1.0f, 5, tracks, 1, transforms, {0, 0.25f, 0.5f, 0.75f, 1});
    raw.SetExtractedMotion({1, 2, 3, 0.5f});
    return raw;
}

void ExpectSameShape(const ShapeData& a, const ShapeData& b)
{
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.radius, b.radius);
    EXPECT_EQ(std::memcmp(&a.halfExtents, &b.halfExtents, 12), 0);
    EXPECT_EQ(std::memcmp(&a.a, &b.a, 12), 0);
    EXPECT_EQ(std::memcmp(&a.b, &b.b, 12), 0);
    ASSERT_EQ(a.points.size(), b.points.size());
    for (size_t i = 0; i < a.points.size(); ++i)
        EXPECT_EQ(std::memcmp(&a.points[i], &b.points[i], 12), 0);
    EXPECT_EQ(a.indices, b.indices);
}

bool SameTransform(const QsTransform& a, const QsTransform& b)
{
    return std::memcmp(&a, &b, sizeof(QsTransform)) == 0;
}

TEST(ContainerTest, EveryObjectKindRoundTripsInFileOrder)
{
    std::mt19937 rng(3);
    Skeleton skeleton = Skeleton::Make("hero", {"root", "hip", "leg", "foot"}, {-1, 0, 1, 2},
                                       {RandomTransform(rng), RandomTransform(rng), RandomTransform(rng),
                                        RandomTransform(rng)},
                                       {"blink", "jaw"}, {0.0f, 0.5f}, {1, 0, 0, 0});
    AnimationBinding binding;
    binding.skeletonName = "hero";
    binding.trackToBone = {0, 2, -1};
    binding.floatTrackToSlot = {1};
    binding.blendHint = BlendHint::Additive;
    Animation raw = MakeRawAnimation(3);
    std::vector<QsTransform> reference(3);
    Animation animations[] = {raw, Animation::MakeSparse(1.0f, {{{0.0f, 0.5f}, {RandomTransform(rng), RandomTransform(rng)}}},
                                                         {{{0.25f}, {3.0f}}}),
                              Animation::Quantise(raw), Animation::QuantiseDeltas(raw, reference)};
    SkeletonMapper mapper;
    mapper.skeletonA = "hero";
    mapper.skeletonB = "ragdoll";
    mapper.mappings = {{0, 0, RandomTransform(rng)}, {3, 1, QsTransform()}};
    CompoundShape compound = MakeCompound();
    RagdollData ragdoll = MakeRagdoll();

    ContainerWriter writer;
    writer.Add(compound);
    writer.Add(skeleton);
    writer.Add(binding);
    for (const Animation& animation : animations)
        writer.Add(animation);
    writer.Add(ragdoll);
    writer.Add(mapper);
    writer.Add(mapper.Inverse());
    std::vector<uint8_t> bytes = writer.Finish();

    Container container;
    ASSERT_EQ(container.Load(bytes.data(), bytes.size()), ContainerResult::Ok);
    EXPECT_TRUE(container.IsInPlace());  // a vector's storage is 16-byte aligned
    ASSERT_EQ(container.ObjectCount(), 10);
    EXPECT_EQ(container.KindAt(0), ObjectKind::CompoundShape);
    EXPECT_EQ(container.KindAt(9), ObjectKind::SkeletonMapper);
    EXPECT_EQ(container.KindAt(10), ObjectKind::None);

    CompoundShape compoundBack = container.First<CompoundShapeDef>().Get();
    ASSERT_EQ(compoundBack.children.size(), compound.children.size());
    for (size_t i = 0; i < compound.children.size(); ++i) {
        ExpectSameShape(compoundBack.children[i].shape, compound.children[i].shape);
        EXPECT_TRUE(SameTransform(compoundBack.children[i].transform, compound.children[i].transform));
        EXPECT_EQ(compoundBack.children[i].userData, compound.children[i].userData);
    }
    EXPECT_EQ(compoundBack.children[4].FilterSlot(), 200u);

    SkeletonDef skeletonDef = container.First<SkeletonDef>();
    EXPECT_EQ(skeletonDef.Name(), "hero");
    EXPECT_EQ(skeletonDef.BoneCount(), 4);
    Skeleton skeletonBack = skeletonDef.Get();
    EXPECT_STREQ(skeletonBack.BoneName(3), "foot");
    EXPECT_EQ(skeletonBack.Parent(3), 2);
    EXPECT_TRUE(skeletonBack.LocksTranslation(0));
    EXPECT_STREQ(skeletonBack.FloatSlotName(1), "jaw");
    EXPECT_EQ(skeletonBack.ReferenceFloat(1), 0.5f);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(SameTransform(skeletonBack.ReferencePose()[i], skeleton.ReferencePose()[i]));
    EXPECT_FALSE(container.Next(skeletonDef));

    AnimationBinding bindingBack = container.First<BindingDef>().Get();
    EXPECT_EQ(bindingBack.skeletonName, "hero");
    EXPECT_EQ(bindingBack.trackToBone, binding.trackToBone);
    EXPECT_EQ(bindingBack.floatTrackToSlot, binding.floatTrackToSlot);
    EXPECT_EQ(bindingBack.blendHint, BlendHint::Additive);

    int index = 0;
    for (AnimationDef def = container.First<AnimationDef>(); def; def = container.Next(def), ++index) {
        ASSERT_LT(index, 4);
        const AnimationData& expected = animations[index].Data();
        EXPECT_EQ(def.Kind(), expected.kind);
        Animation back;
        ASSERT_TRUE(def.Get(&back));
        const AnimationData& got = back.Data();
        EXPECT_EQ(got.duration, expected.duration);
        EXPECT_EQ(got.frameCount, expected.frameCount);
        EXPECT_EQ(got.trackCount, expected.trackCount);
        EXPECT_EQ(got.floatTrackCount, expected.floatTrackCount);
        EXPECT_EQ(got.extractedMotion.w, expected.extractedMotion.w);
        EXPECT_EQ(got.transforms.size(), expected.transforms.size());
        for (size_t i = 0; i < got.transforms.size(); ++i)
            EXPECT_TRUE(SameTransform(got.transforms[i], expected.transforms[i]));
        EXPECT_EQ(got.floats, expected.floats);
        EXPECT_EQ(got.keyStart, expected.keyStart);
        EXPECT_EQ(got.keyTimes, expected.keyTimes);
        EXPECT_EQ(got.floatKeyValues, expected.floatKeyValues);
        EXPECT_EQ(got.channelBase, expected.channelBase);
        EXPECT_EQ(got.channelScale, expected.channelScale);
        EXPECT_EQ(got.dynamicChannels, expected.dynamicChannels);
        EXPECT_EQ(got.quantised, expected.quantised);
    }
    EXPECT_EQ(index, 4);

    RagdollDef ragdollDef = container.First<RagdollDef>();
    EXPECT_EQ(ragdollDef.BodyCount(), 2);
    RagdollData ragdollBack = ragdollDef.Get();
    EXPECT_EQ(ragdollBack.bodies[1].bone, 3);
    EXPECT_EQ(ragdollBack.bodies[1].mass, 4.5f);
    ExpectSameShape(ragdollBack.bodies[0].shape, ragdoll.bodies[0].shape);
    EXPECT_TRUE(SameTransform(ragdollBack.bodies[0].localFrame, ragdoll.bodies[0].localFrame));
    ASSERT_EQ(ragdollBack.joints.size(), 1u);
    EXPECT_TRUE(SameTransform(ragdollBack.joints[0].childFrame, ragdoll.joints[0].childFrame));
    EXPECT_EQ(ragdollBack.joints[0].cone, 0.8f);
    EXPECT_EQ(ragdollBack.joints[0].planeMin, -0.5f);

    MapperDef first = container.First<MapperDef>();
    MapperDef second = container.Next(first);
    ASSERT_TRUE(second);
    EXPECT_FALSE(container.Next(second));
    SkeletonMapper mapperBack = first.Get();
    EXPECT_EQ(mapperBack.skeletonB, "ragdoll");
    ASSERT_EQ(mapperBack.mappings.size(), 2u);
    EXPECT_EQ(mapperBack.mappings[1].boneA, 3);
    EXPECT_TRUE(SameTransform(mapperBack.mappings[0].aFromB, mapper.mappings[0].aFromB));
    EXPECT_EQ(second.Get().skeletonA, "ragdoll");
}

std::vector<uint8_t> SmallContainer()
{
    ContainerWriter writer;
    writer.Add(MakeCompound());
    writer.Add(MakeRawAnimation(2));
    return writer.Finish();
}

TEST(ContainerTest, UnalignedBytesLoadFromACopy)
{
    std::vector<uint8_t> bytes = SmallContainer();
    std::vector<uint8_t> shifted(bytes.size() + 1);
    std::memcpy(shifted.data() + 1, bytes.data(), bytes.size());
    Container container;
    ASSERT_EQ(container.Load(shifted.data() + 1, bytes.size()), ContainerResult::Ok);
    EXPECT_FALSE(container.IsInPlace());
    std::memset(shifted.data(), 0, shifted.size());  // the copy does not depend on the caller
    EXPECT_EQ(container.First<CompoundShapeDef>().ChildCount(), 5);
}

TEST(ContainerTest, TruncatedBuffersLoadNothing)
{
    std::vector<uint8_t> bytes = SmallContainer();
    Container container;
    for (size_t size = 0; size < bytes.size(); ++size) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
        ContainerResult result = container.Load(cut.data(), cut.size());
        ASSERT_NE(result, ContainerResult::Ok) << size;
        EXPECT_FALSE(container.IsLoaded());
        EXPECT_EQ(container.ObjectCount(), 0);
    }
    EXPECT_EQ(container.Load(nullptr, 10), ContainerResult::Empty);
}

TEST(ContainerTest, WrongIdentifierOrVersionLoadsNothing)
{
    std::vector<uint8_t> bytes = SmallContainer();
    Container container;
    std::vector<uint8_t> renamed = bytes;
    renamed[4] = 'X';
    EXPECT_EQ(container.Load(renamed.data(), renamed.size()), ContainerResult::BadIdentifier);
    for (uint16_t version : {uint16_t(0), uint16_t(2)}) {
        ContainerWriter writer;
        writer.SetVersionForTesting(version);
        writer.Add(MakeCompound());
        std::vector<uint8_t> other = writer.Finish();
        EXPECT_EQ(container.Load(other.data(), other.size()), ContainerResult::BadVersion) << version;
        EXPECT_EQ(container.ObjectCount(), 0);
    }
    // A good load followed by a bad one leaves nothing of the first.
    ASSERT_EQ(container.Load(bytes.data(), bytes.size()), ContainerResult::Ok);
    EXPECT_EQ(container.Load(renamed.data(), renamed.size()), ContainerResult::BadIdentifier);
    EXPECT_FALSE(container.First<CompoundShapeDef>());
}

TEST(ContainerTest, GarbledBytesNeverCrashAndBrokenOffsetsAreCorrupt)
{
    std::vector<uint8_t> bytes = SmallContainer();
    Container container;
    std::vector<uint8_t> broken = bytes;
    broken[0] = 0xF0;  // root offset beyond the end
    EXPECT_EQ(container.Load(broken.data(), broken.size()), ContainerResult::Corrupt);
    std::mt19937 rng(77);
    int loaded = 0;
    for (int trial = 0; trial < 2000; ++trial) {
        std::vector<uint8_t> garbled = bytes;
        for (int flips = 0; flips < 4; ++flips)
            garbled[rng() % garbled.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
        if (container.Load(garbled.data(), garbled.size()) != ContainerResult::Ok)
            continue;
        ++loaded;  // a flip in a payload value: everything reachable must still be in range
        for (CompoundShapeDef def = container.First<CompoundShapeDef>(); def; def = container.Next(def))
            def.Get();
        Animation animation;
        for (AnimationDef def = container.First<AnimationDef>(); def; def = container.Next(def)) {
            if (def.Get(&animation)) {
                std::vector<QsTransform> out(animation.TrackCount());
                std::vector<float> floats(animation.FloatTrackCount());
                animation.SampleTracks(0.3f, out.data(), floats.data());
            }
        }
    }
    EXPECT_GT(loaded, 0);
}

TEST(ContainerTest, ObjectsWhoseRangesDoNotHoldLoadNothing)
{
    Container container;
    {
        ContainerWriter writer;
        writer.Add(TwoBoneView(1));
        std::vector<uint8_t> bytes = writer.Finish();
        EXPECT_EQ(container.Load(bytes.data(), bytes.size()), ContainerResult::BadObject);
    }
    {
        CompoundShape compound = MakeCompound();
        compound.children[1].userData = 255;  // filter slots end at 254
        ContainerWriter writer;
        writer.Add(compound);
        std::vector<uint8_t> bytes = writer.Finish();
        EXPECT_EQ(container.Load(bytes.data(), bytes.size()), ContainerResult::BadObject);
    }
    {
        CompoundShape compound;
        ShapeData mesh = MakeMeshData();
        mesh.indices.back() = 4;  // one past the vertices
        compound.children.push_back({mesh, QsTransform(), 0});
        ContainerWriter writer;
        writer.Add(compound);
        std::vector<uint8_t> bytes = writer.Finish();
        EXPECT_EQ(container.Load(bytes.data(), bytes.size()), ContainerResult::BadObject);
    }
    {
        RagdollData ragdoll = MakeRagdoll();
        ragdoll.joints[0].child = 2;
        ContainerWriter writer;
        writer.Add(ragdoll);
        std::vector<uint8_t> bytes = writer.Finish();
        EXPECT_EQ(container.Load(bytes.data(), bytes.size()), ContainerResult::BadObject);
    }
    {
        // Keys out of order pass the count checks but are refused when taken out.
        Animation sparse = Animation::MakeSparse(1.0f, {{{0.5f, 0.2f}, {QsTransform(), QsTransform()}}});
        ContainerWriter writer;
        writer.Add(sparse);
        std::vector<uint8_t> bytes = writer.Finish();
        ASSERT_EQ(container.Load(bytes.data(), bytes.size()), ContainerResult::Ok);
        Animation out;
        EXPECT_FALSE(container.First<AnimationDef>().Get(&out));
    }
}

template <typename T>
T Read(const std::vector<uint8_t>& bytes, size_t at)
{
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    return value;
}

TEST(ContainerTest, AnimationFooterCarriesTheTrackMask)
{
    std::vector<uint8_t> buffer = SmallContainer();
    std::vector<bool> mask(13, false);
    mask[0] = mask[9] = mask[12] = true;
    std::vector<uint8_t> file = ContainerWriter::AppendAnimationFooter(buffer, mask);
    ASSERT_EQ(file.size() % 8, 0u);
    size_t footer = file.size() - 16;
    EXPECT_EQ(std::memcmp(file.data() + footer, "ANME", 4), 0);
    EXPECT_NE(Read<uint16_t>(file, footer + 6), 0);
    size_t chunk = footer - Read<uint64_t>(file, footer + 8);
    EXPECT_EQ(chunk % 8, 0u);
    EXPECT_GE(chunk, buffer.size());
    EXPECT_EQ(std::memcmp(file.data() + chunk, "SSCI", 4), 0);
    uint64_t payload = Read<uint64_t>(file, chunk + 8);
    EXPECT_EQ(payload, 8u + 2u);
    EXPECT_EQ(Read<uint32_t>(file, chunk + 16), 13u);
    EXPECT_EQ(Read<uint32_t>(file, chunk + 20), 2u);
    EXPECT_EQ(file[chunk + 24], 0x01);
    EXPECT_EQ(file[chunk + 25], 0x12);  // bits 9 and 12
    // The next chunk after the mask is the footer itself.
    EXPECT_EQ(std::memcmp(file.data() + ((chunk + 16 + payload + 7) & ~size_t{7}), "ANME", 4), 0);
    Container container;
    EXPECT_EQ(container.Load(file.data(), file.size()), ContainerResult::Ok);
}

}  // namespace
}  // namespace kit
