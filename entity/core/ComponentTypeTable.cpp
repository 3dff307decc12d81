#include "entity/core/ComponentTypeTable.h"

#include <initializer_list>

namespace {

constexpr uint32_t Bits(std::initializer_list<uint32_t> bits)
{
    uint32_t mask = 0;
    for (uint32_t bit : bits) {
        mask |= 1u << bit;
    }
    return mask;
}

constexpr uint32_t kAll = kAllCategories;
constexpr uint32_t kEvery = kAllWorlds;

}  // namespace

const ComponentTypeInfo kComponentTypeTable[kRegisteredComponentTypes] = {
    {"CharacterPackComponent", 512, Bits({1, 2, 3, 7, 8, 9}), kEvery},
    {"FadeComponent", 2560, kAll, kEvery, 128},
    {"ModelComponent", 2560, Bits({0, 1, 2, 3, 4, 5, 7, 8, 9}), kEvery, 128},
    {"AnimationComponent", 512, Bits({0, 1, 2, 3, 7, 8, 9}), kEvery, 16},
    {"ModelSkeletonComponent", 1024, kAll, kEvery, 128},
    {"EffectComponent", 2048, kAll, kEvery, 128},
    {"AttachedObjectComponent", 2560, Bits({0, 1, 2, 3, 4, 5}), kEvery, 128},
    {"RigidBodyComponent", 512, Bits({0, 3}), Bits({0}), 128},
    {"SoundEmitterComponent", 512, kAll, kEvery, 16},
    {"CharacterBodyComponent", 320, Bits({0, 3, 7}), kEvery, 16},
    {"ActionRequestComponent", 160, Bits({1, 2}), Bits({0, 1})},
    {"CharacterStateComponent", 160, Bits({1, 2}), Bits({0, 1})},
    {"DetailLevelComponent", 640, kAll, kEvery, 128},
    {"CharacterComponent", 160, Bits({1, 2, 3}), kEvery, 16},
    {"AttachedRenderModelComponent", 1024, Bits({0}), kEvery, 16},
    {"VolumeSensorComponent", 160, Bits({1, 2}), kEvery, 16},
    {"VolumeGroupComponent", 512, kAll, kEvery, 256},
    {"NavigationDataComponent", 128, kAll, kEvery, 64},
    {"NavigationAgentComponent", 160, Bits({1, 2}), Bits({0}), 16},
    {"NavigationLinkComponent", 64, Bits({0, 5}), Bits({0}), 16},
    {"NavigationObstacleComponent", 192, Bits({0, 5}), Bits({0}), 16},
    {"ComponentType22", 160, Bits({3}), Bits({0, 1})},
    {"EntityLinkComponent", 160, Bits({0, 1, 2, 3, 5, 7, 9}), kEvery},
    {"TerrainComponent", 2, kAll, kEvery, 2},
    {"AccessPromptComponent", 160, Bits({0, 1, 2, 4, 5}), kEvery},
    {"AccessPointComponent", 192, Bits({1, 2, 4}), kEvery, 16},
    {"MagicHolderComponent", 256, Bits({0}), Bits({0, 1}), 128},
    {"ModelRenderListComponent", 32, kAll, kEvery, 512},
    {"RenderNodeListComponent", 320, kAll, kEvery, 16},
    {"RopeRenderListComponent", 320, kAll, kEvery, 16},
    {"CharacterCombatComponent", 160, Bits({1}), kEvery},
    {"AiGroupComponent", 64, kAll, kEvery},
    {"AiCombatComponent", 128, Bits({1, 2}), kEvery},
    {"ActionSourceComponent", 128, kAll, kEvery},
    {"BehaviourModuleComponent", 160, Bits({1}), Bits({0, 1})},
    {"CharacterStatusComponent", 160, Bits({1}), kEvery},
    {"BodyLayerSwitchComponent", 128, Bits({2}), Bits({0})},
    {"CharacterSoundComponent", 128, Bits({1, 2}), kEvery, 16},
    {"ComponentType39", 32, Bits({0, 4, 5}), kEvery},
    {"EventObjectHolderComponent", 160, Bits({1}), Bits({0}), 16},
    {"LocatorComponent", 768, kAll, kEvery, 16},
    {"CharacterAbilityComponent", 4, Bits({1}), Bits({0, 1}), 4},
    {"DestructibleComponent", 256, kAll, kEvery, 128},
    {"ObjectBreakerComponent", 160, kAll, kEvery, 16},
    {"MagicSlotComponent", 4, Bits({1}), Bits({0, 1}), 2},
    {"ChildEntityComponent", 160, Bits({1}), kEvery, 16},
    {"FollowerLightComponent", 16, Bits({1}), kEvery, 8},
    {"ModelItemComponent", 512, kAll, kEvery, 256},
    {"ComponentType49", 64, Bits({8}), Bits({0, 1})},
    {"SmokeLightComponent", 384, kAll, kEvery, 16},
    {"CameraFadeComponent", 384, Bits({1, 2, 3}), Bits({0, 1}), 16},
    {"ResourceRenderObjectComponent", 512, Bits({0, 4, 5}), kEvery, 128},
    {"CharacterRenderObjectComponent", 160, Bits({1}), Bits({0}), 16},
    {"SceneRenderObjectComponent", 8, kAll, kEvery, 4},
    {"ProgressStateComponent", 64, Bits({9}), kEvery, 16},
    {"ModelSetComponent", 2560, Bits({4, 5}), kEvery, 16},
};
