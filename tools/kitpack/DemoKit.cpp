// The demo's kit content.
#include "tools/kitpack/DemoKit.h"

#include <cmath>

namespace kitpack {

using kit::Quat;
using kit::QsTransform;
using kit::Vec4;

namespace {

struct BoneDesc {
    std::string name;
    std::string parent;  // empty for the root
    Vec4 offset;
};

// Offsets in metres from the parent, y up, the character facing +z, left on +x.
std::vector<BoneDesc> HumanoidBones()
{
    std::vector<BoneDesc> bones = {
        {"root", "", {0, 0, 0}},       {"pelvis", "root", {0, 0.95f, 0}},
        {"spine1", "pelvis", {0, 0.1f, 0}}, {"spine2", "spine1", {0, 0.12f, 0}},
        {"spine3", "spine2", {0, 0.12f, 0}}, {"neck", "spine3", {0, 0.15f, 0}},
        {"head", "neck", {0, 0.1f, 0}},     {"jaw", "head", {0, 0.02f, 0.05f}},
        {"eye_l", "head", {0.03f, 0.07f, 0.08f}}, {"eye_r", "head", {-0.03f, 0.07f, 0.08f}},
    };
    static const char* const fingers[] = {"thumb", "index", "middle", "ring", "pinky"};
    for (int side = 0; side < 2; ++side) {
        float s = side == 0 ? 1.0f : -1.0f;
        std::string x = side == 0 ? "_l" : "_r";
        auto name = [&](const std::string& base) { return base + x; };
        bones.push_back({name("clavicle"), "spine3", {0.03f * s, 0.1f, 0.02f}});
        bones.push_back({name("upperarm"), name("clavicle"), {0.15f * s, 0, 0}});
        bones.push_back({name("forearm"), name("upperarm"), {0.28f * s, 0, 0}});
        bones.push_back({name("forearm_twist"), name("forearm"), {0.13f * s, 0, 0}});
        bones.push_back({name("hand"), name("forearm"), {0.26f * s, 0, 0}});
        for (int f = 0; f < 5; ++f) {
            std::string finger = fingers[f];
            float spread = (static_cast<float>(f) - 2.0f) * 0.02f;
            bones.push_back({name(finger + "1"), name("hand"), {0.08f * s, 0, spread}});
            bones.push_back({name(finger + "2"), name(finger + "1"), {0.03f * s, 0, 0}});
            bones.push_back({name(finger + "3"), name(finger + "2"), {0.025f * s, 0, 0}});
        }
        bones.push_back({name("thigh"), "pelvis", {0.1f * s, -0.05f, 0}});
        bones.push_back({name("thigh_twist"), name("thigh"), {0, -0.2f, 0}});
        bones.push_back({name("calf"), name("thigh"), {0, -0.42f, 0}});
        bones.push_back({name("foot"), name("calf"), {0, -0.42f, 0}});
        bones.push_back({name("toe"), name("foot"), {0, -0.05f, 0.12f}});
    }
    return bones;
}

int32_t IndexOf(const std::vector<std::string>& names, const std::string& name)
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

kit::ShapeData Capsule(Vec4 a, Vec4 b, float radius)
{
    kit::ShapeData shape;
    shape.kind = kit::ShapeKind::Capsule;
    shape.a = a;
    shape.b = b;
    shape.radius = radius;
    return shape;
}

kit::ShapeData Box(Vec4 half)
{
    kit::ShapeData shape;
    shape.kind = kit::ShapeKind::Box;
    shape.halfExtents = half;
    shape.radius = 0.01f;
    return shape;
}

// Model-space transforms of a skeleton's reference pose.
std::vector<QsTransform> ReferenceModel(const kit::Skeleton& skeleton)
{
    std::vector<QsTransform> model(skeleton.BoneCount());
    for (int32_t i = 0; i < skeleton.BoneCount(); ++i) {
        int16_t parent = skeleton.Parent(i);
        model[i] = parent < 0 ? skeleton.ReferencePose()[i]
                              : QsTransform::Mul(model[parent], skeleton.ReferencePose()[i]);
    }
    return model;
}

}  // namespace

kit::Skeleton MakeHumanoidSkeleton()
{
    std::vector<BoneDesc> descs = HumanoidBones();
    std::vector<std::string> names;
    std::vector<int16_t> parents;
    std::vector<QsTransform> reference;
    std::vector<uint8_t> locks;
    for (const BoneDesc& desc : descs) {
        parents.push_back(static_cast<int16_t>(desc.parent.empty() ? -1 : IndexOf(names, desc.parent)));
        names.push_back(desc.name);
        reference.push_back(QsTransform::Make(desc.offset, Quat::Identity()));
        // Twist bones only turn: their translations are locked.
        locks.push_back(desc.name.find("twist") != std::string::npos ? 1 : 0);
    }
    return kit::Skeleton::Make("humanoid", names, parents, reference, {"blink_l", "blink_r", "jaw_open"},
                               {0.0f, 0.0f, 0.0f}, locks);
}

DemoRagdoll MakeHumanoidRagdoll(const kit::Skeleton& humanoid)
{
    struct Body {
        const char* bone;
        const char* parent;
        float mass;
        float radius;
    };
    static const Body bodies[] = {
        {"pelvis", nullptr, 12.0f, 0.14f},   {"spine2", "pelvis", 14.0f, 0.15f},
        {"head", "spine2", 5.0f, 0.11f},     {"upperarm_l", "spine2", 2.5f, 0.06f},
        {"forearm_l", "upperarm_l", 1.5f, 0.05f}, {"upperarm_r", "spine2", 2.5f, 0.06f},
        {"forearm_r", "upperarm_r", 1.5f, 0.05f}, {"thigh_l", "pelvis", 8.0f, 0.08f},
        {"calf_l", "thigh_l", 4.0f, 0.06f},  {"foot_l", "calf_l", 1.0f, 0.05f},
        {"thigh_r", "pelvis", 8.0f, 0.08f},  {"calf_r", "thigh_r", 4.0f, 0.06f},
        {"foot_r", "calf_r", 1.0f, 0.05f},
    };
    std::vector<QsTransform> model = ReferenceModel(humanoid);
    DemoRagdoll ragdoll;
    std::vector<std::string> names;
    std::vector<int16_t> parents;
    std::vector<QsTransform> reference;
    for (const Body& body : bodies) {
        int32_t bone = humanoid.FindBone(body.bone);
        int32_t parent = body.parent != nullptr ? IndexOf(names, body.parent) : -1;
        int16_t self = static_cast<int16_t>(names.size());
        names.emplace_back(body.bone);
        parents.push_back(static_cast<int16_t>(parent));
        QsTransform parentModel = parent < 0 ? QsTransform() : model[humanoid.FindBone(body.parent)];
        reference.push_back(QsTransform::MulInverse(parentModel, model[bone]));

        // A capsule along the bone toward its first child, in the body's own space.
        Vec4 end{0, -0.2f, 0};
        for (int32_t child = bone + 1; child < humanoid.BoneCount(); ++child) {
            if (humanoid.Parent(child) == bone) {
                end = humanoid.ReferencePose()[child].translation;
                break;
            }
        }
        ragdoll.data.bodies.push_back({self, Capsule({0, 0, 0}, end * 0.8f, body.radius), body.mass, QsTransform()});
        if (parent >= 0) {
            kit::RagdollJointData joint;
            joint.parent = static_cast<int16_t>(parent);
            joint.child = self;
            joint.parentFrame = reference.back();
            joint.twistMin = -0.3f;
            joint.twistMax = 0.3f;
            joint.planeMin = -0.6f;
            joint.planeMax = 0.6f;
            joint.cone = 0.9f;
            ragdoll.data.joints.push_back(joint);
        }
        ragdoll.toRagdoll.mappings.push_back({static_cast<int16_t>(bone), self, QsTransform()});
    }
    ragdoll.skeleton = kit::Skeleton::Make("humanoid_ragdoll", names, parents, reference);
    ragdoll.toRagdoll.skeletonA = "humanoid";
    ragdoll.toRagdoll.skeletonB = "humanoid_ragdoll";
    ragdoll.fromRagdoll = ragdoll.toRagdoll.Inverse();
    return ragdoll;
}

kit::Animation MakeWalk(const kit::Skeleton& skeleton, int32_t frames)
{
    const float duration = 1.0f;
    std::vector<QsTransform> transforms;
    int32_t thighL = skeleton.FindBone("thigh_l");
    int32_t thighR = skeleton.FindBone("thigh_r");
    int32_t calfL = skeleton.FindBone("calf_l");
    int32_t calfR = skeleton.FindBone("calf_r");
    int32_t upperarmL = skeleton.FindBone("upperarm_l");
    int32_t upperarmR = skeleton.FindBone("upperarm_r");
    int32_t root = 0;
    for (int32_t f = 0; f < frames; ++f) {
        float phase = 6.2831853f * static_cast<float>(f) / static_cast<float>(frames - 1);
        for (int32_t b = 0; b < skeleton.BoneCount(); ++b) {
            QsTransform t = skeleton.ReferencePose()[b];
            float swing = 0.0f;
            if (b == thighL || b == upperarmR)
                swing = 0.5f * std::sin(phase);
            else if (b == thighR || b == upperarmL)
                swing = -0.5f * std::sin(phase);
            else if (b == calfL)
                swing = 0.4f * std::max(0.0f, std::sin(phase + 1.0f));
            else if (b == calfR)
                swing = 0.4f * std::max(0.0f, -std::sin(phase + 1.0f));
            t.rotation = Quat::FromAxisAngle({1, 0, 0}, swing) * t.rotation;
            if (b == root)
                t.translation = {0, 0.02f * std::cos(2.0f * phase), 1.4f * static_cast<float>(f) / (frames - 1)};
            transforms.push_back(t);
        }
    }
    std::vector<float> floats;
    for (int32_t f = 0; f < frames; ++f) {
        floats.push_back(f == frames / 2 ? 1.0f : 0.0f);
        floats.push_back(f == frames / 2 ? 1.0f : 0.0f);
    }
    kit::Animation walk = kit::Animation::MakeRaw(duration, frames, skeleton.BoneCount(), 2, transforms, floats);
    walk.SetExtractedMotion({0, 0, 1.4f, 0});
    return walk;
}

kit::CompoundShape MakeCrate()
{
    kit::CompoundShape crate;
    crate.children.push_back({Box({0.5f, 0.5f, 0.5f}), QsTransform::Make({0, 0.5f, 0}, {}), 3});
    crate.children.push_back({Box({0.55f, 0.05f, 0.55f}), QsTransform::Make({0, 1.0f, 0}, {}), 3});
    crate.children.push_back(
        {Box({0.3f, 0.3f, 0.3f}), QsTransform::Make({0.2f, 1.35f, 0}, Quat::FromEuler(0, 0.4f, 0)), 4});
    return crate;
}

kit::CompoundShape MakeRock()
{
    kit::ShapeData hull;
    hull.kind = kit::ShapeKind::ConvexHull;
    hull.radius = 0.02f;
    for (int i = 0; i < 24; ++i) {
        float a = 0.2617994f * static_cast<float>(i);
        float y = static_cast<float>(i % 4) * 0.25f;
        hull.points.push_back({std::cos(a) * (1.0f - y * 0.5f), y, std::sin(a) * (0.8f - y * 0.3f)});
    }
    kit::CompoundShape rock;
    rock.children.push_back({hull, QsTransform(), 7});
    kit::ShapeData sphere;
    sphere.kind = kit::ShapeKind::Sphere;
    sphere.radius = 0.4f;
    rock.children.push_back({sphere, QsTransform::Make({0.6f, 0.7f, 0}, {}), 7});
    return rock;
}

kit::CompoundShape MakeRamp()
{
    kit::ShapeData mesh;
    mesh.kind = kit::ShapeKind::Mesh;
    mesh.points = {{-1, 0, 0}, {1, 0, 0}, {-1, 0, 4}, {1, 0, 4}, {-1, 1, 4}, {1, 1, 4}};
    mesh.indices = {0, 2, 1, 1, 2, 3, 0, 4, 2, 1, 3, 5, 0, 1, 4, 1, 5, 4, 2, 4, 3, 3, 4, 5};
    kit::CompoundShape ramp;
    ramp.children.push_back({mesh, QsTransform(), 1});
    ramp.children.push_back({Box({1.0f, 0.1f, 0.5f}), QsTransform::Make({0, 1.0f, 4.5f}, {}), 1});
    return ramp;
}

std::vector<DemoFile> MakeDemoKit()
{
    std::vector<DemoFile> files;
    kit::Skeleton humanoid = MakeHumanoidSkeleton();
    DemoRagdoll ragdoll = MakeHumanoidRagdoll(humanoid);
    {
        kit::ContainerWriter writer;
        writer.Add(humanoid);
        writer.Add(ragdoll.data);
        writer.Add(ragdoll.toRagdoll);
        writer.Add(ragdoll.fromRagdoll);
        // The ragdoll's own skeleton, after the objects a skeleton file is read for.
        writer.Add(ragdoll.skeleton);
        files.push_back({"humanoid.skl", writer.Finish()});
    }
    kit::Animation raw = MakeWalk(humanoid, 31);
    std::vector<kit::Animation::SparseTrack> tracks(humanoid.BoneCount());
    for (int32_t b = 0; b < humanoid.BoneCount(); ++b) {
        for (int32_t f = 0; f < raw.FrameCount(); f += 5) {
            tracks[b].times.push_back(raw.Duration() * static_cast<float>(f) / (raw.FrameCount() - 1));
            tracks[b].values.push_back(raw.Data().transforms[static_cast<size_t>(f) * humanoid.BoneCount() + b]);
        }
    }
    std::vector<QsTransform> reference(humanoid.ReferencePose(), humanoid.ReferencePose() + humanoid.BoneCount());
    kit::AnimationBinding binding;
    binding.skeletonName = "humanoid";
    for (int32_t b = 0; b < humanoid.BoneCount(); ++b)
        binding.trackToBone.push_back(static_cast<int16_t>(b));
    binding.floatTrackToSlot = {0, 1};
    struct Named {
        const char* name;
        kit::Animation animation;
    };
    Named animations[] = {
        {"walk_raw.anmb", raw},
        {"walk_sparse.anmb", kit::Animation::MakeSparse(raw.Duration(), tracks)},
        {"walk_quantised.anmb", kit::Animation::Quantise(raw)},
        {"walk_delta.anmb", kit::Animation::QuantiseDeltas(raw, reference)},
    };
    std::vector<bool> mask(humanoid.BoneCount(), false);
    mask[humanoid.FindBone("pelvis")] = true;
    for (Named& named : animations) {
        kit::AnimationBinding bound = binding;
        if (named.animation.FloatTrackCount() == 0)
            bound.floatTrackToSlot.clear();
        kit::ContainerWriter writer;
        writer.Add(bound);
        writer.Add(named.animation);
        files.push_back({named.name, kit::ContainerWriter::AppendAnimationFooter(writer.Finish(), mask)});
    }
    for (auto [name, compound] : {std::pair{"crate.pcb", MakeCrate()}, std::pair{"rock.pcb", MakeRock()},
                                  std::pair{"ramp.pcb", MakeRamp()}}) {
        kit::ContainerWriter writer;
        writer.Add(compound);
        files.push_back({name, writer.Finish()});
    }
    return files;
}

}  // namespace kitpack
