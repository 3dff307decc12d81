// AttachedObjectUpdateCall over 1,000 components with 8 bone attachments each, against the same
// count of glm work a placement needs at least: the bone matrix times the entity rotation, the
// offset through it, the attachment rotation times it and the Euler angles of that, measured in
// the same run on one thread.
#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtx/euler_angles.hpp>

#include <memory>
#include <string>
#include <vector>

#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/AttachedObjectComponentManager.h"
#include "entity/core/Entity.h"
#include "physics/AttachedCollisionObject.h"
#include "physics/CollisionQueryManager.h"
#include "physics/ShapeDesc.h"
#include "story/CharacterAnimationBinding.h"

namespace {

constexpr int kPlacedComponents = 1000;
constexpr int kPlacedAttachments = 8;

struct PlacementSetup {
    PlacementSetup()
    {
        queries.InitializePools();
        g_collisionQueryManager = &queries;
        for (int b = 0; b < kPlacedAttachments; ++b) {
            names.push_back("bone" + std::to_string(b));
            Matrix44 bone;
            const float position[3] = {0.1f * b, 1.0f + 0.05f * b, -0.02f * b};
            const float angles[3] = {0.1f * b, 0.2f, -0.05f * b};
            Matrix44::FromTranslationRotationScale(&bone, position, angles, 1.0f);
            bones.push_back(bone);
        }
        for (const std::string& name : names)
            namePointers.push_back(name.c_str());
        binding.SetBonePose(namePointers.data(), bones.data(), kPlacedAttachments);
        ShapeDesc sphere;
        sphere.SetSphere(0.1f, 255);
        for (int c = 0; c < kPlacedComponents; ++c) {
            entities.push_back(std::make_unique<Entity>(EntityId(0x01000001u + c), 0x01000000u, nullptr));
            components.push_back(std::make_unique<AttachedObjectComponent>());
            AttachedObjectComponent& component = *components.back();
            component.SetEntity(entities.back().get());
            component.SetBoneSource(&binding);
            for (int a = 0; a < kPlacedAttachments; ++a) {
                AttachedCollisionObject* volume = component.CreateObject(sphere, ShapeChildProperties{}, 1);
                component.AttachToBones(volume, "", namePointers[a], nullptr, Vector3{0.05f, 0.1f * a, 0.0f},
                                        Vector3{0.1f, 0.0f, 0.2f * a}, false, 0.0f);
            }
            items.push_back(static_cast<Component*>(&component));
        }
    }
    ~PlacementSetup()
    {
        for (auto& component : components)
            component->Shutdown(nullptr);
        components.clear();
        queries.DrainReleaseQueue();
        g_collisionQueryManager = nullptr;
        queries.Shutdown();
    }

    CollisionQueryManager queries;
    CharacterAnimationBinding binding;
    std::vector<std::string> names;
    std::vector<const char*> namePointers;
    std::vector<Matrix44> bones;
    std::vector<std::unique_ptr<Entity>> entities;
    std::vector<std::unique_ptr<AttachedObjectComponent>> components;
    std::vector<void*> items;
};

void BM_AttachedObjectUpdateCall(benchmark::State& state)
{
    PlacementSetup setup;
    for (auto _ : state) {
        AttachedObjectUpdateCall call;
        RunPostedCallInline(setup.items.data(), setup.items.size(), &call);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPlacedComponents * kPlacedAttachments);
}
BENCHMARK(BM_AttachedObjectUpdateCall)->Unit(benchmark::kMicrosecond);

void BM_GlmBonePlacementPeer(benchmark::State& state)
{
    std::vector<glm::mat4> bones;
    std::vector<glm::vec3> offsets;
    std::vector<glm::mat4> turns;
    for (int b = 0; b < kPlacedAttachments; ++b) {
        glm::mat4 bone = glm::eulerAngleXYZ(0.1f * b, 0.2f, -0.05f * b);
        bone[3] = glm::vec4(0.1f * b, 1.0f + 0.05f * b, -0.02f * b, 1.0f);
        bones.push_back(bone);
        offsets.emplace_back(0.05f, 0.1f * b, 0.0f);
        turns.push_back(glm::eulerAngleXYZ(0.1f, 0.0f, 0.2f * b));
    }
    std::vector<glm::vec3> positions(static_cast<size_t>(kPlacedComponents) * kPlacedAttachments);
    std::vector<glm::vec3> angles(positions.size());
    std::vector<glm::mat4> entityTurns(kPlacedComponents, glm::eulerAngleXYZ(0.0f, 0.3f, 0.0f));
    for (auto _ : state) {
        for (int c = 0; c < kPlacedComponents; ++c) {
            for (int a = 0; a < kPlacedAttachments; ++a) {
                const glm::mat4 m = entityTurns[c] * bones[a];
                const size_t i = static_cast<size_t>(c) * kPlacedAttachments + a;
                positions[i] = glm::vec3(m * glm::vec4(offsets[a], 1.0f));
                const glm::mat4 r = m * turns[a];
                glm::extractEulerAngleXYZ(r, angles[i].x, angles[i].y, angles[i].z);
            }
        }
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(angles.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPlacedComponents * kPlacedAttachments);
}
BENCHMARK(BM_GlmBonePlacementPeer)->Unit(benchmark::kMicrosecond);

}  // namespace
