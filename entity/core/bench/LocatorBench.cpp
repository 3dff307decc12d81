// A cached LocatorComponent::GetLocatorTransform of a carried locator (the locator of a weapon
// taken into its carrier's frame) against the glm affine products the lookup performs: two
// transforms from position, Euler rotation and scale, one affine inverse and two products,
// measured in the same run.
#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/transform.hpp>
#include <glm/gtc/matrix_inverse.hpp>

#include <memory>

#include "entity/core/ComponentTypeTable.h"
#include "entity/core/Entity.h"
#include "entity/core/LocatorComponent.h"
#include "entity/core/LocatorComponentManager.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/ModelComponentManager.h"
#include "tools/content/TestTableSet.h"

namespace {

struct CarriedSetup {
    CarriedSetup()
    {
        tables.Open({213});
        TableWriter writer(1);
        for (uint32_t id = 1000; id < 1100; ++id) {
            writer.AddRow({id}, TableWriter::Record({id, 0, 0, 0}));
        }
        tables.Fill(213, writer);
        locators.Initialize();
        character = std::make_unique<Entity>(EntityId(0x01000001u), 0x01000000u, nullptr);
        weapon = std::make_unique<Entity>(EntityId(0x01000002u), 0x01000000u, nullptr);
        own = static_cast<LocatorComponent*>(locators.CreateComponent(0x01000001u));
        carried = static_cast<LocatorComponent*>(locators.CreateComponent(0x01000002u));
        own->SetEntity(character.get());
        carried->SetEntity(weapon.get());
        own->Initialize(ComponentBuildContext{character.get(), nullptr, nullptr});
        carried->Initialize(ComponentBuildContext{weapon.get(), nullptr, nullptr});
        model.SetEntity(character.get());
        model.SetManager(&models);
        model.Initialize(ComponentBuildContext{character.get(), nullptr, nullptr});
        model.AllocateChildEntitySlots();
        model.GetChildEntitySlot(0)->childId = 0x01000002u;
        own->SetModelComponent(&model);
        carried->GetSet().Add(1035, nullptr, nullptr, Vector3{0.1f, 0.2f, 0.3f}, Vector3{0.3f, 0.2f, 0.1f});
    }
    ~CarriedSetup()
    {
        model.Shutdown(character.get());
        locators.Release();
    }
    TestTableSet tables;
    LocatorComponentManager locators{kComponentTypeTable[40]};
    ModelComponentManager models{kComponentTypeTable[2]};
    ModelComponent model;
    std::unique_ptr<Entity> character;
    std::unique_ptr<Entity> weapon;
    LocatorComponent* own = nullptr;
    LocatorComponent* carried = nullptr;
};

void BM_CarriedLocatorTransform(benchmark::State& state)
{
    static CarriedSetup setup;
    Matrix44 out;
    for (auto _ : state) {
        const bool found = setup.own->GetLocatorTransform(1035, &out);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_CarriedLocatorTransform);

glm::mat4 Place(const glm::vec3& position, const glm::vec3& angles, float scale)
{
    return glm::translate(position) * glm::eulerAngleXYZ(angles.x, angles.y, angles.z) * glm::scale(glm::vec3(scale));
}

// The peer: the same products with glm.
void BM_GlmAffineProducts(benchmark::State& state)
{
    glm::vec3 carrierAt(1.0f, 2.0f, 3.0f);
    glm::vec3 selfAt(0.5f, 0.0f, 0.25f);
    glm::vec3 angles(0.1f, 0.2f, 0.3f);
    glm::mat4 locator = Place(glm::vec3(0.1f, 0.2f, 0.3f), angles, 1.0f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(carrierAt);
        benchmark::DoNotOptimize(selfAt);
        const glm::mat4 carrier = Place(carrierAt, angles, 1.0f);
        const glm::mat4 self = glm::affineInverse(Place(selfAt, angles, 1.0f));
        glm::mat4 out = self * (carrier * locator);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_GlmAffineProducts);

}  // namespace
